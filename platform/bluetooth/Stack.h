#pragma once
// The Bluetooth stack of the process: one backend for the radio's mode, and the stack events that its
// power edges become, written into every registered queue.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include "Backend.h"
#include "NotificationList.h"
#include "platform/types.h"

namespace plat::bluetooth {

class Stack {
 public:
  using Clock = std::chrono::steady_clock;

  // How long a call may wait for a backend still being made when the caller must stay responsive: a
  // thread that owns windows, or any thread of a window program (see Pending).
  static constexpr std::chrono::milliseconds kWindowWait{100};

  // A stack whose backend is still being made elsewhere and comes with attach(). Until then calls wait
  // for it, at most until creationDeadline, and in a window program (or on a thread that owns windows)
  // at most until kWindowWait after the creation began: that wait overlaps the window system's start,
  // and a later call does not wait at all. A call that gives up finds no radio, as on a stack without one.
  struct Pending {
    Clock::time_point creationDeadline;
    bool windowProgram = false;
    Clock::time_point began = Clock::now();
  };

  explicit Stack(Pending pending);
  ~Stack();
  Stack(const Stack&) = delete;
  Stack& operator=(const Stack&) = delete;

  // The backend of a pending stack (null: no radio), and what its choice had to say to the user: said
  // at the first call that finds the backend there, or now when a call has already been made. Once the
  // stack is shut down, the backend is stopped at once instead.
  void attach(std::unique_ptr<Backend> backend, std::string note);

  // ERROR_SUCCESS with the mode, ERROR_DEV_NOT_EXIST without a backend (no radio at all, or none made in
  // time), or the backend's error.
  int getMode(DWORD& mode);
  // ERROR_SUCCESS once the radio is in the mode, ERROR_INVALID_PARAMETER for a mode above 2,
  // ERROR_DEV_NOT_EXIST without a backend (no radio at all, or none made in time), or the backend's error.
  // ERROR_IO_PENDING where a caller that must stay responsive found the backend still being made within
  // the creation's budget: the last such mode asked is set once the backend is there, as a press that
  // outlasts the window's wait goes on by itself.
  int setMode(DWORD mode);

  // A notification handle, or null with the last error set: ERROR_INVALID_PARAMETER for a class other
  // than the stack's, ERROR_INVALID_HANDLE for a handle that is not a queue's read end,
  // ERROR_DEV_NOT_EXIST on a stack without a radio. A queue registered while the backend is still being
  // made is taken, and gets the events once it is there. When the radio is not in the state this
  // process was last told of (by a read of the mode, a failed read telling off, or an event that reached
  // a registered queue), the new queue starts with the event of the state it is in; otherwise it starts
  // empty. So a reader that shows what it read and then follows the events ends on the radio's state,
  // and no event is given twice.
  HANDLE requestNotifications(DWORD eventClass, HANDLE queue);
  bool stopNotifications(HANDLE notification);

  // Stops the backend and its threads; later mode calls fail with ERROR_DEV_NOT_EXIST.
  void shutdown();

  NotificationList& notifications() { return m_notifications; }

 private:
  // Waits for a pending backend as far as this caller may (see Pending), and says the choice's note.
  void awaitBackend();
  void onPower(bool on);
  // With m_edgeMutex held: writes the event of the state the radio is in into the queue registered under
  // notification, when this process was told otherwise and has not been told since.
  void reportMissedEdge(HANDLE notification);

  NotificationList m_notifications;
  // Orders edges, so every queue sees the events in the same order as the radio changed.
  std::mutex m_edgeMutex;
  std::optional<bool> m_on;
  // Edges seen so far; with the three below, under m_edgeMutex.
  std::uint64_t m_edges = 0;
  // The state this process was last told of, whether by a read or by an event that reached a queue.
  std::optional<bool> m_told;
  // m_told came from a failed read (told off), which saw nothing of the radio.
  bool m_toldByFailure = false;
  // m_edges just before the last read that succeeded: a read that overlaps an edge may have seen either
  // side of it.
  std::uint64_t m_edgesBeforeRead = 0;

  // A pending stack's wait for its backend; under m_attachMutex.
  std::mutex m_attachMutex;
  std::condition_variable m_attached;
  bool m_pending = false;
  bool m_windowProgram = false;
  Clock::time_point m_creationDeadline{};
  Clock::time_point m_began{};
  bool m_called = false;
  bool m_closed = false;
  std::string m_note;
  // The mode a responsive caller asked for while the backend was still being made, set once it comes.
  std::optional<DWORD> m_deferredMode;

  // Mode calls share the backend; shutdown takes it away only once none is inside it.
  std::shared_mutex m_backendMutex;
  std::unique_ptr<Backend> m_backend;
};

}  // namespace plat::bluetooth
