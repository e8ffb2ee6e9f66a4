/*
 * Turns D-Bus variants into the plain values an AdapterView holds. A single property dictionary
 * goes straight through adapterReadingOf, while a whole object list first has each object's
 * Adapter1 dictionary picked out by adapterPropertiesIn. References taken on the way are released
 * here, except the one adapterPropertiesIn hands to its caller.
 */
#include "AdapterProperties.h"

#include <cstring>

namespace plat::bluetooth::bluez {
namespace {

// The lookup needs a dictionary, hence the type check before it. It gives null for a missing key
// and for a non-boolean value alike, so both become nullopt.
std::optional<bool> booleanProperty(GVariant* dict, const char* name) {
  if (dict == nullptr || !g_variant_is_of_type(dict, G_VARIANT_TYPE_VARDICT)) {
    return std::nullopt;
  }
  GVariant* value = g_variant_lookup_value(dict, name, G_VARIANT_TYPE_BOOLEAN);
  if (value == nullptr) {
    return std::nullopt;
  }
  const bool result = g_variant_get_boolean(value) != FALSE;
  g_variant_unref(value);
  return result;
}

// For AdapterView::update, nullopt keeps the stored state, while Unknown overwrites it: an adapter
// at off-blocked leaves that state on an unrecognised text.
std::optional<PowerState> powerStateProperty(GVariant* dict) {
  if (dict == nullptr || !g_variant_is_of_type(dict, G_VARIANT_TYPE_VARDICT)) {
    return std::nullopt;
  }
  GVariant* value = g_variant_lookup_value(dict, "PowerState", G_VARIANT_TYPE_STRING);
  if (value == nullptr) {
    return std::nullopt;
  }
  struct Name {
    const char* text;
    PowerState state;
  };
  static constexpr Name kNames[] = {{"on", PowerState::On},
                                    {"off", PowerState::Off},
                                    {"off-enabling", PowerState::OffEnabling},
                                    {"on-disabling", PowerState::OnDisabling},
                                    {"off-blocked", PowerState::OffBlocked}};
  const gchar* text = g_variant_get_string(value, nullptr);
  // A value this backend does not know (a later BlueZ's) says nothing: the adapter falls back to
  // Powered, rather than keeping a state it has left.
  std::optional<PowerState> state = PowerState::Unknown;
  for (const Name& name : kNames) {
    if (std::strcmp(name.text, text) == 0) {
      state = name.state;
    }
  }
  // text points into value, so the reference is dropped only after the comparisons.
  g_variant_unref(value);
  return state;
}

}  // namespace

AdapterReading adapterReadingOf(GVariant* dict) {
  return AdapterReading{booleanProperty(dict, "Powered"), booleanProperty(dict, "Discoverable"),
                        powerStateProperty(dict)};
}

GVariant* adapterPropertiesIn(GVariant* interfaces) {
  if (interfaces == nullptr || !g_variant_is_of_type(interfaces, G_VARIANT_TYPE("a{sa{sv}}"))) {
    return nullptr;
  }
  return g_variant_lookup_value(interfaces, kAdapterInterface, G_VARIANT_TYPE_VARDICT);
}

bool adaptersInManagedObjects(GVariant* reply, std::map<std::string, AdapterFlags>& adapters) {
  if (reply == nullptr || !g_variant_is_of_type(reply, G_VARIANT_TYPE("(a{oa{sa{sv}}})"))) {
    return false;
  }
  std::map<std::string, AdapterFlags> found;
  GVariant* objects = g_variant_get_child_value(reply, 0);
  GVariantIter iter;
  g_variant_iter_init(&iter, objects);
  const gchar* path = nullptr;
  GVariant* interfaces = nullptr;
  // The path is borrowed from objects and copied as the map's key; interfaces is a new reference
  // each round.
  while (g_variant_iter_next(&iter, "{&o@a{sa{sv}}}", &path, &interfaces)) {
    if (GVariant* properties = adapterPropertiesIn(interfaces)) {
      found[path] = adapterReadingOf(properties).flags();
      g_variant_unref(properties);
    }
    g_variant_unref(interfaces);
  }
  g_variant_unref(objects);
  // Replaces the whole map, so a valid reply without adapters succeeds and empties it.
  adapters = std::move(found);
  return true;
}

}  // namespace plat::bluetooth::bluez
