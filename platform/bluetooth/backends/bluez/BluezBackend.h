#pragma once
// The bluez backend: the radio is every org.bluez adapter together, followed on a loop thread of its own
// and read from a live view, so asking for the mode never waits on the bus.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "AdapterView.h"
#include "ModeRequest.h"
#include "bluetooth/Backend.h"

namespace plat::bluetooth::bluez {

// Both hold GLib types, which stay out of this header: the stack's registry includes it.
class BluezWatcher;
class BusConnect;
class LoopThread;

class BluezBackend final : public Backend {
 public:
  // How far the service had got when waitForAnswer returned.
  enum class Answer { NoBus, BusSilent, NotInstalled, NotRunning, Ready, Silent };

  // Connects to the bus at address on the loop thread and starts following org.bluez there.
  explicit BluezBackend(std::string address);
  // Carries out the switch asked from a window that is still on its way (and the one a later press
  // asked for), within its budget, then stops following, lets every call in flight end and joins the
  // loop thread. A user who presses and closes the window at once gets the radio the press asked for.
  ~BluezBackend() override;

  // Blocks until the bus and the service have answered (or not), at most until the deadline or until the
  // process gives up on the creation (creation::abandon). NoBus: the bus cannot be reached; BusSilent: the
  // bus has not answered (not connected, or no word on org.bluez), and is followed when it does; NotInstalled:
  // org.bluez has no owner and the bus cannot start it; NotRunning: no owner, but the bus lists it among the names it
  // could start; Ready: its adapters are read; Silent: it has an owner that has not listed its adapters by the
  // deadline.
  Answer waitForAnswer(std::chrono::steady_clock::time_point deadline);
  // Why the bus could not be reached (after waitForAnswer said NoBus), in the bus library's words.
  std::string busError();

  // Calls are serialised: the listener is never entered twice at once, and each call carries the state
  // after the latest change. The first call happens here; later ones on the loop thread.
  void start(PowerListener listener) override;
  // See AdapterView::mode for the codes; ERROR_SERVICE_REQUEST_TIMEOUT while the bus has not answered.
  int getMode(DWORD& mode) override;
  // ERROR_SUCCESS once every adapter is in the mode, else the code of the first failing adapter (see
  // BusErrors.cpp), ERROR_INVALID_PARAMETER for a mode above 2. Out of time after kSetModeBudget:
  // ERROR_IO_PENDING when BlueZ showed it was at work on the switch (still switching), ERROR_TIMEOUT
  // when nothing answered. Called on a thread that owns windows it waits at most kWindowThreadWait:
  // ERROR_IO_PENDING then says the switch goes on without the caller, for up to kWindowSwitchBudget,
  // and its window follows it through the stack's events.
  int setMode(DWORD mode) override;

  // How long a caller on a thread without windows (radiolet-radio) waits for a switch: enough for a
  // controller that loads its firmware when powered (1 to 3 s on many USB ones), after an unblock too.
  static constexpr std::chrono::milliseconds kSetModeBudget{10000};
  // How long a switch asked from a window may go on: nobody waits on it, and it is carried out however
  // slow the controller, bounded only so that a bluetoothd that never answers does not hold it for ever
  // (D-Bus's own reply timeout is 25 s).
  static constexpr std::chrono::milliseconds kWindowSwitchBudget{30000};
  // How long, from its start, a window's switch may go without a sign of bluetoothd at work on it before
  // the process's exit stops waiting for it: a healthy bluetoothd answers within milliseconds.
  static constexpr std::chrono::milliseconds kExitAnswerWait{500};
  // How long a thread that owns windows may be held by a switch: well under what a user notices as a
  // frozen window, long enough that a healthy BlueZ has answered.
  static constexpr std::chrono::milliseconds kWindowThreadWait{100};

 private:
  void post(std::shared_ptr<ModeRequest> request);
  int switchForWindowThread(DWORD mode);
  void windowSwitchDone(const ModeRequest* done);
  void finishWindowSwitches();
  void notifyListener();
  // Whether the bus has answered: connected (or failed) and told whether org.bluez runs.
  bool busAnswered();

  AdapterView m_view;
  std::unique_ptr<BusConnect> m_connect;    // made, used and destroyed on the loop thread only
  std::unique_ptr<BluezWatcher> m_watcher;  // likewise; made once the bus is connected

  std::mutex m_answerMutex;
  std::condition_variable m_answerChanged;
  bool m_opened = false;
  bool m_busFailed = false;
  std::string m_busError;
  bool m_answered = false;
  bool m_activatable = false;

  std::mutex m_listenerMutex;
  PowerListener m_listener;

  // The one switch asked for from a window's thread that is still going on (null when none), and the
  // mode asked for meanwhile, to be set once it ends: presses never queue up waits, the latest wins.
  std::mutex m_windowSwitchMutex;
  std::shared_ptr<ModeRequest> m_windowSwitch;
  std::optional<DWORD> m_windowSwitchNext;
  // Signalled each time a window's switch ends, for the destructor's wait.
  std::condition_variable m_windowSwitchEnded;
  bool m_closing = false;

  // Last: it stops, and so stops using the members above, before they go. Never null.
  std::unique_ptr<LoopThread> m_loop;
};

// The registry's row: the backend on the system bus ($DBUS_SYSTEM_BUS_ADDRESS honoured). Asked
// Automatically, whenever BlueZ is installed there, running or not (org.bluez owned, or among the bus's
// activatable names, or its service file present on the machine's own bus); asked ByName, also when it is
// not. Null only when the bus cannot be reached, or, automatically, BlueZ is not installed. Waits at most
// two seconds for org.bluez to list its adapters.
std::unique_ptr<bluetooth::Backend> create(backends::Asked how);
// Why the latest create() on this thread failed, as a line for the user ("cannot reach the system bus:
// ...", or, asked automatically on a machine without BlueZ, "Bluetooth's service (BlueZ) is not
// installed"); empty when it did not fail.
const char* whyNot();

}  // namespace plat::bluetooth::bluez
