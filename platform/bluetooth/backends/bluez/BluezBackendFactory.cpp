#include <gio/gio.h>

#include <cstdlib>
#include <string>

#include "BluezBackend.h"
#include "ServiceFiles.h"
#include "backend_choice/FailureText.h"
#include "bluetooth/CreationWait.h"

namespace plat::bluetooth::bluez {

namespace {

constexpr char kNotInstalled[] = "Bluetooth's service (BlueZ) is not installed";

struct BluezFailure;

std::string& failure() { return backends::failureText<BluezFailure>(); }

void failed(const std::string& why) { failure() = why; }

std::unique_ptr<BluezBackend> openRadio() {
  failed({});
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (address == nullptr) {
    failed(std::string("cannot reach the system bus: ") + error->message);
    g_error_free(error);
    return nullptr;
  }
  auto radio = std::make_unique<BluezBackend>(address);
  g_free(address);
  return radio;
}

// The files on disk describe the machine's own system bus only, not one named by DBUS_SYSTEM_BUS_ADDRESS.
bool installedOnTheMachinesBus() {
  const char* named = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  return (named == nullptr || *named == '\0') && serviceFileIn(systemServiceDirs(), "org.bluez");
}

}  // namespace

std::unique_ptr<bluetooth::Backend> create(backends::Asked how) {
  std::unique_ptr<BluezBackend> radio = openRadio();
  if (!radio) {
    return nullptr;
  }
  switch (radio->waitForAnswer(std::chrono::steady_clock::now() + creation::kAnswerBudget)) {
    case BluezBackend::Answer::NoBus:
      // A machine without BlueZ often has no system bus either: then that is what the user needs to hear.
      failed(how == backends::Asked::Automatically && !installedOnTheMachinesBus()
                 ? std::string(kNotInstalled)
                 : "cannot reach the system bus: " + radio->busError());
      return nullptr;
    case BluezBackend::Answer::NotInstalled:
      // BlueZ installed but not started yet is followed from the moment it starts; a machine without it
      // has no radio. By name, BlueZ was asked for: it is followed anyway.
      if (how == backends::Asked::Automatically && !installedOnTheMachinesBus()) {
        failed(kNotInstalled);
        return nullptr;
      }
      return radio;
    case BluezBackend::Answer::BusSilent:
      // A bus that takes the connection and does not answer in time is not there for now: the radio
      // reads as the bus not answering, and is followed from the moment it does.
    case BluezBackend::Answer::NotRunning:
    case BluezBackend::Answer::Ready:
    case BluezBackend::Answer::Silent:
      return radio;
  }
  return nullptr;
}

const char* whyNot() { return failure().c_str(); }

}  // namespace plat::bluetooth::bluez
