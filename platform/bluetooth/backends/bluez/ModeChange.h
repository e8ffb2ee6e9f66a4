#pragma once
// Puts every adapter into one mode, on the loop thread: per adapter the property writes in order (power
// first, since BlueZ refuses Discoverable on an unpowered adapter), all adapters at once. A write that
// BlueZ answers Busy (a power change of its own, or another program's, is pending) waits for that change
// to end and is sent again: Busy is never the end of a switch.
#include <glib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AdapterView.h"
#include "BusCalls.h"
#include "ModeRequest.h"

namespace plat::bluetooth::bluez {

class ModeChange : public std::enable_shared_from_this<ModeChange> {
 public:
  struct Hooks {
    // Runs after each confirmed write (the view already holds it).
    std::function<void()> changed;
    // Whether rfkill was read and shows a hard block: what BlueZ's Blocked then means.
    std::function<bool()> hardBlocked;
    // What rfkill says now as the outcome of a switch on: ERROR_ACCESS_DENIED for a hard block,
    // ERROR_DEVICE_NOT_AVAILABLE for a soft one, 0 for none. A power-on that waits out a Busy ends
    // with it when a block is made meanwhile: bluetoothd's pending change then fails without a signal.
    std::function<int()> blockedNow;
  };

  // Starts the writes for request on the adapters of view, sent to the service's unique name owner. The
  // request completes with ERROR_SUCCESS when every write succeeded, else with the error of the first
  // failing adapter by path. The change returned is running until done(); the caller keeps it, tells it
  // of each change of the view (viewChanged) and aborts it when the service is left.
  static std::shared_ptr<ModeChange> start(std::shared_ptr<ModeRequest> request, BusCalls& calls, std::string owner,
                                           AdapterView& view, Hooks hooks);

  ModeChange(std::shared_ptr<ModeRequest> request, BusCalls& calls, std::string owner, AdapterView& view, Hooks hooks);
  ~ModeChange();
  ModeChange(const ModeChange&) = delete;
  ModeChange& operator=(const ModeChange&) = delete;

  // Sends again the writes that wait on a pending change that has now ended.
  void viewChanged();
  // Ends the writes that wait (none is in flight then) with ERROR_OPERATION_ABORTED.
  void abort();
  bool done() const { return m_open == 0; }

 private:
  struct Write {
    const char* property;
    bool isPower;
    bool value;
  };
  struct Chain {
    std::string path;
    std::size_t next = 0;
    bool done = false;
    int result = 0;
    // The adapter as the view had it when the current write went out, and whether the write waits
    // for a pending power change to end.
    AdapterFlags sentWith;
    bool waiting = false;
  };

  void advance(std::size_t chain);
  void answered(std::size_t chain, Write write, const GError* error);
  void busy(std::size_t chain);
  void finish(std::size_t chain, int result);
  void stopTimer();
  static gboolean onDeadline(gpointer self);

  std::shared_ptr<ModeRequest> m_request;
  BusCalls& m_calls;
  const std::string m_owner;
  AdapterView& m_view;
  Hooks m_hooks;
  std::vector<Write> m_writes;
  std::vector<Chain> m_chains;
  std::size_t m_open = 0;
  // The request's deadline while some write waits with no call in flight to bound it.
  GSource* m_timer = nullptr;
};

}  // namespace plat::bluetooth::bluez
