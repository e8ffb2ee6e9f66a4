/*
 * Runs a python-dbusmock process as org.bluez on the test's bus and steers it from the test.
 * Starting launches the process and blocks until the bus reports an owner for the name; the
 * steering methods then turn their arguments into GVariant text and send it through call over one
 * connection. Changes that must come from another client go through a gdbus process instead, and
 * the counting methods read the mock's log file. A method that talks to org.bluez needs a started
 * mock and throws on an error reply.
 */
#include "MockBluez.h"

#include <gio/gio.h>
#include <signal.h>

#include <fstream>
#include <stdexcept>

namespace radiolet::testbus {

namespace {

// Bounds each blocking call, so a frozen mock makes a test fail instead of hang.
constexpr int kCallTimeoutMs = static_cast<int>(radiolet::test::kDeadlineMs);

// Takes over the error: its message is copied first, then it is freed, so callers must not touch
// it afterwards.
std::runtime_error failure(const std::string& what, GError* error) {
  std::string message = what + ": " + (error != nullptr ? error->message : "unknown error");
  if (error != nullptr) {
    g_error_free(error);
  }
  return std::runtime_error(message);
}

// No type is passed, so the text alone decides it: (uint32 0, byte 1, 'hci0') becomes (uys), while
// a bare 0 would be an int32. That is why callers spell out uint32 and byte.
GVariant* parse(const std::string& text) {
  GError* error = nullptr;
  GVariant* value = g_variant_parse(nullptr, text.c_str(), nullptr, nullptr, &error);
  if (value == nullptr) {
    throw failure("bad GVariant text " + text, error);
  }
  return value;
}

}  // namespace

// Only a reference to the bus is kept, so the bus must outlive this object.
MockBluez::MockBluez(PrivateBus& bus) : m_bus(bus) {
  GError* error = nullptr;
  // This flag pair makes GLib authenticate and then say Hello to the bus; without the Hello the
  // bus would not route the calls made here.
  m_connection = g_dbus_connection_new_for_address_sync(
      bus.address().c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (m_connection == nullptr) {
    throw failure("cannot reach the test bus", error);
  }
}

MockBluez::~MockBluez() {
  m_mock.reset();
  g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
  g_object_unref(m_connection);
}

void MockBluez::start() { startWith({"/usr/bin/python3", "-m", "dbusmock", "--system", "-t", "bluez5"}); }

// The setup travels as one JSON object; the defaults give "auto_enable": true, "power_state":
// false, "delay_ms": 50, "record_size": 8. The path is inserted unescaped, so it must hold no
// quote or backslash.
void MockBluez::startLikeBluetoothd(const Bluetoothd& setup) {
  const std::string parameters = std::string("{\"rfkill\": \"") + (setup.rfkill ? rfkillPath() : "") +
                                 "\", \"auto_enable\": " + (setup.autoEnable ? "true" : "false") +
                                 ", \"power_state\": " + (setup.powerState ? "true" : "false") +
                                 ", \"delay_ms\": " + std::to_string(setup.delayMs) +
                                 ", \"record_size\": " + std::to_string(setup.recordSize) + "}";
  startWith({"/usr/bin/python3", "-m", "dbusmock", "--system", "-t", RADIOLET_BLUEZ_MOCK_TEMPLATE, "-p", parameters});
}

void MockBluez::rfkillAdd(unsigned idx, unsigned type, const std::string& adapter) {
  call("/org/bluez", "org.radiolet.MockRfkill", "AddDevice",
       "(uint32 " + std::to_string(idx) + ", byte " + std::to_string(type) + ", '" + adapter + "')");
}

void MockBluez::rfkillSetBlocks(unsigned idx, bool soft, bool hard) {
  call("/org/bluez", "org.radiolet.MockRfkill", "SetBlocks",
       "(uint32 " + std::to_string(idx) + ", " + (soft ? "true" : "false") + ", " + (hard ? "true" : "false") + ")");
}

void MockBluez::rfkillRefuseWrites() { call("/org/bluez", "org.radiolet.MockRfkill", "RefuseWrites", "()"); }

void MockBluez::rfkillAllowWrites() { call("/org/bluez", "org.radiolet.MockRfkill", "AllowWrites", "()"); }

void MockBluez::restartBluetoothd() { call("/org/bluez", "org.radiolet.MockRfkill", "Restart", "()"); }

std::size_t MockBluez::busyAnswers(const std::string& name) { return logLinesWith("Busy " + adapterPath(name)); }

void MockBluez::rfkillVanish() { call("/org/bluez", "org.radiolet.MockRfkill", "Vanish", "()"); }

std::size_t MockBluez::rfkillWritesTaken() { return logLinesWith("rfkill write "); }

// A value that is not a string comes back as empty text, unlike adapterFlag, which throws on a
// wrong type; an error reply throws here too.
std::string MockBluez::powerState(const std::string& name) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      m_connection, "org.bluez", adapterPath(name).c_str(), "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.bluez.Adapter1", "PowerState"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
      kCallTimeoutMs, nullptr, &error);
  if (reply == nullptr) {
    throw failure("Get PowerState of " + name, error);
  }
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  // The text belongs to the variant, so it is copied into state before the variant is released.
  std::string state = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ? g_variant_get_string(value, nullptr) : "";
  g_variant_unref(value);
  return state;
}

void MockBluez::startWith(const std::vector<std::string>& argv) {
  m_mock = std::make_unique<radiolet::test::ChildProcess>(
      argv, std::map<std::string, std::string>{}, radiolet::test::ChildOutput::logged(m_bus.dir() + "/mock.log"));
  // Returning earlier would let the first call find no org.bluez. Twice the usual deadline leaves
  // room for Python to start.
  if (!waitForOwner(true, 2 * radiolet::test::kDeadline)) {
    throw std::runtime_error("the BlueZ mock did not take org.bluez (see " + m_bus.dir() + "/mock.log)");
  }
}

// Waiting for the name to be free keeps a following start from taking the old owner for the new
// mock.
void MockBluez::stop() {
  m_mock.reset();
  if (!waitForOwner(false, radiolet::test::kDeadline)) {
    throw std::runtime_error("org.bluez still has an owner after the mock ended");
  }
}

// A stopped process keeps its bus connection, so org.bluez still has an owner while calls to it go
// unanswered. Needs a started mock, as m_mock is not checked; the same holds for thaw.
void MockBluez::freeze() { m_mock->signal(SIGSTOP); }

void MockBluez::thaw() { m_mock->signal(SIGCONT); }

void MockBluez::addAdapter(const std::string& name) {
  call("/org/bluez", "org.bluez.Mock", "AddAdapter", "('" + name + "', 'radiolet-test')");
}

// GVariant text needs the trailing comma to tell a tuple of one from a plain bracketed string.
void MockBluez::removeAdapter(const std::string& name) {
  call("/org/bluez", "org.bluez.Mock", "RemoveAdapter", "('" + name + "',)");
}

bool MockBluez::adapterFlag(const std::string& name, const std::string& property) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      m_connection, "org.bluez", adapterPath(name).c_str(), "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.bluez.Adapter1", property.c_str()), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &error);
  if (reply == nullptr) {
    throw failure("Get " + property + " of " + name, error);
  }
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  const bool isBoolean = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN);
  // The type test comes first because g_variant_get_boolean may only be used on a boolean. The
  // throw waits until the variant has been released.
  const bool flag = isBoolean && g_variant_get_boolean(value);
  g_variant_unref(value);
  if (!isBoolean) {
    throw std::runtime_error(property + " of " + name + " is not a boolean");
  }
  return flag;
}

// The angle brackets box the value as the variant Set expects: true is sent as <true>. The call
// returns after gdbus has exited, and so after the Set was answered.
void MockBluez::setFromOutside(const std::string& name, const std::string& property, const std::string& value) {
  const int rc = radiolet::test::runToEnd(
      {"gdbus", "call", "--system", "--dest", "org.bluez", "--object-path", adapterPath(name), "--method",
       "org.freedesktop.DBus.Properties.Set", "org.bluez.Adapter1", property, "<" + value + ">"},
      m_bus.dir() + "/gdbus.log");
  if (rc != 0) {
    throw std::runtime_error("gdbus call Set " + property + " failed (see " + m_bus.dir() + "/gdbus.log)");
  }
}

// Without a callback GLib asks for no reply, so a refusal of this Set goes unnoticed here.
void MockBluez::queueSet(const std::string& name, const std::string& property, bool value) {
  g_dbus_connection_call(m_connection, "org.bluez", adapterPath(name).c_str(), "org.freedesktop.DBus.Properties", "Set",
                         g_variant_new("(ssv)", "org.bluez.Adapter1", property.c_str(), g_variant_new_boolean(value)),
                         nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
  // The bus handles one client's messages in order: once it answers this, it has passed the Set on.
  GVariant* reply = g_dbus_connection_call_sync(m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "GetId", nullptr, G_VARIANT_TYPE("(s)"),
                                                G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
  if (reply == nullptr) {
    throw std::runtime_error("the test bus did not answer GetId");
  }
  g_variant_unref(reply);
}

// The spaces close off both names: hci1 does not match hci10, nor Discoverable a
// DiscoverableTimeout.
std::size_t MockBluez::setsTaken(const std::string& name, const std::string& property) {
  return logLinesWith("Set " + adapterPath(name) + " org.bluez.Adapter1." + property + " ");
}

std::size_t MockBluez::logLinesWith(const std::string& wanted) {
  // The mock writes each log line straight to its file as it takes the call in.
  std::ifstream log(m_bus.dir() + "/mock.log");
  // A line counts once however often it holds the text, and a log that cannot be opened counts as
  // 0.
  std::size_t count = 0;
  for (std::string line; std::getline(log, line);) {
    count += line.find(wanted) != std::string::npos ? 1 : 0;
  }
  return count;
}

// Replaces Set on this one adapter with Python code that raises the error. The code sits in single
// quotes inside the GVariant text and uses double quotes itself, so errorName must hold neither
// kind.
void MockBluez::failSetsWith(const std::string& name, const std::string& errorName) {
  const std::string code = "raise dbus.exceptions.DBusException(\"refused by the test\", name=\"" + errorName + "\")";
  call(adapterPath(name), "org.freedesktop.DBus.Mock", "AddMethod",
       "('org.freedesktop.DBus.Properties', 'Set', 'ssv', '', '" + code + "')");
}

// dbusmock answers with whatever the code leaves in ret, and the out signature 's' has to match
// it.
void MockBluez::answerObjectListWithAString() {
  call("/", "org.freedesktop.DBus.Mock", "AddMethod",
       "('org.freedesktop.DBus.ObjectManager', 'GetManagedObjects', '', 's', 'ret = \"not a list\"')");
}

// argsText is inserted unquoted as the fourth argument, for example [<'x'>]. An empty list must be
// written @av [], since its type cannot be inferred from [] alone.
void MockBluez::emitFrom(const std::string& path, const std::string& interface, const std::string& member,
                         const std::string& signature, const std::string& argsText) {
  call(path, "org.freedesktop.DBus.Mock", "EmitSignal",
       "('" + interface + "', '" + member + "', '" + signature + "', " + argsText + ")");
}

// The call goes to fromPath, where an object exists to take it; the 'path' detail then puts
// objectPath into the signal.
void MockBluez::emitAt(const std::string& objectPath, const std::string& fromPath, const std::string& interface,
                       const std::string& member, const std::string& signature, const std::string& argsText) {
  call(fromPath, "org.freedesktop.DBus.Mock", "EmitSignalDetailed",
       "('" + interface + "', '" + member + "', '" + signature + "', " + argsText + ", {'path': <objectpath '" +
           objectPath + "'>})");
}

// The signal carries the unique name of the gdbus process, so a receiver that matches on the owner
// of org.bluez should not see it. Each entry of args is passed on as one GVariant text.
void MockBluez::emitAsImpostor(const std::string& path, const std::string& signal,
                               const std::vector<std::string>& args) {
  std::vector<std::string> argv{"gdbus", "emit", "--system", "--object-path", path, "--signal", signal};
  argv.insert(argv.end(), args.begin(), args.end());
  if (radiolet::test::runToEnd(argv, m_bus.dir() + "/gdbus.log") != 0) {
    throw std::runtime_error("gdbus emit " + signal + " failed");
  }
}

void MockBluez::call(const std::string& path, const std::string& interface, const std::string& method,
                     const std::string& argsText) {
  GError* error = nullptr;
  // NO_AUTO_START keeps the bus from launching a BlueZ service when the mock is down; the call
  // then fails and throws. No reply type is demanded, since the answer is dropped.
  GVariant* reply = g_dbus_connection_call_sync(m_connection, "org.bluez", path.c_str(), interface.c_str(),
                                                method.c_str(), parse(argsText), nullptr,
                                                G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &error);
  if (reply == nullptr) {
    throw failure(interface + "." + method + " on " + path, error);
  }
  g_variant_unref(reply);
}

// True once org.bluez has an owner (present) or has none (not present), false when the deadline
// passes first.
bool MockBluez::waitForOwner(bool present, std::chrono::milliseconds deadline) {
  // A context of this wait's own: the subscription delivers here, and the deadline is a timeout source.
  GMainContext* context = g_main_context_new();
  // GLib delivers a subscription to the context that is the thread's default when it is made, so
  // the push must come before the subscribe.
  g_main_context_push_thread_default(context);
  struct State {
    bool present;
    bool reached = false;
    bool timedOut = false;
  } state{present};
  const guint subscription = g_dbus_connection_signal_subscribe(
      m_connection, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
      "org.bluez", G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params, gpointer data) {
        State* s = static_cast<State*>(data);
        const gchar* newOwner = nullptr;
        g_variant_get(params, "(&s&s&s)", nullptr, nullptr, &newOwner);
        // An empty new owner means the name was given up. With present true, ":1.5" satisfies the
        // wait; with present false, the empty name does. Once set, reached stays set even if the
        // owner changes again.
        if ((newOwner[0] != '\0') == s->present) {
          s->reached = true;
        }
      },
      &state, nullptr);
  // Asked after subscribing, so a change in between is seen either way.
  GVariant* reply =
      g_dbus_connection_call_sync(m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", g_variant_new("(s)", "org.bluez"), G_VARIANT_TYPE("(b)"),
                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
  // A failed query is no error: the wait then rests on the signal and the deadline. A name already
  // in the wanted state skips the loop below.
  if (reply != nullptr) {
    gboolean has = FALSE;
    g_variant_get(reply, "(b)", &has);
    g_variant_unref(reply);
    state.reached = state.reached || ((has != FALSE) == present);
  }
  // The deadline counts from here, after the query, which has its own time limit.
  GSource* timeout = g_timeout_source_new(static_cast<guint>(deadline.count()));
  g_source_set_callback(
      timeout,
      [](gpointer data) -> gboolean {
        static_cast<State*>(data)->timedOut = true;
        return G_SOURCE_REMOVE;
      },
      &state, nullptr);
  g_source_attach(timeout, context);
  while (!state.reached && !state.timedOut) {
    // TRUE sleeps until a source is ready, and the timeout source makes sure one will be.
    g_main_context_iteration(context, TRUE);
  }
  // After a time-out the source is already destroyed, and destroying it again does nothing. The
  // unref gives back the reference held since its creation.
  g_source_destroy(timeout);
  g_source_unref(timeout);
  // The callback writes to state on this stack frame, so the subscription must end before the
  // return.
  g_dbus_connection_signal_unsubscribe(m_connection, subscription);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return state.reached;
}

}  // namespace radiolet::testbus
