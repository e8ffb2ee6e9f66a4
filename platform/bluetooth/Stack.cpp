#include "Stack.h"

#include "Hooks.h"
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
    return static_cast<int>(ERROR_SERVICE_NOT_ACTIVE);
  }
  return m_backend->getMode(mode);
}

int Stack::setMode(DWORD mode) {
  if (mode > BTH_DISCOVERABLE) {
    return static_cast<int>(ERROR_INVALID_PARAMETER);
  }
  std::shared_lock<std::shared_mutex> lock(m_backendMutex);
  if (!m_backend) {
    return static_cast<int>(ERROR_SERVICE_NOT_ACTIVE);
  }
  return m_backend->setMode(mode);
}

HANDLE Stack::requestNotifications(DWORD eventClass, HANDLE queue) {
  if (eventClass != BTE_CLASS_STACK) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (const DWORD error = hooks().requestFailure.load()) {
    SetLastError(error);
    return nullptr;
  }
  {
    // Without a radio no event will ever come; saying so lets a watcher stop instead of waiting forever.
    std::shared_lock<std::shared_mutex> lock(m_backendMutex);
    if (!m_backend) {
      SetLastError(ERROR_SERVICE_NOT_ACTIVE);
      return nullptr;
    }
  }
  return m_notifications.add(queue);
}

bool Stack::stopNotifications(HANDLE notification) {
  HANDLE queue = nullptr;
  const bool known = m_notifications.remove(notification, &queue);
  // A test's observer must not change what the caller reads from GetLastError.
  const DWORD error = GetLastError();
  hooks().notifyStop(notification, queue);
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
  BTEVENT event{};
  event.dwEventId = on ? BTE_STACK_UP : BTE_STACK_DOWN;
  m_notifications.write(&event, sizeof(event));
}

}  // namespace plat::bluetooth
