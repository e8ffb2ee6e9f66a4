#include "BluezWatcher.h"

#include <algorithm>
#include <cstring>

#include "AdapterProperties.h"
#include "bluetooth/rfkill/RfkillWrite.h"
#include "platform/bluetooth.h"
#include "platform/types.h"

namespace plat::bluetooth::bluez {

namespace {

constexpr const char* kService = "org.bluez";
constexpr const char* kBus = "org.freedesktop.DBus";
constexpr const char* kObjectManager = "org.freedesktop.DBus.ObjectManager";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

}  // namespace

BluezWatcher::BluezWatcher(AdapterView& view, std::function<void()> changed, std::function<void(bool)> answered)
    : m_view(view),
      m_changed(std::move(changed)),
      m_answered(std::move(answered)),
      m_blockWait(std::make_unique<BlockWait>(
          m_view, [this](std::shared_ptr<ModeRequest> request) { startWrites(std::move(request)); })) {}

BluezWatcher::~BluezWatcher() {
  if (m_connection != nullptr) {
    close(g_main_context_get_thread_default());
  }
}

void BluezWatcher::open(GDBusConnection* connection) {
  m_connection = connection;
  g_dbus_connection_set_exit_on_close(m_connection, FALSE);
  m_rfkill = std::make_unique<RfkillWatch>([this] { viewChanged(); });
  m_closedHandler = g_signal_connect(m_connection, "closed", G_CALLBACK(&BluezWatcher::onClosed), this);
  m_calls = std::make_unique<BusCalls>(m_connection);

  // Every subscription goes out before the first question, and the bus handles our messages in order:
  // whatever changes after BlueZ answers reaches us as a signal, so nothing falls between the two.
  subscribe(kService, kProperties, "PropertiesChanged", nullptr, kAdapterInterface);
  subscribe(kService, kObjectManager, "InterfacesAdded", "/", nullptr);
  subscribe(kService, kObjectManager, "InterfacesRemoved", "/", nullptr);
  subscribe(kBus, kBus, "NameOwnerChanged", "/org/freedesktop/DBus", kService);

  // GetNameOwner never activates a service; the adapters are then asked of that very owner.
  m_calls->call(kBus, "/org/freedesktop/DBus", kBus, "GetNameOwner", g_variant_new("(s)", kService),
                G_VARIANT_TYPE("(s)"), -1, [this](GVariant* reply, const GError*) {
                  if (reply == nullptr) {
                    // NameHasNoOwner, or a bus that will not tell: no service to use now. Whether one
                    // may come later is the bus's list of names it could start (asking never starts them).
                    askWhetherActivatable();
                    return;
                  }
                  const gchar* owner = nullptr;
                  g_variant_get(reply, "(&s)", &owner);
                  ownerIs(owner);
                });
}

void BluezWatcher::close(GMainContext* context) {
  m_blockWait->abortAll();
  // A write waiting out a Busy has no call in flight for the cancel below to end.
  for (const std::shared_ptr<ModeChange>& change : std::vector<std::shared_ptr<ModeChange>>(m_changes)) {
    change->abort();
  }
  m_rfkill.reset();
  for (guint id : m_subscriptions) {
    g_dbus_connection_signal_unsubscribe(m_connection, id);
  }
  m_subscriptions.clear();
  if (m_closedHandler != 0) {
    g_signal_handler_disconnect(m_connection, m_closedHandler);
    m_closedHandler = 0;
  }
  m_calls->cancelAll(context);
  m_changes.clear();
  m_calls.reset();
  g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
  g_object_unref(m_connection);
  m_connection = nullptr;
}

void BluezWatcher::setMode(std::shared_ptr<ModeRequest> request) {
  const bool on = request->mode() != BTH_POWER_OFF;
  rfkill::Device* rfkill = m_rfkill && m_rfkill->device().present() ? &m_rfkill->device() : nullptr;
  if (on && rfkill != nullptr && rfkill->state().anyHardBlocked()) {
    // A switch or key holds the radio off; no software can lift it, so BlueZ is not even asked.
    request->complete(static_cast<int>(ERROR_ACCESS_DENIED));
    return;
  }
  if (!on && rfkill != nullptr && !rfkill->state().devices().empty()) {
    // Off as the desktops make it. Where this user may not write rfkill, Powered false below.
    if (rfkill::writeBluetoothSoftBlock(rfkill::Device::defaultPath(), true) == rfkill::Write::Written) {
      m_blockWait->add(std::move(request), BlockWait::After::Block, blocks());
      return;
    }
  }
  switch (m_view.service()) {
    case ServiceState::Absent:
      request->complete(static_cast<int>(ERROR_SERVICE_NOT_ACTIVE));
      return;
    case ServiceState::Loading:
      request->complete(static_cast<int>(ERROR_NOT_READY));
      return;
    case ServiceState::Ready:
      break;
  }
  if (!on || rfkill == nullptr || !rfkill->state().anySoftBlocked()) {
    startWrites(std::move(request));
    return;
  }
  // The right to write is asked of the device now, at each switch: a seat's ACL comes and goes.
  switch (rfkill::writeBluetoothSoftBlock(rfkill::Device::defaultPath(), false)) {
    case rfkill::Write::Written:
      break;
    case rfkill::Write::NotAllowed:
      request->complete(static_cast<int>(ERROR_PRIVILEGE_NOT_HELD));
      return;
    case rfkill::Write::Failed:
      request->complete(static_cast<int>(ERROR_GEN_FAILURE));
      return;
  }
  m_blockWait->add(std::move(request), BlockWait::After::Unblock, blocks());
}

void BluezWatcher::startWrites(std::shared_ptr<ModeRequest> request) {
  // Those done are let go here, outside any of their own calls.
  m_changes.erase(std::remove_if(m_changes.begin(), m_changes.end(),
                                 [](const std::shared_ptr<ModeChange>& change) { return change->done(); }),
                  m_changes.end());
  std::shared_ptr<ModeChange> change =
      ModeChange::start(std::move(request), *m_calls, m_owner, m_view,
                        ModeChange::Hooks{[this] { viewChanged(); }, [this] { return hardBlockKnown(); },
                                          [this] {
                                            const BlockWait::Blocks now = blocks();
                                            return static_cast<int>(now.hard   ? ERROR_ACCESS_DENIED
                                                                    : now.soft ? ERROR_DEVICE_NOT_AVAILABLE
                                                                               : ERROR_SUCCESS);
                                          }});
  if (!change->done()) {
    m_changes.push_back(std::move(change));
  }
}

BlockWait::Blocks BluezWatcher::blocks() const {
  if (!m_rfkill || !m_rfkill->device().present()) {
    return {};
  }
  const rfkill::State& state = m_rfkill->device().state();
  return BlockWait::Blocks{state.anySoftBlocked(), state.anyHardBlocked()};
}

bool BluezWatcher::hardBlockKnown() const { return blocks().hard; }

void BluezWatcher::viewChanged() {
  m_changed();
  // Each may end, or start others, while being told: they are told from a copy.
  for (const std::shared_ptr<ModeChange>& change : std::vector<std::shared_ptr<ModeChange>>(m_changes)) {
    change->viewChanged();
  }
  m_blockWait->changed(blocks());
}

void BluezWatcher::subscribe(const char* sender, const char* interface, const char* member, const char* path,
                             const char* arg0) {
  m_subscriptions.push_back(g_dbus_connection_signal_subscribe(m_connection, sender, interface, member, path, arg0,
                                                               G_DBUS_SIGNAL_FLAGS_NONE, &BluezWatcher::onSignal, this,
                                                               nullptr));
}

void BluezWatcher::onSignal(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                            const gchar* member, GVariant* params, gpointer data) {
  BluezWatcher* self = static_cast<BluezWatcher*>(data);
  if (std::strcmp(interface, kBus) == 0) {
    self->nameOwnerChanged(params);
    return;
  }
  // Only the current owner of org.bluez speaks for the adapters; anyone else is not listened to.
  if (self->m_owner.empty() || sender == nullptr || self->m_owner != sender) {
    return;
  }
  if (std::strcmp(member, "PropertiesChanged") == 0) {
    self->propertiesChanged(path, params);
  } else if (std::strcmp(member, "InterfacesAdded") == 0) {
    self->interfacesAdded(params);
  } else if (std::strcmp(member, "InterfacesRemoved") == 0) {
    self->interfacesRemoved(params);
  }
}

void BluezWatcher::onClosed(GDBusConnection*, gboolean, GError*, gpointer data) {
  // The bus itself went away: no service can be reached any more.
  BluezWatcher* self = static_cast<BluezWatcher*>(data);
  self->m_owner.clear();
  ++self->m_generation;
  self->m_view.serviceGone();
  self->viewChanged();
  self->settle();
}

void BluezWatcher::propertiesChanged(const char* path, GVariant* params) {
  if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(sa{sv}as)"))) {
    return;
  }
  const gchar* interface = nullptr;
  GVariant* changed = nullptr;
  g_variant_get(params, "(&s@a{sv}@as)", &interface, &changed, nullptr);
  if (std::strcmp(interface, kAdapterInterface) == 0) {
    // A value of the wrong type reads as absent, so the last good value stays.
    const AdapterReading reading = adapterReadingOf(changed);
    if (reading.any() && m_view.update(path, reading.powered, reading.discoverable, reading.powerState)) {
      viewChanged();
    }
  }
  g_variant_unref(changed);
}

void BluezWatcher::interfacesAdded(GVariant* params) {
  if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(oa{sa{sv}})"))) {
    return;
  }
  const gchar* path = nullptr;
  GVariant* interfaces = nullptr;
  g_variant_get(params, "(&o@a{sa{sv}})", &path, &interfaces);
  if (GVariant* properties = adapterPropertiesIn(interfaces)) {
    const AdapterReading reading = adapterReadingOf(properties);
    if (!m_view.update(path, reading.powered, reading.discoverable, reading.powerState)) {
      m_view.put(path, reading.flags());
    }
    g_variant_unref(properties);
    viewChanged();
  }
  g_variant_unref(interfaces);
}

void BluezWatcher::interfacesRemoved(GVariant* params) {
  if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(oas)"))) {
    return;
  }
  const gchar* path = nullptr;
  GVariantIter* names = nullptr;
  g_variant_get(params, "(&oas)", &path, &names);
  bool adapterGone = false;
  const gchar* name = nullptr;
  while (g_variant_iter_next(names, "&s", &name)) {
    adapterGone = adapterGone || std::strcmp(name, kAdapterInterface) == 0;
  }
  g_variant_iter_free(names);
  if (adapterGone && m_view.remove(path)) {
    viewChanged();
  }
}

void BluezWatcher::nameOwnerChanged(GVariant* params) {
  if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(sss)"))) {
    return;
  }
  const gchar* name = nullptr;
  const gchar* newOwner = nullptr;
  g_variant_get(params, "(&s&s&s)", &name, nullptr, &newOwner);
  if (std::strcmp(name, kService) == 0) {
    ownerIs(newOwner);
  }
}

void BluezWatcher::ownerIs(const std::string& owner) {
  if (owner == m_owner) {
    return;
  }
  m_owner = owner;
  ++m_generation;
  if (m_owner.empty()) {
    m_view.serviceGone();
    viewChanged();
    settle();
    return;
  }
  m_view.serviceLoading();
  viewChanged();
  loadAdapters();
}

void BluezWatcher::loadAdapters() {
  const unsigned generation = m_generation;
  m_calls->call(m_owner.c_str(), "/", kObjectManager, "GetManagedObjects", nullptr, nullptr, -1,
                [this, generation](GVariant* reply, const GError* error) {
                  if (generation != m_generation) {
                    return;
                  }
                  std::map<std::string, AdapterFlags> adapters;
                  if (error != nullptr || !adaptersInManagedObjects(reply, adapters)) {
                    // Nothing trustworthy to show: the service stays "being read" until its owner changes.
                    g_debug("radiolet: org.bluez gave no usable object list");
                    return;
                  }
                  m_view.loaded(std::move(adapters));
                  viewChanged();
                  settle();
                });
}

void BluezWatcher::askWhetherActivatable() {
  m_calls->call(kBus, "/org/freedesktop/DBus", kBus, "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), -1,
                [this](GVariant* reply, const GError*) {
                  if (reply != nullptr) {
                    GVariantIter* names = nullptr;
                    g_variant_get(reply, "(as)", &names);
                    const gchar* name = nullptr;
                    while (g_variant_iter_next(names, "&s", &name)) {
                      m_activatable = m_activatable || std::strcmp(name, kService) == 0;
                    }
                    g_variant_iter_free(names);
                  }
                  settle();
                });
}

void BluezWatcher::settle() {
  if (!m_settled) {
    m_settled = true;
    m_answered(m_activatable);
  }
}

}  // namespace plat::bluetooth::bluez
