/*
 * Keeps the last known state of the Bluetooth service and its adapters, and derives the radio's
 * mode from it. The service moves between absent, loading and ready; adapters are held only when
 * ready, because the other two transitions clear the map. Each method takes the one mutex for its
 * whole run and hands out copies, so no reference into the map escapes the lock.
 */
#include "AdapterView.h"

#include <algorithm>

#include "platform/bluetooth.h"

namespace plat::bluetooth::bluez {

// PowerState outranks Powered only in these three states: off-enabling with powered already true
// still counts as off. On, Off and Unknown follow Powered.
bool AdapterFlags::on() const {
  switch (powerState) {
    case PowerState::OnDisabling:
      return true;
    case PowerState::OffEnabling:
    case PowerState::OffBlocked:
      return false;
    default:
      return powered;
  }
}

void AdapterView::serviceGone() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_service = ServiceState::Absent;
  m_adapters.clear();
}

void AdapterView::serviceLoading() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_service = ServiceState::Loading;
  m_adapters.clear();
}

void AdapterView::loaded(std::map<std::string, AdapterFlags> adapters) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_service = ServiceState::Ready;
  m_adapters = std::move(adapters);
}

void AdapterView::put(const std::string& path, AdapterFlags flags) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Before the list is read, the list itself will be the newer truth.
  if (m_service == ServiceState::Ready) {
    m_adapters[path] = flags;
  }
}

// Also false while the service is absent or loading, as the map is then empty. An empty optional
// leaves its stored value alone.
bool AdapterView::update(const std::string& path, std::optional<bool> powered, std::optional<bool> discoverable,
                         std::optional<PowerState> powerState) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_adapters.find(path);
  if (it == m_adapters.end()) {
    return false;
  }
  if (powered) {
    it->second.powered = *powered;
  }
  if (discoverable) {
    it->second.discoverable = *discoverable;
  }
  if (powerState) {
    it->second.powerState = *powerState;
  }
  return true;
}

bool AdapterView::remove(const std::string& path) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_adapters.erase(path) > 0;
}

std::vector<std::string> AdapterView::adapters() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<std::string> paths;
  paths.reserve(m_adapters.size());
  for (const auto& entry : m_adapters) {
    paths.push_back(entry.first);
  }
  return paths;
}

// A copy, so the caller can walk it while updates go on; a separate call to service() may see a
// different moment.
std::map<std::string, AdapterFlags> AdapterView::snapshot() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_adapters;
}

ServiceState AdapterView::service() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_service;
}

bool AdapterView::radioOn() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (const auto& entry : m_adapters) {
    if (entry.second.on()) {
      return true;
    }
  }
  return false;
}

int AdapterView::mode(DWORD& mode) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  switch (m_service) {
    case ServiceState::Absent:
      return static_cast<int>(ERROR_SERVICE_NOT_ACTIVE);
    case ServiceState::Loading:
      return static_cast<int>(ERROR_NOT_READY);
    case ServiceState::Ready:
      break;
  }
  if (m_adapters.empty()) {
    return static_cast<int>(ERROR_DEVICE_NOT_CONNECTED);
  }
  // The highest mode among the adapters wins: one off, one on and one on and discoverable give 0,
  // then 1, then 2, where the loop stops. Discoverable counts only for an adapter that is on.
  DWORD best = BTH_POWER_OFF;
  for (const auto& entry : m_adapters) {
    if (entry.second.on()) {
      best = entry.second.discoverable ? BTH_DISCOVERABLE : std::max(best, BTH_CONNECTABLE);
    }
    if (best == BTH_DISCOVERABLE) {
      break;
    }
  }
  mode = best;
  return static_cast<int>(ERROR_SUCCESS);
}

}  // namespace plat::bluetooth::bluez
