// The stack's core on a driven backend: power edges become stack events in every registered queue, in
// order; requests, stops and mode calls refuse what they must.
#include "bluetooth/Stack.h"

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
#include "bluetooth/testing/Testing.h"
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

struct FailedReadCase : radiolet::test::NamedCase {
  bool initialOn;
  // A read that succeeds first (its mode), or none.
  std::optional<DWORD> goodRead;
  std::vector<bool> reportsBeforeFailure;
  std::vector<bool> reportsAfterFailure;  // before the registration
  std::vector<DWORD> events;              // in the new queue
};
class StackFailedReadTest : public StackTest, public ::testing::WithParamInterface<FailedReadCase> {};

// A reader that cannot read shows the radio off; the queue it then registers starts with the up edge when
// the radio is up by then, and only then.
TEST_P(StackFailedReadTest, AFailedReadShowsOffAndTheRegistrationGetsTheUpEdge) {
  const FailedReadCase& c = GetParam();
  auto backend = useDrivenBackend(c.initialOn, c.goodRead.value_or(BTH_POWER_OFF));
  DWORD mode = 0;
  if (c.goodRead) {
    ASSERT_EQ(BthGetMode(&mode), 0);
  }
  for (bool on : c.reportsBeforeFailure) {
    backend->report(on);
  }
  {
    std::lock_guard<std::mutex> lock(backend->mutex);
    backend->getResult = static_cast<int>(ERROR_NOT_READY);
  }
  ASSERT_NE(BthGetMode(&mode), 0);
  for (bool on : c.reportsAfterFailure) {
    backend->report(on);
  }
  EventQueue queue;
  EXPECT_EQ(queue.drain(), c.events);
  // Given once: a later registration with no change since is told nothing again.
  EventQueue later;
  EXPECT_TRUE(later.drain().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Reads, StackFailedReadTest,
    ::testing::Values(FailedReadCase{"CameUpAfterIt", false, std::nullopt, {}, {true}, {BTE_STACK_UP}},
                      FailedReadCase{"UpAllAlong", true, std::nullopt, {}, {}, {BTE_STACK_UP}},
                      FailedReadCase{"OffAllAlong", false, std::nullopt, {}, {}, {}},
                      FailedReadCase{"UpAndDownAgain", false, std::nullopt, {}, {true, false}, {}},
                      // The failed read is the latest: it showed off, which the radio is.
                      FailedReadCase{"WentDownBeforeItAfterAGoodRead", true, BTH_DISCOVERABLE, {false}, {}, {}},
                      FailedReadCase{"UpAgainAfterIt", true, BTH_DISCOVERABLE, {false}, {true}, {BTE_STACK_UP}}),
    radiolet::test::caseName);

struct LaterRegistrationCase : radiolet::test::NamedCase {
  // After a read of an on radio and a first registration: the reports while it is registered, then after
  // it stopped, before the next registration.
  std::vector<bool> whileRegistered;
  std::vector<bool> afterStop;
  std::vector<DWORD> firstEvents;
  std::vector<DWORD> laterEvents;
};
class StackLaterRegistrationTest : public StackTest, public ::testing::WithParamInterface<LaterRegistrationCase> {};

// An edge is given to a later registration only when no queue was registered when it happened: one that
// reached a queue is not news to the next reader.
TEST_P(StackLaterRegistrationTest, IsGivenOnlyTheEdgesNoQueueGot) {
  const LaterRegistrationCase& c = GetParam();
  auto backend = useDrivenBackend(true, BTH_DISCOVERABLE);
  DWORD mode = 0;
  ASSERT_EQ(BthGetMode(&mode), 0);
  std::vector<DWORD> first;
  {
    EventQueue queue;
    for (bool on : c.whileRegistered) {
      backend->report(on);
    }
    first = queue.drain();
  }
  for (bool on : c.afterStop) {
    backend->report(on);
  }
  EventQueue later;
  EXPECT_EQ(first, c.firstEvents);
  EXPECT_EQ(later.drain(), c.laterEvents);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, StackLaterRegistrationTest,
    ::testing::Values(
        LaterRegistrationCase{"OneChangeThenNone", {false}, {}, {BTE_STACK_DOWN}, {}},
        LaterRegistrationCase{"NoChangeWhileRegistered", {}, {false}, {}, {BTE_STACK_DOWN}},
        LaterRegistrationCase{"ChangedBackWhileNoneWasRegistered", {false}, {true}, {BTE_STACK_DOWN}, {BTE_STACK_UP}},
        LaterRegistrationCase{"ChangedTwiceWhileNoneWasRegistered", {false}, {true, false}, {BTE_STACK_DOWN}, {}}),
    radiolet::test::caseName);

}  // namespace

namespace {

using plat::bluetooth::Stack;
using radiolet::test::DrivenBackend;

// A queue read end for stack events, registered with the given stack (not the process's).
struct OwnQueue {
  explicit OwnQueue(Stack& stack) : stack(stack) {
    MSGQUEUEOPTIONS options{sizeof(MSGQUEUEOPTIONS), MSGQUEUE_NOPRECOMMIT, 0, sizeof(BTEVENT), TRUE};
    queue = CreateMsgQueue(nullptr, &options);
    notification = stack.requestNotifications(BTE_CLASS_STACK, queue);
  }
  ~OwnQueue() {
    stack.stopNotifications(notification);
    CloseMsgQueue(queue);
  }
  // The next event's id within the deadline, or 0.
  DWORD next() {
    BTEVENT event{};
    DWORD bytes = 0;
    DWORD flags = 0;
    const DWORD ms = static_cast<DWORD>(std::chrono::milliseconds(radiolet::test::kDeadline).count());
    return ReadMsgQueue(queue, &event, sizeof(event), &bytes, ms, &flags) ? event.dwEventId : 0;
  }
  bool empty() {
    BTEVENT event{};
    DWORD bytes = 0;
    DWORD flags = 0;
    return !ReadMsgQueue(queue, &event, sizeof(event), &bytes, 0, &flags);
  }
  Stack& stack;
  HANDLE queue = nullptr;
  HANDLE notification = nullptr;
};

std::unique_ptr<DrivenBackend> drivenBackend(bool on, DWORD mode, std::shared_ptr<DrivenBackend::State>* state) {
  auto shared = std::make_shared<DrivenBackend::State>();
  shared->initialOn = on;
  shared->mode = mode;
  if (state != nullptr) {
    *state = shared;
  }
  return std::make_unique<DrivenBackend>(shared);
}

Stack::Pending pendingFor(std::chrono::milliseconds creation, bool windowProgram) {
  return Stack::Pending{Stack::Clock::now() + creation, windowProgram};
}

// A window program never waits for a backend that is still being made: its read finds no radio (its
// dialog shows off), its queue is taken all the same, and the radio's state reaches it once the backend
// is there.
TEST(PendingStackTest, AWindowProgramsReadGivesUpAndItsQueueGetsTheStateOnceTheBackendIsThere) {
  for (const bool on : {true, false}) {
    Stack stack(pendingFor(std::chrono::hours(1), true));
    DWORD mode = 7;
    EXPECT_EQ(stack.getMode(mode), static_cast<int>(ERROR_DEV_NOT_EXIST));
    OwnQueue queue(stack);
    ASSERT_NE(queue.notification, nullptr) << "a backend still being made refused the registration";
    stack.attach(drivenBackend(on, on ? BTH_DISCOVERABLE : BTH_POWER_OFF, nullptr), {});
    if (on) {
      EXPECT_EQ(queue.next(), BTE_STACK_UP);
    }
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(stack.getMode(mode), 0);
    EXPECT_EQ(mode, on ? BTH_DISCOVERABLE : BTH_POWER_OFF);
  }
}

// Registered after the backend came, the queue starts with the up edge the read that gave up missed.
TEST(PendingStackTest, AQueueRegisteredAfterTheBackendCameStartsWithTheStateTheReadMissed) {
  Stack stack(pendingFor(std::chrono::hours(1), true));
  DWORD mode = 0;
  EXPECT_EQ(stack.getMode(mode), static_cast<int>(ERROR_DEV_NOT_EXIST));
  stack.attach(drivenBackend(true, BTH_DISCOVERABLE, nullptr), {});
  OwnQueue queue(stack);
  EXPECT_EQ(queue.next(), BTE_STACK_UP);
  EXPECT_TRUE(queue.empty());
}

// A window's press while the backend is still being made is not lost: it is answered as a switch that
// goes on, and the last mode asked is set once the backend is there (a user may press the moment the
// window shows, before BlueZ has answered).
TEST(PendingStackTest, AWindowProgramsPressesWhileTheBackendIsMadeEndInTheLastModeAsked) {
  Stack stack(pendingFor(std::chrono::hours(1), true));
  EXPECT_EQ(stack.setMode(BTH_POWER_OFF), static_cast<int>(ERROR_IO_PENDING));
  EXPECT_EQ(stack.setMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_IO_PENDING));
  std::shared_ptr<DrivenBackend::State> state;
  stack.attach(drivenBackend(false, BTH_POWER_OFF, &state), {});
  std::lock_guard<std::mutex> lock(state->mutex);
  EXPECT_EQ(state->setCalls, std::vector<DWORD>{BTH_DISCOVERABLE});
}

// A program without windows (radiolet-radio) waits for the backend being made, and reads it.
TEST(PendingStackTest, AProgramWithoutWindowsWaitsForTheBackend) {
  Stack stack(pendingFor(std::chrono::hours(1), false));
  auto reading = std::async(std::launch::async, [&] {
    DWORD mode = 7;
    const int result = stack.getMode(mode);
    return std::make_pair(result, mode);
  });
  stack.attach(drivenBackend(true, BTH_CONNECTABLE, nullptr), {});
  ASSERT_EQ(reading.wait_for(radiolet::test::kDeadline), std::future_status::ready);
  EXPECT_EQ(reading.get(), std::make_pair(0, BTH_CONNECTABLE));
}

// A backend not made within the creation's budget is no radio, for every call; a radio chosen as none is
// the same.
TEST(PendingStackTest, NoBackendInTheBudgetOrNoneAtAllIsNoRadio) {
  for (const bool attachNone : {false, true}) {
    Stack stack(pendingFor(attachNone ? std::chrono::hours(1) : std::chrono::milliseconds(0), false));
    if (attachNone) {
      stack.attach(nullptr, {});
    }
    DWORD mode = 0;
    EXPECT_EQ(stack.getMode(mode), static_cast<int>(ERROR_DEV_NOT_EXIST));
    EXPECT_EQ(stack.setMode(BTH_POWER_OFF), static_cast<int>(ERROR_DEV_NOT_EXIST));
    if (attachNone) {
      OwnQueue queue(stack);
      EXPECT_EQ(queue.notification, nullptr);
      EXPECT_EQ(GetLastError(), ERROR_DEV_NOT_EXIST);
    }
  }
}

// A backend that comes once the stack has been shut down (the process is leaving) is stopped at once.
TEST(PendingStackTest, ABackendAttachedAfterShutdownIsStoppedAtOnce) {
  Stack stack(pendingFor(std::chrono::hours(1), false));
  stack.shutdown();
  std::shared_ptr<DrivenBackend::State> state;
  stack.attach(drivenBackend(true, BTH_DISCOVERABLE, &state), {});
  std::lock_guard<std::mutex> lock(state->mutex);
  EXPECT_TRUE(state->destroyed);
}

}  // namespace
