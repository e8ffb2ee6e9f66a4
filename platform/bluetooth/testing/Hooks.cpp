#include "Hooks.h"

namespace plat::bluetooth {

void Hooks::setStopObserver(StopObserver observer) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_stopObserver = std::move(observer);
}

void Hooks::notifyStop(HANDLE notification, HANDLE queue) {
  StopObserver observer;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    observer = m_stopObserver;
  }
  if (observer) {
    observer(notification, queue);
  }
}

Hooks& hooks() {
  // Leaked so that a stop during the process's exit still finds it.
  static Hooks* instance = new Hooks;
  return *instance;
}

}  // namespace plat::bluetooth
