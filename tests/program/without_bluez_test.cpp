// The built programs on a machine without BlueZ, as the package installed without its recommended bluez
// finds it: no system bus at all, or one without org.bluez. Nothing may pretend there is a radio there;
// only `make run`, for a checkout, names the simulated radio, and says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ChildProcess.h"
#include "MockBluez.h"
#include "NamedCase.h"
#include "PrivateBus.h"
#include "RemoteProgram.h"
#include "TempDir.h"
#include "platform/window.h"

namespace radiolet::test {
namespace {

using radiolet::testbus::MockBluez;
using radiolet::testbus::PrivateBus;

constexpr int kClosed = 2;  // the dialog's result when the user cancels it

// What the system bus is like on the machine under test.
enum class Machine { NoSystemBus, BusWithoutBluez, BusWithBluez };

struct MachineCase : NamedCase {
  Machine machine;
};

class MachineTest : public ::testing::TestWithParam<MachineCase> {
 protected:
  void SetUp() override {
    // Never the machine's own rfkill: what it blocks is not this test's business.
    ::setenv("RADIOLET_RFKILL_DEVICE", (m_tmp.path() + "/no-rfkill").c_str(), 1);
    if (GetParam().machine == Machine::NoSystemBus) {
      ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + m_tmp.path() + "/no-bus").c_str(), 1);
      return;
    }
    m_bus = std::make_unique<PrivateBus>();
    if (GetParam().machine == Machine::BusWithBluez) {
      // BlueZ without an adapter reads off, where a new simulated radio reads on: the texts tell them apart.
      m_bluez = std::make_unique<MockBluez>(*m_bus);
      m_bluez->start();
    }
  }

  // The program with the radio unnamed, started as `before` says; its simulated radio (were it taken) here.
  std::unique_ptr<RemoteProgram> start(const std::vector<std::string>& before = {}) {
    return std::make_unique<RemoteProgram>(m_radioDir, 0, Launch{before, {{"RADIOLET_RADIO", ""}}});
  }

  void expectTexts(RemoteProgram& program, bool on, const std::string& what) {
    EXPECT_EQ(program.nextLine(), stateLine(on)) << what;
    EXPECT_EQ(program.nextLine(), buttonLine(on)) << what;
  }

  TempDir m_tmp;
  std::string m_radioDir = m_tmp.path() + "/radio";
  std::unique_ptr<PrivateBus> m_bus;
  std::unique_ptr<MockBluez> m_bluez;  // after the bus: it goes first
};

class WithoutBluezTest : public MachineTest {};

TEST_P(WithoutBluezTest, TheWindowReadsDisabledAndAPressChangesNothing) {
  auto program = start();
  expectTexts(*program, false, "no radio reads as off");
  program->send("click " + std::to_string(1002));
  program->send("key " + std::to_string(VK_ESCAPE));
  EXPECT_EQ(program->nextLine(), std::nullopt) << "a press changed the texts";
  EXPECT_EQ(program->wait(), kClosed);
  EXPECT_EQ(program->stderrText(), std::filesystem::path(RADIOLET_PROGRAM).filename().string() +
                                       ": Bluetooth's service (BlueZ) is not installed\n");
  EXPECT_FALSE(std::filesystem::exists(m_radioDir)) << "the press switched a simulated radio";
}

TEST_P(WithoutBluezTest, RadioletRadioSaysSoInOneLineForEveryCommand) {
  for (const char* command : {"status", "on", "off", "toggle", "watch"}) {
    ChildProcess tool({RADIOLET_RADIO_TOOL, command}, {{"RADIOLET_RADIO", ""}, {"RADIOLET_SIM_DIR", m_radioDir}});
    EXPECT_EQ(tool.remainingStdout(), "") << command;
    EXPECT_EQ(tool.remainingStderr(), "radiolet-radio: Bluetooth's service (BlueZ) is not installed\n") << command;
    EXPECT_EQ(tool.wait(), 1) << command;
  }
}

INSTANTIATE_TEST_SUITE_P(Machines, WithoutBluezTest,
                         ::testing::Values(MachineCase{{"NoSystemBus"}, Machine::NoSystemBus},
                                           MachineCase{{"BusWithoutBluez"}, Machine::BusWithoutBluez}),
                         caseName);

// make run opens the program through this script, which names the simulated radio only where BlueZ is
// not installed, and says so.
class MakeRunTest : public MachineTest {};

TEST_P(MakeRunTest, OpensTheSimulatedRadioOnlyWhereBlueZIsNotInstalled) {
  const bool bluez = GetParam().machine == Machine::BusWithBluez;
  auto program = start({"bash", RADIOLET_RUN_SCRIPT});
  expectTexts(*program, !bluez, bluez ? "BlueZ without an adapter" : "a new simulated radio");
  program->send("key " + std::to_string(VK_ESCAPE));
  EXPECT_EQ(program->wait(), kClosed);
  EXPECT_EQ(
      program->stderrText(),
      bluez ? ""
            : "make run: BlueZ is not installed here, so Radiolet runs on a simulated radio (RADIOLET_RADIO=sim)\n");
}

INSTANTIATE_TEST_SUITE_P(Machines, MakeRunTest,
                         ::testing::Values(MachineCase{{"NoSystemBus"}, Machine::NoSystemBus},
                                           MachineCase{{"BusWithoutBluez"}, Machine::BusWithoutBluez},
                                           MachineCase{{"BusWithBluez"}, Machine::BusWithBluez}),
                         caseName);

TEST(MakeRunTargetTest, OpensTheProgramThroughTheScript) {
  // As a user types it: not with the variables of the make that may be running this test (SANITIZE=...).
  ChildProcess make({"make", "-n", "-C", RADIOLET_SOURCE_DIR, "run", "SANITIZE="}, {{"MAKEFLAGS", ""}});
  const std::string commands = make.remainingStdout();
  EXPECT_EQ(make.wait(), 0) << make.remainingStderr();
  EXPECT_NE(commands.find("bash scripts/run-radiolet.sh ./build/radiolet"), std::string::npos) << commands;
}

}  // namespace
}  // namespace radiolet::test
