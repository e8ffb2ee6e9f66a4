// BlueZ installed but not running: on a bus that would start org.bluez by D-Bus activation whenever a
// message asks for it, the automatic choice takes the bluez backend, nothing it does while BlueZ is absent
// asks for it to be started, and it follows BlueZ once someone else has it started.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "MockBluez.h"
#include "PowerRecorder.h"
#include "PrivateBus.h"
#include "bluetooth/backends/bluez/BluezBackend.h"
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

TEST(BluezActivationTest, InstalledButNotRunningIsChosenFollowedWhenItStartsAndNeverStarted) {
  // What the bus would start is the BlueZ stand-in itself, so a request shows as BlueZ coming up.
  PrivateBus bus("/usr/bin/python3 -m dbusmock --system -t bluez5");

  // Installed (the bus could start it) but not running: the automatic choice takes it all the same.
  std::unique_ptr<plat::bluetooth::Backend> backend =
      plat::bluetooth::bluez::create(plat::backends::Asked::Automatically);
  ASSERT_TRUE(backend) << "BlueZ is installed on this bus: the automatic choice must not move on";
  PowerRecorder recorder;
  backend->start(recorder.listener());
  DWORD mode = 99;
  EXPECT_EQ(backend->getMode(mode), static_cast<int>(ERROR_SERVICE_NOT_ACTIVE));
  for (DWORD asked : {BTH_DISCOVERABLE, BTH_CONNECTABLE, BTH_POWER_OFF}) {
    EXPECT_EQ(backend->setMode(asked), static_cast<int>(ERROR_SERVICE_NOT_ACTIVE)) << asked;
  }
  EXPECT_EQ(recorder.edges(), std::vector<bool>{false});

  // Someone else has the bus start BlueZ (as a system does when an adapter appears): the backend
  // follows it from then on.
  radiolet::test::runToEnd(
      {"gdbus", "call", "--system", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
       "--method", "org.freedesktop.DBus.StartServiceByName", "org.bluez", "0"},
      bus.dir() + "/gdbus.log");
  MockBluez bluez(bus);
  bluez.addAdapter("hci0");
  ASSERT_TRUE(recorder.waitForEdges({false, true}));
  ASSERT_EQ(backend->getMode(mode), static_cast<int>(ERROR_SUCCESS));
  EXPECT_EQ(mode, BTH_CONNECTABLE);
  backend.reset();

  // The bus logged the test's own request: it would have logged the backend's too.
  const std::vector<std::string> requests = activationRequests(bus);
  ASSERT_FALSE(requests.empty()) << "the bus did not log the test's own request (see " << bus.logPath() << ")";
  const std::string ours = "pid=" + std::to_string(::getpid()) + " ";
  for (const std::string& request : requests) {
    EXPECT_EQ(request.find(ours), std::string::npos) << "the backend had BlueZ started: " << request;
  }
}

}  // namespace
}  // namespace radiolet::testbus
