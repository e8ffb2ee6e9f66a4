#pragma once
// Reading org.bluez.Adapter1 properties out of what the bus delivers, checking every type on the way:
// a value of the wrong type is treated as absent, never trusted and never a crash.
#include <glib.h>

#include <map>
#include <optional>
#include <string>

#include "AdapterView.h"

namespace plat::bluetooth::bluez {

inline constexpr const char* kAdapterInterface = "org.bluez.Adapter1";

// The Adapter1 properties the backend follows, as an a{sv} gives them: each empty when missing or
// of the wrong type (or dict is not a{sv}), so a change names only what it changes. A PowerState
// this backend does not know reads as PowerState::Unknown, so the adapter then counts by Powered alone.
struct AdapterReading {
  std::optional<bool> powered;
  std::optional<bool> discoverable;
  std::optional<PowerState> powerState;

  bool any() const { return powered || discoverable || powerState; }
  // A new adapter's flags: what was not given is off, or not known.
  AdapterFlags flags() const {
    return AdapterFlags{powered.value_or(false), discoverable.value_or(false),
                        powerState.value_or(PowerState::Unknown)};
  }
};

AdapterReading adapterReadingOf(GVariant* dict);

// The Adapter1 properties (a{sv}) in an interface map a{sa{sv}}, as a new reference; null when the
// object has no Adapter1 interface or the map is malformed.
GVariant* adapterPropertiesIn(GVariant* interfaces);

// The adapters in a GetManagedObjects reply (a{oa{sa{sv}}}) wrapped in a tuple); false when the reply is
// not of that type, in which case adapters is left alone.
bool adaptersInManagedObjects(GVariant* reply, std::map<std::string, AdapterFlags>& adapters);

}  // namespace plat::bluetooth::bluez
