#include "BluezBackend.h"

#include <gio/gio.h>

#include <cstdlib>
#include <string>

#include "BluezRadio.h"
#include "ServiceFiles.h"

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

// The files on disk describe the machine's own system bus only, not one named by DBUS_SYSTEM_BUS_ADDRESS.
bool installedOnTheMachinesBus() {
  const char* named = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  return (named == nullptr || *named == '\0') && serviceFileIn(systemServiceDirs(), "org.bluez");
}

}  // namespace

std::unique_ptr<Backend> createBluezBackend() {
  std::unique_ptr<BluezRadio> radio = openRadio();
  if (!radio) {
    return nullptr;
  }
  switch (radio->waitForAnswer(std::chrono::steady_clock::now() + kAnswerBudget)) {
    case BluezRadio::Answer::NoBus:
      return nullptr;
    case BluezRadio::Answer::NotInstalled:
      // BlueZ installed but not started yet is followed from the moment it starts; only a machine
      // without it gets the simulated radio.
      if (!installedOnTheMachinesBus()) {
        return nullptr;
      }
      return radio;
    case BluezRadio::Answer::NotRunning:
    case BluezRadio::Answer::Ready:
    case BluezRadio::Answer::Silent:
      return radio;
  }
  return nullptr;
}

std::unique_ptr<Backend> createNamedBluezBackend() {
  std::unique_ptr<BluezRadio> radio = openRadio();
  if (!radio || radio->waitForAnswer(std::chrono::steady_clock::now() + kAnswerBudget) == BluezRadio::Answer::NoBus) {
    return nullptr;
  }
  return radio;
}

}  // namespace plat::bluetooth
