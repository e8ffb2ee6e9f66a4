#pragma once
// What the backend knows of org.bluez and its adapters, kept current by the bus thread and read from any
// thread without touching the bus.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace plat::bluetooth::bluez {

// Whether org.bluez runs, and whether its adapters have been read since it appeared.
enum class ServiceState { Absent, Loading, Ready };

// BlueZ's PowerState (from 5.66); Unknown where the adapter does not have it.
enum class PowerState { Unknown, On, Off, OffEnabling, OnDisabling, OffBlocked };

struct AdapterFlags {
  bool powered = false;
  bool discoverable = false;
  PowerState powerState = PowerState::Unknown;

  // Whether the adapter counts as on: a transition counts as the state it comes from until it ends, so
  // a switch is seen once, when it is done, and a state only passed through is never shown.
  bool on() const;
  // Whether PowerState shows a power change under way (off-enabling or on-disabling).
  bool inTransition() const { return powerState == PowerState::OffEnabling || powerState == PowerState::OnDisabling; }
};

class AdapterView {
 public:
  // The service went away (or the bus did): no adapters, radio off.
  void serviceGone();
  // A new owner of org.bluez appeared; its adapters are being read.
  void serviceLoading();
  // The full list of adapters read from the service; replaces whatever was known.
  void loaded(std::map<std::string, AdapterFlags> adapters);

  // Adds or replaces one adapter; ignored unless the adapters have been read.
  void put(const std::string& path, AdapterFlags flags);
  // Changes the given properties of a known adapter; false when the path is not a known adapter.
  bool update(const std::string& path, std::optional<bool> powered, std::optional<bool> discoverable,
              std::optional<PowerState> powerState = std::nullopt);
  // False when the path was not a known adapter.
  bool remove(const std::string& path);

  // The adapters' object paths in path order.
  std::vector<std::string> adapters() const;
  // Every adapter with its properties, by path.
  std::map<std::string, AdapterFlags> snapshot() const;
  // Whether org.bluez runs and has been read.
  ServiceState service() const;
  // True while any adapter is on (AdapterFlags::on).
  bool radioOn() const;
  // ERROR_SUCCESS with 2 when a powered adapter is discoverable, 1 when one is powered, else 0;
  // ERROR_SERVICE_NOT_ACTIVE without org.bluez, ERROR_NOT_READY while its adapters are being read,
  // ERROR_DEVICE_NOT_CONNECTED when it has no adapter. The mode is left alone on failure.
  int mode(DWORD& mode) const;

 private:
  mutable std::mutex m_mutex;
  ServiceState m_service = ServiceState::Absent;
  std::map<std::string, AdapterFlags> m_adapters;
};

}  // namespace plat::bluetooth::bluez
