// The backend never has BlueZ started for it: on a bus that would start org.bluez by D-Bus activation
// whenever a message asks for it, nothing the backend does while BlueZ is absent asks for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "BluezBackend.h"
#include "ChildProcess.h"
#include "PowerRecorder.h"
#include "PrivateBus.h"
#include "platform/bluetooth.h"

namespace radiolet::testbus {
namespace {

// The daemon's lines saying that something asked for org.bluez to be started.
std::vector<std::string> activationRequests(const PrivateBus& bus) {
  std::ifstream log(bus.logPath());
  std::vector<std::string> requests;
  std::string line;
  while (std::getline(log, line)) {
    if (line.find("Activating service name='org.bluez'") != std::string::npos) {
      requests.push_back(line);
    }
  }
  return requests;
}

TEST(BluezActivationTest, NothingTheBackendDoesStartsBlueZ) {
  // What the bus starts is a mock that takes the name, so a request is answered once it is up.
  PrivateBus bus("/usr/bin/python3 -m dbusmock --system org.bluez / org.bluez.Mock");

  EXPECT_FALSE(plat::bluetooth::createBluezBackend());
  std::unique_ptr<plat::bluetooth::Backend> backend = plat::bluetooth::createNamedBluezBackend();
  ASSERT_TRUE(backend);
  PowerRecorder recorder;
  backend->start(recorder.listener());
  DWORD mode = 99;
  EXPECT_EQ(backend->getMode(mode), static_cast<int>(ERROR_SERVICE_NOT_ACTIVE));
  for (DWORD asked : {BTH_DISCOVERABLE, BTH_CONNECTABLE, BTH_POWER_OFF}) {
    EXPECT_EQ(backend->setMode(asked), static_cast<int>(ERROR_SERVICE_NOT_ACTIVE)) << asked;
  }
  backend.reset();

  // The bus does start it for a client that asks: the log would have shown the backend asking too.
  radiolet::test::runToEnd(
      {"gdbus", "call", "--system", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
       "--method", "org.freedesktop.DBus.StartServiceByName", "org.bluez", "0"},
      bus.dir() + "/gdbus.log");
  const std::vector<std::string> requests = activationRequests(bus);
  ASSERT_FALSE(requests.empty()) << "the bus did not log the test's own request (see " << bus.logPath() << ")";
  const std::string ours = "pid=" + std::to_string(::getpid()) + " ";
  for (const std::string& request : requests) {
    EXPECT_EQ(request.find(ours), std::string::npos) << "the backend had BlueZ started: " << request;
  }
}

}  // namespace
}  // namespace radiolet::testbus
