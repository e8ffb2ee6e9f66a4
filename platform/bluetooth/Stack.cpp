#include "Stack.h"

#include "Faults.h"
#include "platform/bluetooth.h"

namespace plat::bluetooth {

Stack::Stack(std::unique_ptr<Backend> backend) : m_backend(std::move(backend)) {
  if (m_backend) {
    // Last, once every member is ready: the backend may report from its own thread at once.
    m_backend->start([this](bool on) { onPower(on); });
  }
}

Stack::~Stack() { shutdown(); }

int Stack::getMode(DWORD& mode) {
  std::shared_lock<std::shared_mutex> lock(m_backendMutex);
  if (!m_backend) {
    return static_cast<int>(ERROR_DEV_NOT_EXIST);
  }
  // The backend is asked without m_edgeMutex: its own thread may be reporting an edge under its locks.
  std::uint64_t edgesBefore = 0;
  {
    std::lock_guard<std::mutex> edges(m_edgeMutex);
    edgesBefore = m_edges;
  }
  const int result = m_backend->getMode(mode);
  if (result == static_cast<int>(ERROR_SUCCESS)) {
    std::lock_guard<std::mutex> edges(m_edgeMutex);
    m_lastRead = mode != BTH_POWER_OFF;
    m_edgesBeforeRead = edgesBefore;
  }
  return result;
}

int Stack::setMode(DWORD mode) {
  if (mode > BTH_DISCOVERABLE) {
    return static_cast<int>(ERROR_INVALID_PARAMETER);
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
  {
    // Without a radio no event will ever come; saying so lets a watcher stop instead of waiting forever.
    std::shared_lock<std::shared_mutex> lock(m_backendMutex);
    if (!m_backend) {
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
  // Nothing missed when no edge came since just before the read, whatever the two say: a read that is
  // ahead of the backend's report has that report (and its edge) still to come.
  if (!m_lastRead || !m_on || *m_lastRead == *m_on || m_edges == m_edgesBeforeRead) {
    return;
  }
  BTEVENT event{};
  event.dwEventId = *m_on ? BTE_STACK_UP : BTE_STACK_DOWN;
  // A queue that cannot take it loses it, as it would lose any event.
  (void)m_notifications.writeTo(notification, &event, sizeof(event));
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
  std::unique_lock<std::shared_mutex> lock(m_backendMutex);
  // The backend joins its threads here; they may be reporting an edge, which takes only m_edgeMutex.
  m_backend.reset();
}

void Stack::onPower(bool on) {
  std::lock_guard<std::mutex> lock(m_edgeMutex);
  // The first report is the state at start: what later edges are measured against, not an event.
  const bool edge = m_on.has_value() && *m_on != on;
  m_on = on;
  if (!edge) {
    return;
  }
  ++m_edges;
  BTEVENT event{};
  event.dwEventId = on ? BTE_STACK_UP : BTE_STACK_DOWN;
  m_notifications.write(&event, sizeof(event));
}

}  // namespace plat::bluetooth
