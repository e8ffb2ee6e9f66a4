#pragma once
// The Bluetooth stack of the process: one backend for the radio's mode, and the stack events that its
// power edges become, written into every registered queue.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "Backend.h"
#include "NotificationList.h"
#include "platform/types.h"

namespace plat::bluetooth {

class Stack {
 public:
  // Starts the backend; a null backend is a stack without a radio (every mode call fails).
  explicit Stack(std::unique_ptr<Backend> backend);
  ~Stack();
  Stack(const Stack&) = delete;
  Stack& operator=(const Stack&) = delete;

  // ERROR_SUCCESS with the mode, ERROR_DEV_NOT_EXIST without a backend (no radio at all), or the backend's error.
  int getMode(DWORD& mode);
  // ERROR_SUCCESS once the radio is in the mode, ERROR_INVALID_PARAMETER for a mode above 2,
  // ERROR_DEV_NOT_EXIST without a backend (no radio at all), or the backend's error.
  int setMode(DWORD mode);

  // A notification handle, or null with the last error set: ERROR_INVALID_PARAMETER for a class other
  // than the stack's, ERROR_INVALID_HANDLE for a handle that is not a queue's read end,
  // ERROR_DEV_NOT_EXIST on a stack without a radio. When the radio went up or down since this
  // process last read its mode, the new queue starts with that edge's event, so a reader that shows what
  // it read and then follows the events ends on the radio's state; otherwise it starts empty.
  HANDLE requestNotifications(DWORD eventClass, HANDLE queue);
  bool stopNotifications(HANDLE notification);

  // Stops the backend and its threads; later mode calls fail with ERROR_DEV_NOT_EXIST.
  void shutdown();

  NotificationList& notifications() { return m_notifications; }

 private:
  void onPower(bool on);
  // With m_edgeMutex held: writes the event of the edge the radio made since the last read of its mode, if
  // it made one, into the queue registered under notification.
  void reportMissedEdge(HANDLE notification);

  NotificationList m_notifications;
  // Orders edges, so every queue sees the events in the same order as the radio changed.
  std::mutex m_edgeMutex;
  std::optional<bool> m_on;
  // Edges seen so far; with the two below, under m_edgeMutex.
  std::uint64_t m_edges = 0;
  // On or off as this process last read the mode (successfully), and m_edges just before that read:
  // a read that overlaps an edge may have seen either side of it.
  std::optional<bool> m_lastRead;
  std::uint64_t m_edgesBeforeRead = 0;
  // Mode calls share the backend; shutdown takes it away only once none is inside it.
  std::shared_mutex m_backendMutex;
  std::unique_ptr<Backend> m_backend;
};

}  // namespace plat::bluetooth
