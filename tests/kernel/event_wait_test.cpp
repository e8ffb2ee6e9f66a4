// Events and the waits on them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "KernelTestSupport.h"
#include "platform/kernel.h"

using namespace kerneltest;

namespace {

// Two polls in a row tell the modes apart: a manual-reset event answers both alike, while an
// auto-reset event that starts set satisfies the first and times out on the second.
TEST(Event, InitialStateAndResetModeDecideWhatWaitsSee) {
  struct Case {
    bool manual;
    bool initiallySet;
    DWORD first;
    DWORD second;
  };
  const Case cases[] = {
      {true, true, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {true, false, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {false, true, WAIT_OBJECT_0, WAIT_TIMEOUT},  // the first wait takes the set state
      {false, false, WAIT_TIMEOUT, WAIT_TIMEOUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "manual " << c.manual << " set " << c.initiallySet);
    Owned event(makeEvent(c.manual, c.initiallySet));
    ASSERT_NE(event.get(), nullptr);
    // A time limit of 0 only polls, so the test never blocks.
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), c.first);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), c.second);
  }
}

TEST(Event, ManualResetStaysSetForEveryWaitUntilReset) {
  Owned event(makeEvent(true, false));
  ASSERT_TRUE(EventModify(event.get(), EVENT_SET));
  ASSERT_TRUE(EventModify(event.get(), EVENT_SET));  // setting twice is still one set state
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
  }
  ASSERT_TRUE(EventModify(event.get(), EVENT_RESET));
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
  // SetEvent and ResetEvent must have the same effect as EventModify with the matching code.
  ASSERT_TRUE(SetEvent(event.get()));
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
  ASSERT_TRUE(ResetEvent(event.get()));
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
}

// Sets are not counted: the second SetEvent finds the event already set and adds nothing, so only
// one wait succeeds.
TEST(Event, AutoResetSetTwiceReleasesOneWait) {
  Owned event(makeEvent(false, false));
  SetEvent(event.get());
  SetEvent(event.get());
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
}

TEST(Event, ModifyRefusesBadHandlesAndCodes) {
  Owned event(makeEvent(true, false));
  // A valid, open handle of another kind, so that the refusal comes from the object's type and not
  // from a dead handle.
  Owned thread(CreateThread(
      nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, nullptr));
  struct Case {
    const char* what;
    HANDLE handle;
    DWORD function;
    DWORD error;
  };
  const Case cases[] = {
      {"null", nullptr, EVENT_SET, ERROR_INVALID_HANDLE},
      {"not an event", thread.get(), EVENT_SET, ERROR_INVALID_HANDLE},
      {"pulse", event.get(), EVENT_PULSE, ERROR_NOT_SUPPORTED},
      {"unknown code", event.get(), 7, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared first, so that a code left by an earlier case cannot pass for this one's.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(EventModify(c.handle, c.function));
    EXPECT_EQ(GetLastError(), c.error);
  }
  // None of the refused calls, the pulse included, may have set the event.
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
}

// The second create opens the same object and says so through the last error alone, as it still
// returns a handle. A set through one handle is then seen through the other, while the event with
// a different name stays unset.
TEST(Event, NamedEventsAreSharedWhileOneIsOpen) {
  Owned first(CreateEventW(nullptr, TRUE, FALSE, u"radiolet-test-shared"));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  Owned second(CreateEventW(nullptr, TRUE, FALSE, u"radiolet-test-shared"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  Owned other(CreateEventW(nullptr, TRUE, FALSE, u"radiolet-test-other"));
  SetEvent(first.get());
  EXPECT_EQ(WaitForSingleObject(second.get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(other.get(), 0), WAIT_TIMEOUT);
}

TEST(Event, AutoResetReleasesExactlyOneOfManyWaitersPerSet) {
  constexpr int kWaiters = 4;
  Owned event(makeEvent(false, false));
  // Auto-reset, so each wake-up that a waiter reports is consumed by one wait in the loop below.
  Owned released(makeEvent(false, false));
  std::atomic<int> woken{0};
  // Made before the waiters so that their blocking is not missed. Locals are destroyed in reverse
  // order, so the waiters are joined before the hook is removed.
  ParkedThreads parked;
  std::vector<std::unique_ptr<Worker>> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.push_back(std::make_unique<Worker>([&] {
      if (WaitForSingleObject(event.get(), kDeadlineMs) == WAIT_OBJECT_0) {
        ++woken;
        SetEvent(released.get());
      }
    }));
  }
  // Setting before all four are blocked would let a late waiter take the event by polling, and the
  // test would no longer be about waking one of many.
  for (auto& w : waiters) {
    ASSERT_TRUE(parked.waitUntilParked(w->id()));
  }
  for (int round = 1; round <= kWaiters; ++round) {
    SetEvent(event.get());
    ASSERT_EQ(WaitForSingleObject(released.get(), kDeadlineMs), WAIT_OBJECT_0);
    // A second waiter taking the same set would show up well within this window.
    EXPECT_EQ(WaitForSingleObject(released.get(), 100), WAIT_TIMEOUT) << "round " << round;
    EXPECT_EQ(woken.load(), round);
  }
}

// The index returned is the lowest one signalled, whatever else is set. With events 1 and 2 set,
// the answer is WAIT_OBJECT_0 + 1.
TEST(Wait, ReportsTheLowestSignalledIndex) {
  struct Case {
    std::vector<int> set;
    DWORD expected;
  };
  const Case cases[] = {
      {{0, 1, 2}, WAIT_OBJECT_0}, {{1, 2}, WAIT_OBJECT_0 + 1}, {{2}, WAIT_OBJECT_0 + 2},
      {{0, 2}, WAIT_OBJECT_0},    {{}, WAIT_TIMEOUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "expected " << c.expected);
    // The middle event is auto-reset and the outer two are manual-reset, so the rule is checked
    // across both kinds.
    Owned events[3] = {Owned(makeEvent(true, false)), Owned(makeEvent(false, false)), Owned(makeEvent(true, false))};
    for (int i : c.set) {
      SetEvent(events[i].get());
    }
    const HANDLE list[3] = {events[0].get(), events[1].get(), events[2].get()};
    EXPECT_EQ(WaitForMultipleObjects(3, list, FALSE, 0), c.expected);
  }
}

// Both events start set. The first wait reports index 0 and takes only that event, so the second
// wait still finds index 1, and the third finds neither.
TEST(Wait, TakesOnlyTheAutoResetEventItReports) {
  Owned first(makeEvent(false, true));
  Owned second(makeEvent(false, true));
  const HANDLE list[2] = {first.get(), second.get()};
  EXPECT_EQ(WaitForMultipleObjects(2, list, FALSE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(2, list, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, list, FALSE, 0), WAIT_TIMEOUT);
}

TEST(Wait, RefusesBadListsAtOnceEvenWithoutTimeLimit) {
  Owned set(makeEvent(true, true));
  HANDLE closed = makeEvent(true, true);
  CloseHandle(closed);
  const HANDLE module = GetModuleHandleW(nullptr);
  // Every entry is a valid, set event, so the count, one above the limit, is the only thing to
  // refuse.
  std::vector<HANDLE> tooMany(MAXIMUM_WAIT_OBJECTS + 1, set.get());
  struct Case {
    const char* what;
    std::vector<HANDLE> list;
    BOOL waitAll;
    DWORD error;
  };
  const std::vector<Case> cases = {
      {"null entry", {set.get(), nullptr}, FALSE, ERROR_INVALID_HANDLE},
      {"closed entry", {set.get(), closed}, FALSE, ERROR_INVALID_HANDLE},
      {"module is not waitable", {module}, FALSE, ERROR_INVALID_HANDLE},
      {"wait all", {set.get()}, TRUE, ERROR_INVALID_PARAMETER},
      {"empty", {}, FALSE, ERROR_INVALID_PARAMETER},
      {"too many", tooMany, FALSE, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DWORD result = 0;
    DWORD error = 0;
    // Runs on its own thread because the wait is INFINITE: a bad list that was wrongly accepted
    // could block for good, and the deadline in finished turns that into a failure.
    Worker waiter([&] {
      SetLastError(ERROR_SUCCESS);
      result = WaitForMultipleObjects(static_cast<DWORD>(c.list.size()), c.list.data(), c.waitAll, INFINITE);
      // Read on the worker, since the last error is kept per thread.
      error = GetLastError();
    });
    ASSERT_TRUE(waiter.finished());
    EXPECT_EQ(result, WAIT_FAILED);
    EXPECT_EQ(error, c.error);
  }
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Only the lower bound is checked. A loaded machine may wake the thread late, so an upper bound
// would make the test unreliable.
TEST(Wait, FiniteTimeOutEndsTheWaitNoEarlierThanAsked) {
  Owned event(makeEvent(true, false));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(event.get(), 60), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
}

TEST(Wait, WithoutTimeLimitEndsWhenAnotherThreadSets) {
  Owned event(makeEvent(false, false));
  ParkedThreads parked;
  DWORD result = 0;
  Worker waiter([&] { result = WaitForSingleObject(event.get(), INFINITE); });
  ASSERT_TRUE(parked.waitUntilParked(waiter.id()));
  // Polls without waiting: the thread must still be in its wait, as nobody has set the event yet.
  EXPECT_FALSE(waiter.finished(0));
  SetEvent(event.get());
  ASSERT_TRUE(waiter.finished());
  EXPECT_EQ(result, WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);  // the waiter took it
}

// The waiter must keep what it needs of the closed event for the length of its wait. The other
// event keeps its place in the list too, so the answer is index 1.
TEST(Wait, ClosingAHandleUnderAWaiterLeavesTheWaitWorking) {
  HANDLE closedUnderIt = makeEvent(true, false);
  Owned other(makeEvent(true, false));
  ParkedThreads parked;
  DWORD result = 0;
  Worker waiter([&] {
    // Copies the handle values before the wait starts; the main thread closes the first only after
    // the waiter has parked.
    const HANDLE list[2] = {closedUnderIt, other.get()};
    result = WaitForMultipleObjects(2, list, FALSE, kDeadlineMs);
  });
  ASSERT_TRUE(parked.waitUntilParked(waiter.id()));
  ASSERT_TRUE(CloseHandle(closedUnderIt));
  SetEvent(other.get());
  ASSERT_TRUE(waiter.finished());
  EXPECT_EQ(result, WAIT_OBJECT_0 + 1);
}

// The voluntary context switches of one thread of this process, from /proc.
long voluntarySwitches(pid_t tid) {
  // Reads the thread's own status file, as each thread has its own switch counters. Gives -1 when
  // the file cannot be opened, for instance because the thread has ended, or when the line is
  // absent.
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
      // stol skips the blanks between the colon and the number.
      return std::stol(line.substr(line.find(':') + 1));
    }
  }
  return -1;
}

TEST(Wait, ABlockedWaiterIsNeverWokenUntilSignalled) {
  // A wait that polled on a timer would wake up and go back to sleep many times in this window.
  Owned event(makeEvent(true, false));
  // Never set, so waiting on it serves as a 300 ms pause for the main thread.
  Owned nothing(makeEvent(true, false));
  std::atomic<pid_t> tid{0};
  ParkedThreads parked;
  DWORD result = 0;
  Worker waiter([&] {
    // The Linux thread id, which names the directory under /proc; it is stored before the wait, so
    // it is valid once the waiter has parked.
    tid = gettid();
    result = WaitForSingleObject(event.get(), INFINITE);
  });
  ASSERT_TRUE(parked.waitUntilParked(waiter.id()));
  // Counted from the hook, just before the waiter enters the kernel: going to sleep there is the one
  // voluntary switch a blocking wait makes in this quiet window, whether it has happened yet or not.
  const long before = voluntarySwitches(tid);
  ASSERT_GE(before, 0);
  WaitForSingleObject(nothing.get(), 300);
  EXPECT_LE(voluntarySwitches(tid) - before, 1);
  SetEvent(event.get());
  ASSERT_TRUE(waiter.finished());
  EXPECT_EQ(result, WAIT_OBJECT_0);
}

}  // namespace
