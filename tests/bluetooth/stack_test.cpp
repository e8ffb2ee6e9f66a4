// The stack's core on a driven backend: power edges become stack events in every registered queue, in
// order; requests, stops and mode calls refuse what they must.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "Deadline.h"
#include "DrivenBackend.h"
#include "EventQueue.h"
#include "NamedCase.h"
#include "bluetooth/Testing.h"
#include "platform/bluetooth.h"
#include "platform/msgqueue.h"

namespace {

using radiolet::test::EventQueue;
using radiolet::test::useDrivenBackend;

class StackTest : public ::testing::Test {
 protected:
  void TearDown() override { plat::bluetooth::testing::useBackend(nullptr); }
};

struct EdgeCase : radiolet::test::NamedCase {
  bool initialOn;
  std::vector<bool> reports;
  std::vector<DWORD> events;
};

class StackEdgeTest : public StackTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(StackEdgeTest, EachUpOrDownEdgeIsOneEvent) {
  const EdgeCase& c = GetParam();
  auto backend = useDrivenBackend(c.initialOn);
  EventQueue queue;
  for (bool on : c.reports) {
    backend->report(on);
  }
  EXPECT_EQ(queue.drain(), c.events);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, StackEdgeTest,
    ::testing::Values(
        EdgeCase{"StateAtStartIsNoEvent", true, {}, {}}, EdgeCase{"ComingUp", false, {true}, {BTE_STACK_UP}},
        EdgeCase{"GoingDown", true, {false}, {BTE_STACK_DOWN}}, EdgeCase{"RepeatsAreNoEvents", true, {true, true}, {}},
        EdgeCase{"RepeatedDownIsOneEvent", true, {false, false, false}, {BTE_STACK_DOWN}},
        EdgeCase{"Alternation", false, {true, true, false, false, true}, {BTE_STACK_UP, BTE_STACK_DOWN, BTE_STACK_UP}}),
    radiolet::test::caseName);

TEST_F(StackTest, EveryRegisteredQueueGetsEveryEventInOrder) {
  auto backend = useDrivenBackend(false);
  EventQueue first;
  EventQueue second;
  backend->report(true);
  EventQueue late;  // registered after the first event: sees only what follows
  backend->report(false);
  EventQueue stopped;
  ASSERT_TRUE(stopped.stop());
  backend->report(true);

  const std::vector<DWORD> all = {BTE_STACK_UP, BTE_STACK_DOWN, BTE_STACK_UP};
  EXPECT_EQ(first.drain(), all);
  EXPECT_EQ(second.drain(), all);
  EXPECT_EQ(late.drain(), (std::vector<DWORD>{BTE_STACK_DOWN, BTE_STACK_UP}));
  EXPECT_TRUE(stopped.drain().empty());
}

TEST_F(StackTest, FullQueueLosesTheEventForItselfOnlyAndNeverBlocksTheReporter) {
  auto backend = useDrivenBackend(false);
  EventQueue tiny(1);
  EventQueue roomy;
  // On another thread with a deadline: a write that waited for the full queue would never return.
  auto reporting = std::async(std::launch::async, [&] {
    backend->report(true);
    backend->report(false);
    backend->report(true);
  });
  const bool returned = reporting.wait_for(radiolet::test::kDeadline) == std::future_status::ready;
  // Failing, make room so that the blocked reporter (and the future's destructor) can end.
  while (reporting.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    tiny.next(1000);
  }
  ASSERT_TRUE(returned) << "the stack blocked on a full queue";
  EXPECT_EQ(tiny.drain(), std::vector<DWORD>{BTE_STACK_UP});
  EXPECT_EQ(roomy.drain(), (std::vector<DWORD>{BTE_STACK_UP, BTE_STACK_DOWN, BTE_STACK_UP}));
  // Room again: the next event reaches it.
  backend->report(false);
  EXPECT_EQ(tiny.drain(), std::vector<DWORD>{BTE_STACK_DOWN});
}

TEST_F(StackTest, QueueClosedWithoutStoppingLosesEventsWithoutHarmingOthers) {
  auto backend = useDrivenBackend(false);
  auto closed = std::make_unique<EventQueue>(0, false);
  HANDLE notification = RequestBluetoothNotifications(BTE_CLASS_STACK, closed->queue());
  ASSERT_NE(notification, nullptr);
  closed.reset();  // the program's read end is gone; the stack still holds its registration
  EventQueue open;
  backend->report(true);
  EXPECT_EQ(open.drain(), std::vector<DWORD>{BTE_STACK_UP});
  EXPECT_TRUE(StopBluetoothNotifications(notification));
}

TEST_F(StackTest, ConcurrentReportsGiveEveryQueueTheSameStrictlyAlternatingEvents) {
  auto backend = useDrivenBackend(false);
  std::vector<std::unique_ptr<EventQueue>> queues;
  for (int i = 0; i < 3; ++i) {
    queues.push_back(std::make_unique<EventQueue>());
  }
  std::vector<std::thread> reporters;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    reporters.emplace_back([&, seed] {
      std::mt19937 random(seed);
      for (int i = 0; i < 2000; ++i) {
        backend->report((random() & 1) != 0);
      }
    });
  }
  for (std::thread& t : reporters) {
    t.join();
  }
  const std::vector<DWORD> reference = queues[0]->drain();
  ASSERT_FALSE(reference.empty());
  DWORD expected = BTE_STACK_UP;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    ASSERT_EQ(reference[i], expected) << "event " << i << " repeats the state before it";
    expected = expected == BTE_STACK_UP ? BTE_STACK_DOWN : BTE_STACK_UP;
  }
  for (std::size_t q = 1; q < queues.size(); ++q) {
    EXPECT_EQ(queues[q]->drain(), reference) << "queue " << q;
  }
}

struct RefusedRequest : radiolet::test::NamedCase {
  DWORD eventClass;
  // Makes the handle to pass; may return null.
  HANDLE (*make)(HANDLE readEnd);
  DWORD error;
};

class StackRequestTest : public StackTest, public ::testing::WithParamInterface<RefusedRequest> {};

TEST_P(StackRequestTest, RefusedRequestIsNullWithError) {
  const RefusedRequest& c = GetParam();
  useDrivenBackend(false);
  EventQueue readEnd(0, false);
  HANDLE handle = c.make(readEnd.queue());
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(RequestBluetoothNotifications(c.eventClass, handle), nullptr);
  EXPECT_EQ(GetLastError(), c.error);
  EXPECT_EQ(plat::bluetooth::testing::registeredQueueCount(), 0u);
  if (handle != nullptr && handle != readEnd.queue()) {
    CloseHandle(handle);
  }
}

HANDLE sameQueue(HANDLE readEnd) { return readEnd; }
HANDLE noHandle(HANDLE) { return nullptr; }
HANDLE writeEndOf(HANDLE readEnd) {
  MSGQUEUEOPTIONS options{};
  options.dwSize = sizeof(options);
  options.bReadAccess = FALSE;
  return OpenMsgQueue(nullptr, readEnd, &options);
}
HANDLE anEvent(HANDLE) { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }
HANDLE aClosedQueue(HANDLE readEnd) {
  MSGQUEUEOPTIONS options{};
  options.dwSize = sizeof(options);
  options.bReadAccess = TRUE;
  HANDLE other = OpenMsgQueue(nullptr, readEnd, &options);
  CloseMsgQueue(other);
  return other;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, StackRequestTest,
    ::testing::Values(RefusedRequest{"OtherClass", 7, &sameQueue, ERROR_INVALID_PARAMETER},
                      RefusedRequest{"ClassZero", 0, &sameQueue, ERROR_INVALID_PARAMETER},
                      RefusedRequest{"NullQueue", BTE_CLASS_STACK, &noHandle, ERROR_INVALID_HANDLE},
                      RefusedRequest{"WriteEnd", BTE_CLASS_STACK, &writeEndOf, ERROR_INVALID_HANDLE},
                      RefusedRequest{"NotAQueue", BTE_CLASS_STACK, &anEvent, ERROR_INVALID_HANDLE},
                      RefusedRequest{"ClosedQueue", BTE_CLASS_STACK, &aClosedQueue, ERROR_INVALID_HANDLE}),
    radiolet::test::caseName);

TEST_F(StackTest, StopRefusesNullUnknownAndSpentHandles) {
  useDrivenBackend(false);
  EventQueue queue;
  HANDLE notification = queue.notification();
  ASSERT_NE(notification, nullptr);

  struct Case {
    const char* name;
    HANDLE handle;
  };
  const Case cases[] = {{"null", nullptr},
                        {"made up", reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x1234))},
                        {"the queue itself", queue.queue()}};
  for (const Case& c : cases) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(StopBluetoothNotifications(c.handle), FALSE) << c.name;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << c.name;
  }
  EXPECT_EQ(plat::bluetooth::testing::registeredQueueCount(), 1u) << "a refused stop dropped a registration";

  EXPECT_TRUE(queue.stop());
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(StopBluetoothNotifications(notification), FALSE) << "stopped twice";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(StackTest, NotificationHandlesAreNeverReused) {
  useDrivenBackend(false);
  EventQueue a(0, false);
  HANDLE first = RequestBluetoothNotifications(BTE_CLASS_STACK, a.queue());
  ASSERT_TRUE(StopBluetoothNotifications(first));
  HANDLE second = RequestBluetoothNotifications(BTE_CLASS_STACK, a.queue());
  EXPECT_NE(first, second);
  EXPECT_FALSE(StopBluetoothNotifications(first)) << "a spent handle stopped the new registration";
  EXPECT_TRUE(StopBluetoothNotifications(second));
}

TEST_F(StackTest, ModeCallsValidateAndPassTheBackendsAnswer) {
  auto backend = useDrivenBackend(true, BTH_CONNECTABLE);
  DWORD mode = 99;
  EXPECT_EQ(BthGetMode(&mode), 0);
  EXPECT_EQ(mode, BTH_CONNECTABLE);
  EXPECT_EQ(BthGetMode(nullptr), static_cast<int>(ERROR_INVALID_PARAMETER));

  EXPECT_EQ(BthSetMode(3), static_cast<int>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(BthSetMode(0xFFFFFFFFu), static_cast<int>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(BthSetMode(BTH_DISCOVERABLE), 0);
  {
    std::lock_guard<std::mutex> lock(backend->mutex);
    EXPECT_EQ(backend->setCalls, std::vector<DWORD>{BTH_DISCOVERABLE}) << "an invalid mode reached the backend";
    backend->getResult = static_cast<int>(ERROR_DEVICE_NOT_CONNECTED);
    backend->setResult = static_cast<int>(ERROR_TIMEOUT);
  }
  EXPECT_EQ(BthGetMode(&mode), static_cast<int>(ERROR_DEVICE_NOT_CONNECTED));
  EXPECT_EQ(BthSetMode(BTH_POWER_OFF), static_cast<int>(ERROR_TIMEOUT));
}

TEST_F(StackTest, WithoutRadioEveryCallFailsCleanly) {
  plat::bluetooth::testing::useBackend(nullptr);
  DWORD mode = 0;
  // Its own code, apart from a radio service that is not running: there is no radio at all, and the
  // choice of backend has already said why.
  EXPECT_EQ(BthGetMode(&mode), static_cast<int>(ERROR_DEV_NOT_EXIST));
  EXPECT_EQ(BthSetMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_DEV_NOT_EXIST));
  EventQueue queue(0, false);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(RequestBluetoothNotifications(BTE_CLASS_STACK, queue.queue()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_DEV_NOT_EXIST);
}

TEST_F(StackTest, ReplacingTheStackStopsTheOldBackend) {
  auto old = useDrivenBackend(false);
  useDrivenBackend(true);
  std::lock_guard<std::mutex> lock(old->mutex);
  EXPECT_TRUE(old->destroyed);
}

struct MissedEdgeCase : radiolet::test::NamedCase {
  bool initialOn;
  // The mode the backend answers; nullopt: nobody reads it before the queue is registered.
  std::optional<DWORD> modeRead;
  std::vector<bool> reportsBefore;  // after the read, before the registration
  std::vector<bool> reportsAfter;
  std::vector<DWORD> events;  // in the new queue
};
class StackMissedEdgeTest : public StackTest, public ::testing::WithParamInterface<MissedEdgeCase> {};

// A reader shows the mode it read, then registers a queue and follows its events: whatever the radio
// did in between, it ends on the radio's state, and it is told nothing that did not happen.
TEST_P(StackMissedEdgeTest, AChangeSinceTheLastReadStartsTheNewQueue) {
  const MissedEdgeCase& c = GetParam();
  auto backend = useDrivenBackend(c.initialOn, c.modeRead.value_or(BTH_CONNECTABLE));
  if (c.modeRead) {
    DWORD mode = 99;
    ASSERT_EQ(BthGetMode(&mode), 0);
    ASSERT_EQ(mode, *c.modeRead);
  }
  for (bool on : c.reportsBefore) {
    backend->report(on);
  }
  EventQueue queue;
  for (bool on : c.reportsAfter) {
    backend->report(on);
  }
  EXPECT_EQ(queue.drain(), c.events);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, StackMissedEdgeTest,
    ::testing::Values(
        MissedEdgeCase{"NothingChanged", true, BTH_DISCOVERABLE, {}, {true}, {}},
        MissedEdgeCase{"WentDown", true, BTH_DISCOVERABLE, {false}, {false}, {BTE_STACK_DOWN}},
        MissedEdgeCase{"CameUp", false, BTH_POWER_OFF, {true}, {}, {BTE_STACK_UP}},
        MissedEdgeCase{"CameUpThenTheNextEdge", false, BTH_POWER_OFF, {true}, {false}, {BTE_STACK_UP, BTE_STACK_DOWN}},
        MissedEdgeCase{"DownAndUpAgainEndsAsRead", true, BTH_CONNECTABLE, {false, true}, {}, {}},
        MissedEdgeCase{"ConnectableToDiscoverableIsNoEdge", true, BTH_CONNECTABLE, {true}, {}, {}},
        // The read saw the change before the backend reported it: the report is the one event.
        MissedEdgeCase{"ReadAheadOfItsReport", true, BTH_POWER_OFF, {}, {false}, {BTE_STACK_DOWN}},
        MissedEdgeCase{"NoReadIsNothingToCompare", true, std::nullopt, {false}, {}, {}}),
    radiolet::test::caseName);

TEST_F(StackTest, AFailedReadIsNoRead) {
  auto backend = useDrivenBackend(true, BTH_DISCOVERABLE);
  DWORD mode = 0;
  ASSERT_EQ(BthGetMode(&mode), 0);
  backend->report(false);
  {
    std::lock_guard<std::mutex> lock(backend->mutex);
    backend->getResult = static_cast<int>(ERROR_GEN_FAILURE);
  }
  ASSERT_NE(BthGetMode(&mode), 0);
  // The last read that succeeded said on: the edge down since then is still the news.
  EventQueue queue;
  EXPECT_EQ(queue.drain(), std::vector<DWORD>{BTE_STACK_DOWN});
}

}  // namespace
