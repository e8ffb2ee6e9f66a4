#include "Stack.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "Faults.h"
#include "kernel/WindowOwners.h"
#include "platform/bluetooth.h"

namespace plat::bluetooth {

namespace {

void tell(const std::string& note) {
  if (!note.empty()) {
    std::fputs(note.c_str(), stderr);
    std::fflush(stderr);
  }
}

}  // namespace

Stack::Stack(Pending pending)
    : m_pending(true),
      m_windowProgram(pending.windowProgram),
      m_creationDeadline(pending.creationDeadline),
      m_began(pending.began) {}

Stack::~Stack() { shutdown(); }

void Stack::attach(std::unique_ptr<Backend> backend, std::string note) {
  {
    std::unique_lock<std::shared_mutex> lock(m_backendMutex);
    {
      std::lock_guard<std::mutex> attach(m_attachMutex);
      if (m_closed) {
        // Too late: the process is leaving. The backend goes now, outside every lock but this one.
        m_pending = false;
        m_attached.notify_all();
      } else {
        m_backend = std::move(backend);
      }
    }
    if (m_backend) {
      // Under the lock, so no call reaches the backend before it has started.
      m_backend->start([this](bool on) { onPower(on); });
    }
  }
  backend.reset();
  std::unique_lock<std::mutex> lock(m_attachMutex);
  if (!m_pending) {
    return;
  }
  m_pending = false;
  if (m_called) {
    tell(note);
  } else {
    m_note = std::move(note);
  }
  m_attached.notify_all();
  const std::optional<DWORD> deferred = std::exchange(m_deferredMode, std::nullopt);
  lock.unlock();
  if (deferred) {
    std::shared_lock<std::shared_mutex> backend(m_backendMutex);
    if (m_backend) {
      // The press a window made while no backend was there yet; its outcome reaches it as the radio's events.
      m_backend->setMode(*deferred);
    }
  }
}

void Stack::awaitBackend() {
  std::unique_lock<std::mutex> lock(m_attachMutex);
  if (m_pending) {
    Clock::time_point deadline = m_creationDeadline;
    if (m_windowProgram || kernel::thisThreadOwnsWindows()) {
      deadline = std::min(deadline, m_began + kWindowWait);
    }
    m_attached.wait_until(lock, deadline, [this] { return !m_pending; });
  }
  if (!m_called) {
    m_called = true;
    tell(m_note);
    m_note.clear();
  }
}

int Stack::getMode(DWORD& mode) {
  awaitBackend();
  std::shared_lock<std::shared_mutex> lock(m_backendMutex);
  int result = static_cast<int>(ERROR_DEV_NOT_EXIST);
  // The backend is asked without m_edgeMutex: its own thread may be reporting an edge under its locks.
  std::uint64_t edgesBefore = 0;
  {
    std::lock_guard<std::mutex> edges(m_edgeMutex);
    edgesBefore = m_edges;
  }
  if (m_backend) {
    result = m_backend->getMode(mode);
  }
  std::lock_guard<std::mutex> edges(m_edgeMutex);
  if (result == static_cast<int>(ERROR_SUCCESS)) {
    m_told = mode != BTH_POWER_OFF;
    m_toldByFailure = false;
    m_edgesBeforeRead = edgesBefore;
  } else {
    // A reader that could not read shows the radio off: what it is told from now on is measured by that.
    m_told = false;
    m_toldByFailure = true;
  }
  return result;
}

int Stack::setMode(DWORD mode) {
  if (mode > BTH_DISCOVERABLE) {
    return static_cast<int>(ERROR_INVALID_PARAMETER);
  }
  awaitBackend();
  {
    std::lock_guard<std::mutex> attach(m_attachMutex);
    if (m_pending && Clock::now() < m_creationDeadline) {
      // Only a caller that must stay responsive gets here with the backend still being made: a user's press
      // in the moment before the radio answers is carried out once it does, not lost.
      m_deferredMode = mode;
      return static_cast<int>(ERROR_IO_PENDING);
    }
  }
  std::shared_lock<std::shared_mutex> lock(m_backendMutex);
  if (!m_backend) {
    return static_cast<int>(ERROR_DEV_NOT_EXIST);
  }
  return m_backend->setMode(mode);
}

HANDLE Stack::requestNotifications(DWORD eventClass, HANDLE queue) {
  if (eventClass != BTE_CLASS_STACK) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (const DWORD error = faults::requestFailure()) {
    SetLastError(error);
    return nullptr;
  }
  awaitBackend();
  {
    // Without a radio no event will ever come; saying so lets a watcher stop instead of waiting forever.
    // A backend still being made may yet be one: the queue is taken and follows it once it is there.
    // Pending is looked at first: attach() sets the backend before it clears it.
    bool pending = false;
    {
      std::lock_guard<std::mutex> attach(m_attachMutex);
      pending = m_pending;
    }
    std::shared_lock<std::shared_mutex> lock(m_backendMutex);
    if (!m_backend && !pending) {
      SetLastError(ERROR_DEV_NOT_EXIST);
      return nullptr;
    }
  }
  // Under m_edgeMutex, so no edge falls between the registration and the look at what was missed: a
  // later edge reaches the new queue through onPower, an earlier one through reportMissedEdge.
  std::lock_guard<std::mutex> edges(m_edgeMutex);
  const HANDLE notification = m_notifications.add(queue);
  if (notification != nullptr) {
    reportMissedEdge(notification);
  }
  return notification;
}

void Stack::reportMissedEdge(HANDLE notification) {
  if (!m_on || !m_told || *m_on == *m_told) {
    return;
  }
  // A read that succeeded with no edge since just before it is ahead of the backend's report, which (with
  // its edge) is still to come.
  if (!m_toldByFailure && m_edges == m_edgesBeforeRead) {
    return;
  }
  BTEVENT event{};
  event.dwEventId = *m_on ? BTE_STACK_UP : BTE_STACK_DOWN;
  // A queue that cannot take it loses it, as it would lose any event; the next registration gets it then.
  if (m_notifications.writeTo(notification, &event, sizeof(event))) {
    m_told = *m_on;
    m_toldByFailure = false;
    m_edgesBeforeRead = m_edges;
  }
}

bool Stack::stopNotifications(HANDLE notification) {
  HANDLE queue = nullptr;
  const bool known = m_notifications.remove(notification, &queue);
  // A test's observer must not change what the caller reads from GetLastError.
  const DWORD error = GetLastError();
  faults::stopAsked(notification, queue);
  SetLastError(error);
  return known;
}

void Stack::shutdown() {
  {
    std::lock_guard<std::mutex> attach(m_attachMutex);
    m_closed = true;
  }
  std::unique_lock<std::shared_mutex> lock(m_backendMutex);
  // The backend joins its threads here; they may be reporting an edge, which takes only m_edgeMutex.
  m_backend.reset();
}

void Stack::onPower(bool on) {
  std::lock_guard<std::mutex> lock(m_edgeMutex);
  // The first report is the state at start: what later edges are measured against, not an event. Unless
  // the process was told otherwise already (a read that gave up on a backend still being made): that
  // difference is news to every queue registered meanwhile.
  const bool first = !m_on.has_value();
  const bool edge = first ? m_told.has_value() && *m_told != on : *m_on != on;
  m_on = on;
  if (!edge) {
    return;
  }
  ++m_edges;
  BTEVENT event{};
  event.dwEventId = on ? BTE_STACK_UP : BTE_STACK_DOWN;
  if (m_notifications.write(&event, sizeof(event)) > 0) {
    m_told = on;
    m_toldByFailure = false;
    m_edgesBeforeRead = m_edges;
  }
}

}  // namespace plat::bluetooth
