#pragma once
// The common ground of the bluez tests: a private bus, the mock BlueZ on it, and a backend made the way
// the stack makes it, with a recorder as its listener.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "MockBluez.h"
#include "PowerRecorder.h"
#include "PrivateBus.h"
#include "bluetooth/backends/bluez/BluezBackend.h"
#include "platform/bluetooth.h"

namespace radiolet::testbus {

struct AdapterSetup {
  std::string name;
  bool powered;
  bool discoverable;
};

class BluezFixture : public ::testing::Test {
 protected:
  // The backend reads rfkill at a path of this test's own: absent unless the mock serves a fake device
  // there, never the machine's /dev/rfkill.
  BluezFixture() { setenv("RADIOLET_RFKILL_DEVICE", bluez.rfkillPath().c_str(), 1); }

  // A failing case shows what the mock took in and answered.
  void TearDown() override {
    if (HasFailure()) {
      std::ifstream log(bus.dir() + "/mock.log");
      std::cerr << "--- mock.log\n" << log.rdbuf() << "---\n";
    }
  }

  // Adds the adapters to the running mock and sets their properties as given.
  void addAdapters(const std::vector<AdapterSetup>& adapters) {
    for (const AdapterSetup& adapter : adapters) {
      bluez.addAdapter(adapter.name);
      // Power before discoverability, as a real adapter needs.
      bluez.setFromOutside(adapter.name, "Powered", adapter.powered ? "true" : "false");
      bluez.setFromOutside(adapter.name, "Discoverable", adapter.discoverable ? "true" : "false");
    }
  }

  // The backend of the automatic choice, started with the recorder as its listener.
  void startBackend() {
    backend = plat::bluetooth::bluez::create(plat::backends::Asked::Automatically);
    ASSERT_TRUE(backend) << "org.bluez on the test bus was not taken for a radio";
    backend->start(recorder.listener());
  }

  // True when getMode succeeds with this mode.
  bool modeIs(DWORD expected) {
    DWORD mode = 99;
    return backend->getMode(mode) == static_cast<int>(ERROR_SUCCESS) && mode == expected;
  }
  // True when getMode fails with this code.
  bool modeFailsWith(DWORD code) {
    DWORD mode = 99;
    return backend->getMode(mode) == static_cast<int>(code) && mode == 99;
  }

  PrivateBus bus;
  MockBluez bluez{bus};
  PowerRecorder recorder;
  std::unique_ptr<plat::bluetooth::Backend> backend;  // last: it goes before the mock and the bus
};

}  // namespace radiolet::testbus
