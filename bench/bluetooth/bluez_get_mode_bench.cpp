// BthGetMode on the bluez backend against two baselines on the same mock BlueZ, in the same run: a bare
// synchronous GDBus read of Powered (a bus round trip), and the fair one, GLib's own cached property read
// (a GDBusProxy on the adapter, whose cache GLib keeps current from PropertiesChanged), with the mode made
// from Powered and Discoverable as BthGetMode makes it. BthGetMode answers from the backend's live view.
#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "MockBluez.h"
#include "PrivateBus.h"
#include "Statistics.h"
#include "platform/bluetooth.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBusReads = 2000;
constexpr int kBatches = 2000;
constexpr int kCallsPerBatch = 1000;

bool readPowered(GDBusConnection* connection) {
  GVariant* reply =
      g_dbus_connection_call_sync(connection, "org.bluez", "/org/bluez/hci0", "org.freedesktop.DBus.Properties", "Get",
                                  g_variant_new("(ss)", "org.bluez.Adapter1", "Powered"), G_VARIANT_TYPE("(v)"),
                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, nullptr);
  if (reply == nullptr) {
    std::fprintf(stderr, "bluez_get_mode: Properties.Get failed\n");
    std::exit(1);
  }
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  const bool powered = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
  g_variant_unref(value);
  g_variant_unref(reply);
  return powered;
}

// The mode from a proxy's cached Powered and Discoverable, as BthGetMode makes it from its view.
DWORD cachedMode(GDBusProxy* adapter) {
  bool flags[2] = {false, false};
  const char* names[2] = {"Powered", "Discoverable"};
  for (int i = 0; i < 2; ++i) {
    GVariant* value = g_dbus_proxy_get_cached_property(adapter, names[i]);
    if (value != nullptr) {
      flags[i] = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
      g_variant_unref(value);
    }
  }
  return !flags[0] ? BTH_POWER_OFF : flags[1] ? BTH_DISCOVERABLE : BTH_CONNECTABLE;
}

// Nanoseconds per call of read(), the median of kBatches batches of kCallsPerBatch: one call is far below
// the clock's resolution. sink keeps the results alive.
template <typename Read>
double perCall(Read read, DWORD& sink) {
  std::vector<double> ns;
  ns.reserve(kBatches);
  for (int b = 0; b < kBatches; ++b) {
    const auto start = Clock::now();
    for (int i = 0; i < kCallsPerBatch; ++i) {
      sink += read();
    }
    ns.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kCallsPerBatch);
  }
  return radiolet::bench::median(ns);
}

}  // namespace

int main() {
  radiolet::testbus::PrivateBus bus;
  radiolet::testbus::MockBluez bluez(bus);
  bluez.start();
  bluez.addAdapter("hci0");
  // The stack picks its backend on first use, from the environment the bus fixture has set.
  setenv("RADIOLET_RADIO", "bluez", 1);

  DWORD mode = 99;
  if (BthGetMode(&mode) != 0 || mode != BTH_CONNECTABLE) {
    std::fprintf(stderr, "bluez_get_mode: the stack is not on the mock BlueZ (mode %u)\n", mode);
    return 1;
  }

  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      bus.address().c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (connection == nullptr || !readPowered(connection)) {
    std::fprintf(stderr, "bluez_get_mode: cannot read Powered from the mock\n");
    return 1;
  }

  std::vector<double> busNs;
  busNs.reserve(kBusReads);
  for (int i = 0; i < kBusReads; ++i) {
    const auto start = Clock::now();
    readPowered(connection);
    busNs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
  }

  GError* error = nullptr;
  GDBusProxy* adapter = g_dbus_proxy_new_sync(connection, G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START, nullptr, "org.bluez",
                                              "/org/bluez/hci0", "org.bluez.Adapter1", nullptr, &error);
  if (adapter == nullptr || cachedMode(adapter) != BTH_CONNECTABLE) {
    std::fprintf(stderr, "bluez_get_mode: no proxy with the adapter's properties cached: %s\n",
                 error != nullptr ? error->message : "wrong mode");
    return 1;
  }

  DWORD sink = 0;
  const double ours = perCall(
      [&mode] {
        BthGetMode(&mode);
        return mode;
      },
      sink);
  const double cached = perCall([adapter] { return cachedMode(adapter); }, sink);
  const double busRead = radiolet::bench::median(busNs);
  const unsigned check = sink / (2u * kBatches * kCallsPerBatch);
  std::printf("BthGetMode (bluez backend, live view):       median %10.1f ns per call (%d batches of %d, check %u)\n",
              ours, kBatches, kCallsPerBatch, check);
  std::printf("GDBusProxy cached Powered + Discoverable:    median %10.1f ns per call (same batches)\n", cached);
  std::printf("GDBus Properties.Get Powered, same mock:     median %10.1f ns per call (%d calls)\n", busRead,
              kBusReads);
  std::printf("ratio BthGetMode / GDBusProxy cached read: %.3f\n", ours / cached);
  std::printf("ratio BthGetMode / bus read: %.6f (%.0fx faster)\n", ours / busRead, busRead / ours);

  g_object_unref(adapter);
  g_dbus_connection_close_sync(connection, nullptr, nullptr);
  g_object_unref(connection);
  return 0;
}
