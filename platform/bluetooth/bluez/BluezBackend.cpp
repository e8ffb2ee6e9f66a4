#include "BluezBackend.h"

#include <gio/gio.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "BluezRadio.h"
#include "ServiceFiles.h"

namespace plat::bluetooth {

namespace {

// How long a start may wait for the bus and for BlueZ to list its adapters.
constexpr std::chrono::milliseconds kAnswerBudget{2000};

std::mutex g_failureMutex;
std::string g_failure;

void failed(const std::string& why) {
  std::lock_guard<std::mutex> lock(g_failureMutex);
  g_failure = why;
}

std::unique_ptr<BluezRadio> openRadio() {
  failed({});
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (address == nullptr) {
    failed(std::string("cannot reach the system bus: ") + error->message);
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
      failed("cannot reach the system bus: " + radio->busError());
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
  if (!radio) {
    return nullptr;
  }
  if (radio->waitForAnswer(std::chrono::steady_clock::now() + kAnswerBudget) == BluezRadio::Answer::NoBus) {
    failed("cannot reach the system bus: " + radio->busError());
    return nullptr;
  }
  return radio;
}

std::string bluezBackendFailure() {
  std::lock_guard<std::mutex> lock(g_failureMutex);
  return g_failure;
}

}  // namespace plat::bluetooth
