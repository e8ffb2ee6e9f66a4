// The simulated radio on the process's stack: its own switches, and switches made by anyone else who
// shares the directory, become stack events; whatever the file holds, it reads as a radio.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Deadline.h"
#include "EventQueue.h"
#include "NamedCase.h"
#include "SimRadio.h"
#include "bluetooth/testing/Testing.h"
#include "platform/bluetooth.h"

namespace {

using radiolet::test::ChildProcess;
using radiolet::test::Deadline;
using radiolet::test::EventQueue;
using radiolet::test::SimRadio;

using radiolet::test::kDeadlineMs;

DWORD currentMode() {
  DWORD mode = 99;
  EXPECT_EQ(BthGetMode(&mode), 0);
  return mode;
}

TEST(SimBackendTest, FreshRadioIsOnAndConnectable) {
  SimRadio radio;
  EXPECT_EQ(currentMode(), BTH_CONNECTABLE);
}

struct Step {
  DWORD mode;
  std::optional<DWORD> event;  // the event in this process's queue when BthSetMode returns
};

TEST(SimBackendTest, OwnSwitchIsItsEventBeforeTheCallReturns) {
  SimRadio radio;
  EventQueue queue;
  const std::vector<Step> steps = {
      {BTH_POWER_OFF, BTE_STACK_DOWN}, {BTH_POWER_OFF, std::nullopt},    {BTH_DISCOVERABLE, BTE_STACK_UP},
      {BTH_CONNECTABLE, std::nullopt}, {BTH_DISCOVERABLE, std::nullopt}, {BTH_POWER_OFF, BTE_STACK_DOWN},
      {BTH_CONNECTABLE, BTE_STACK_UP},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    ASSERT_EQ(BthSetMode(steps[i].mode), 0) << "step " << i;
    EXPECT_EQ(currentMode(), steps[i].mode) << "step " << i;
    // Time-out 0: the event must already be there.
    EXPECT_EQ(queue.next(0), steps[i].event) << "step " << i;
  }
  // The watcher's later look at the same changes adds nothing.
  ASSERT_EQ(BthSetMode(BTH_POWER_OFF), 0);
  EXPECT_EQ(queue.next(kDeadlineMs), BTE_STACK_DOWN);
}

TEST(SimBackendTest, ModeOutlivesTheStackThatSetIt) {
  SimRadio radio;
  ASSERT_EQ(BthSetMode(BTH_DISCOVERABLE), 0);
  plat::bluetooth::testing::useBackend(plat::bluetooth::testing::simBackendIn(radio.dir().c_str()));
  EXPECT_EQ(currentMode(), BTH_DISCOVERABLE);
}

TEST(SimBackendTest, SwitchByAnotherUserOfTheDirectoryIsAnEvent) {
  SimRadio radio;
  EventQueue queue;
  // What another process of the user holds: its own backend on the same directory.
  std::unique_ptr<plat::bluetooth::Backend> other = plat::bluetooth::testing::simBackendIn(radio.dir().c_str());
  ASSERT_NE(other, nullptr);
  other->start([](bool) {});

  ASSERT_EQ(other->setMode(BTH_POWER_OFF), 0);
  EXPECT_EQ(queue.next(kDeadlineMs), BTE_STACK_DOWN);
  EXPECT_EQ(currentMode(), BTH_POWER_OFF);
  ASSERT_EQ(other->setMode(BTH_CONNECTABLE), 0);
  EXPECT_EQ(queue.next(kDeadlineMs), BTE_STACK_UP);
  ASSERT_EQ(other->setMode(BTH_DISCOVERABLE), 0);  // no event: still on
  ASSERT_EQ(other->setMode(BTH_POWER_OFF), 0);
  EXPECT_EQ(queue.next(kDeadlineMs), BTE_STACK_DOWN) << "1 to 2 must not be an event";
}

// A writer that keeps the mode file open after writing, until its case is over.
int g_keptOpen = -1;

struct OutsideWrite : radiolet::test::NamedCase {
  // Changes the file behind the stack's back, the radio being off.
  void (*change)(const SimRadio& radio);
  DWORD modeAfter;
};

class SimOutsideWriteTest : public ::testing::TestWithParam<OutsideWrite> {};

TEST_P(SimOutsideWriteTest, FileChangedFromOutsideIsSeenAndReadSafely) {
  const OutsideWrite& c = GetParam();
  SimRadio radio;
  EventQueue queue;
  // Off from outside too, and the event of it awaited: the watcher has then looked at every change so far,
  // so the event below can only come from the change of the case.
  radio.writeModeFile("0\n");
  ASSERT_EQ(queue.next(kDeadlineMs), BTE_STACK_DOWN);

  c.change(radio);
  EXPECT_EQ(queue.next(kDeadlineMs), BTE_STACK_UP);
  EXPECT_EQ(currentMode(), c.modeAfter);
  // The radio still works after whatever the file held.
  ASSERT_EQ(BthSetMode(BTH_POWER_OFF), 0);
  EXPECT_EQ(queue.next(kDeadlineMs), BTE_STACK_DOWN);
  if (g_keptOpen >= 0) {
    ::close(g_keptOpen);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, SimOutsideWriteTest,
    ::testing::Values(
        OutsideWrite{"ShellRewritesInPlace",
                     [](const SimRadio& r) {
                       FILE* f = std::fopen(r.modeFile().c_str(), "w");
                       std::fputs("2\n", f);
                       std::fclose(f);
                     },
                     BTH_DISCOVERABLE},
        OutsideWrite{"RenamedOver", [](const SimRadio& r) { r.writeModeFile("1\n"); }, BTH_CONNECTABLE},
        OutsideWrite{"GarbledReadsFresh", [](const SimRadio& r) { r.writeModeFile("radio=off\n"); }, BTH_CONNECTABLE},
        OutsideWrite{"EmptiedReadsFresh", [](const SimRadio& r) { r.writeModeFile(""); }, BTH_CONNECTABLE},
        OutsideWrite{"RemovedReadsFresh", [](const SimRadio& r) { ASSERT_EQ(::unlink(r.modeFile().c_str()), 0); },
                     BTH_CONNECTABLE},
        // Changes in place that no close or rename follows.
        OutsideWrite{"TruncatedByPathReadsFresh",
                     [](const SimRadio& r) { ASSERT_EQ(::truncate(r.modeFile().c_str(), 0), 0); }, BTH_CONNECTABLE},
        OutsideWrite{"RewrittenInPlaceByAWriterKeepingItOpen",
                     [](const SimRadio& r) {
                       g_keptOpen = ::open(r.modeFile().c_str(), O_WRONLY | O_CLOEXEC);
                       ASSERT_EQ(::pwrite(g_keptOpen, "2", 1, 0), 1);
                     },
                     BTH_DISCOVERABLE},
        OutsideWrite{"EmptiedAndRewrittenByAWriterKeepingItOpen",
                     [](const SimRadio& r) {
                       g_keptOpen = ::open(r.modeFile().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
                       ASSERT_EQ(::write(g_keptOpen, "1\n", 2), 2);
                     },
                     BTH_CONNECTABLE}),
    radiolet::test::caseName);

TEST(SimBackendTest, AnOffRadioRewrittenInPlaceNeverReadsOnNorGivesAnEdge) {
  SimRadio radio;
  EventQueue queue;
  ASSERT_EQ(BthSetMode(BTH_POWER_OFF), 0);
  ASSERT_EQ(queue.next(0), BTE_STACK_DOWN);
  // A user's shell writing the file in place, each time a truncate and then the write; meanwhile this
  // thread reads the radio as `radiolet-radio status` would.
  ChildProcess shell({"/bin/sh", "-c", "for i in $(seq 300); do echo 0 > \"$0\"; done", radio.modeFile()});
  int reads = 0;
  int on = 0;
  while (!shell.wait(Deadline(std::chrono::milliseconds(0)))) {
    on += currentMode() != BTH_POWER_OFF;
    ++reads;
  }
  EXPECT_EQ(shell.wait(), 0);
  EXPECT_EQ(on, 0) << "of " << reads << " reads, while the file was rewritten in place";
  // A switch from outside after it all: by its event, the watcher has looked at every write before it,
  // and none of them may have been an edge.
  radio.writeModeFile("1\n");
  EXPECT_EQ(queue.next(kDeadlineMs), BTE_STACK_UP);
  EXPECT_EQ(queue.drain(), std::vector<DWORD>{}) << "the first event was a flash of a radio no writer switched on";
}

TEST(SimBackendTest, RefusedDirectoryGivesNoRadio) {
  EXPECT_EQ(plat::bluetooth::testing::simBackendIn("/tmp"), nullptr) << "/tmp is open to everyone";
}

}  // namespace
