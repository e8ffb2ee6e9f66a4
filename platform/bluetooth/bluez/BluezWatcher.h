#pragma once
// Follows org.bluez on one bus connection, on the loop thread: who owns the name, which adapters it has,
// and their Powered and Discoverable properties, all into an AdapterView.
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AdapterView.h"
#include "BusCalls.h"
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

  // Connects to the bus at address and starts following the service; false when the bus cannot be
  // reached. Runs on the loop thread with its context pushed as the thread default.
  bool open(const std::string& address, std::string& why);
  // Unsubscribes, lets every call in flight finish (cancelled) and closes the connection.
  void close(GMainContext* context);

  // Starts writing the request's mode to every adapter; the request completes on this thread later.
  // Switching on first lifts an rfkill soft block and waits for BlueZ to see it; a hard block fails at
  // once with ERROR_ACCESS_DENIED, a block this user may not lift with ERROR_PRIVILEGE_NOT_HELD, and
  // neither touches BlueZ.
  void setMode(std::shared_ptr<ModeRequest> request);

  // How long a switch may take in all when it first lifts a soft block: BlueZ learns of the unblock
  // through its own rfkill read, then runs the controller's power-on (firmware loading included on many
  // USB controllers), which takes a second or more.
  static constexpr std::chrono::milliseconds kUnblockBudget{5000};

 private:
  // A switch on that waits for BlueZ to see an unblock, with the timer of its deadline.
  struct Awaiting {
    std::shared_ptr<ModeRequest> request;
    GSource* timer;
  };

  void viewChanged();
  void startWrites(std::shared_ptr<ModeRequest> request);
  // Starts the waiting switches whose wait is over, fails those that can no longer succeed.
  void resumeAwaiting();
  // BlueZ shows every adapter ready to be powered: unblocked as far as it knows, and not in a transition.
  bool bluezCanPower() const;
  void finishAwaiting(std::size_t index, int result);
  static gboolean onAwaitingTimeout(gpointer self);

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
  std::vector<Awaiting> m_awaiting;
};

}  // namespace plat::bluetooth::bluez
