#pragma once
// Follows org.bluez on one bus connection, on the loop thread: who owns the name, which adapters it has,
// and their Powered and Discoverable properties, all into an AdapterView.
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AdapterView.h"
#include "BlockWait.h"
#include "BusCalls.h"
#include "ModeChange.h"
#include "ModeRequest.h"
#include "RfkillWatch.h"

namespace plat::bluetooth::bluez {

class BluezWatcher {
 public:
  // changed: the view changed (the radio may have come up or gone down).
  // answered: the first time the service's presence is settled: absent, or present with its adapters read.
  // Its argument says, when the service was absent, whether the bus could start it (BlueZ is installed).
  BluezWatcher(AdapterView& view, std::function<void()> changed, std::function<void(bool activatable)> answered);
  ~BluezWatcher();
  BluezWatcher(const BluezWatcher&) = delete;
  BluezWatcher& operator=(const BluezWatcher&) = delete;

  // Starts following the service on the connection (whose reference it takes). Runs on the loop thread
  // with its context pushed as the thread default.
  void open(GDBusConnection* connection);
  // Unsubscribes, lets every call in flight finish (cancelled) and closes the connection.
  void close(GMainContext* context);

  // Starts putting every adapter in the request's mode; the request completes on this thread later.
  // Switching on first lifts an rfkill soft block and waits for bluetoothd's own power-on (BlockWait);
  // a hard block fails at once with ERROR_ACCESS_DENIED, a block this user may not lift with
  // ERROR_PRIVILEGE_NOT_HELD, and neither touches BlueZ. Switching off is an rfkill soft block, as the
  // desktops' switches make it (it outlasts a restart of bluetoothd, a replug and a reboot), where this
  // user may write rfkill; elsewhere it is Powered false on every adapter.
  void setMode(std::shared_ptr<ModeRequest> request);

 private:
  void viewChanged();
  void startWrites(std::shared_ptr<ModeRequest> request);
  // What rfkill says now (nothing blocked where it cannot be read).
  BlockWait::Blocks blocks() const;
  bool hardBlockKnown() const;

  static void onSignal(GDBusConnection* connection, const gchar* sender, const gchar* path, const gchar* interface,
                       const gchar* member, GVariant* params, gpointer self);
  static void onClosed(GDBusConnection* connection, gboolean remotePeerVanished, GError* error, gpointer self);

  void subscribe(const char* sender, const char* interface, const char* member, const char* path, const char* arg0);
  void propertiesChanged(const char* path, GVariant* params);
  void interfacesAdded(GVariant* params);
  void interfacesRemoved(GVariant* params);
  void nameOwnerChanged(GVariant* params);
  void ownerIs(const std::string& owner);
  void loadAdapters();
  void askWhetherActivatable();
  void settle();

  AdapterView& m_view;
  std::function<void()> m_changed;
  std::function<void(bool)> m_answered;
  GDBusConnection* m_connection = nullptr;
  std::unique_ptr<BusCalls> m_calls;
  std::vector<guint> m_subscriptions;
  gulong m_closedHandler = 0;
  // The unique name that owns org.bluez now; empty while nobody does.
  std::string m_owner;
  // Bumped at each change of owner, so a reply about an earlier owner's adapters is dropped.
  unsigned m_generation = 0;
  bool m_settled = false;
  // org.bluez is among the names the bus could start: installed, whether running or not.
  bool m_activatable = false;
  std::unique_ptr<RfkillWatch> m_rfkill;
  std::unique_ptr<BlockWait> m_blockWait;
  // The property writes under way, told of each change of the view while some write waits out a Busy.
  std::vector<std::shared_ptr<ModeChange>> m_changes;
};

}  // namespace plat::bluetooth::bluez
