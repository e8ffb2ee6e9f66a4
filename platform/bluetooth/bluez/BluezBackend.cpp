#include "BluezBackend.h"

#include <gio/gio.h>

#include <string>

#include "BluezRadio.h"

namespace plat::bluetooth {

namespace {

// How long a start may wait for the bus and for BlueZ to list its adapters.
constexpr std::chrono::milliseconds kAnswerBudget{2000};

std::unique_ptr<BluezRadio> openRadio() {
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (address == nullptr) {
    g_error_free(error);
    return nullptr;
  }
  auto radio = std::make_unique<BluezRadio>(address);
  g_free(address);
  return radio;
}

}  // namespace

std::unique_ptr<Backend> createBluezBackend() {
  std::unique_ptr<BluezRadio> radio = openRadio();
  if (!radio || radio->waitForAnswer(std::chrono::steady_clock::now() + kAnswerBudget) != BluezRadio::Answer::Ready) {
    return nullptr;
  }
  return radio;
}

std::unique_ptr<Backend> createNamedBluezBackend() {
  std::unique_ptr<BluezRadio> radio = openRadio();
  if (!radio || radio->waitForAnswer(std::chrono::steady_clock::now() + kAnswerBudget) == BluezRadio::Answer::NoBus) {
    return nullptr;
  }
  return radio;
}

}  // namespace plat::bluetooth
