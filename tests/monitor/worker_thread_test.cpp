// CWorkerThread and its thread start: real threads, gated by kernel events.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "Deadline.h"
#include "WorkerThread.h"
#include "kernel/testing/Testing.h"
#include "platform/kernel.h"

namespace {

// A wait that ought to end ends long before this; reaching it fails the test.
using radiolet::test::kDeadlineMs;

HANDLE manualEvent() { return CreateEventW(NULL, TRUE, FALSE, NULL); }

// Runs a call that must not block; aborts the binary (failing the test) when it does not return in time,
// instead of hanging.
void mustReturnPromptly(const char* what, const std::function<void()>& call) {
  HandlePtr returned(manualEvent(), CloseHandle);
  std::thread runner([&] {
    call();
    SetEvent(returned.get());
  });
  if (WaitForSingleObject(returned.get(), kDeadlineMs) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "%s blocked\n", what);
    std::abort();
  }
  runner.join();
}

// What every copy of a Probe shares with the test.
struct ProbeState {
  HandlePtr gate{manualEvent(), CloseHandle};      // the callable waits on this before it finishes
  HandlePtr started{manualEvent(), CloseHandle};   // set once the callable runs
  HandlePtr finished{manualEvent(), CloseHandle};  // set when the callable returns
  HandlePtr noCopies{manualEvent(), CloseHandle};  // set when the last copy is destroyed
  std::atomic<int> copies{0};
  std::atomic<int> calls{0};
  std::atomic<int> seenValue{0};
  std::atomic<DWORD> ranOn{0};
  std::atomic<DWORD> lastCopyDestroyedOn{0};
};

// A copyable callable that records where it runs, which value its copy holds, and where copies die.
class Probe {
 public:
  Probe(ProbeState& state, int value) : m_state(&state), m_value(value) { ++m_state->copies; }
  Probe(const Probe& other) : m_state(other.m_state), m_value(other.m_value) { ++m_state->copies; }
  Probe& operator=(const Probe&) = default;
  ~Probe() {
    m_state->lastCopyDestroyedOn = GetCurrentThreadId();
    if (--m_state->copies == 0) {
      SetEvent(m_state->noCopies.get());
    }
  }
  void set(int value) { m_value = value; }

  int operator()() const {
    ++m_state->calls;
    m_state->ranOn = GetCurrentThreadId();
    SetEvent(m_state->started.get());
    WaitForSingleObject(m_state->gate.get(), kDeadlineMs);
    m_state->seenValue = m_value;
    SetEvent(m_state->finished.get());
    return 7;  // a result the holder must drop
  }

 private:
  ProbeState* m_state;
  int m_value;
};

bool isSet(const HandlePtr& event, DWORD timeout = kDeadlineMs) {
  return WaitForSingleObject(event.get(), timeout) == WAIT_OBJECT_0;
}

TEST(WorkerThread, ACallableThatReturnsAtOnceEndsEveryLaterWait) {
  ProbeState state;
  SetEvent(state.gate.get());
  CWorkerThread worker(Probe(state, 1));
  ASSERT_TRUE(worker.Wait(kDeadlineMs));
  for (DWORD timeout : {DWORD{0}, DWORD{5}, INFINITE}) {
    EXPECT_TRUE(worker.Wait(timeout)) << timeout;
  }
  EXPECT_EQ(state.calls.load(), 1);
  EXPECT_NE(state.ranOn.load(), GetCurrentThreadId());
}

TEST(WorkerThread, WaitWhileTheCallableRunsReportsNotEnded) {
  ProbeState state;
  CWorkerThread worker(Probe(state, 1));
  ASSERT_TRUE(isSet(state.started));
  EXPECT_FALSE(worker.Wait(0));
  EXPECT_FALSE(worker.Wait(20));
  SetEvent(state.gate.get());
  EXPECT_TRUE(worker.Wait(kDeadlineMs));
}

TEST(WorkerThread, DestroyingItWhileTheThreadRunsOnlyClosesTheHandle) {
  ProbeState state;
  const std::size_t handlesBefore = plat::kernel::testing::openHandleCount();
  auto* worker = new CWorkerThread(Probe(state, 1));
  ASSERT_TRUE(isSet(state.started));
  EXPECT_EQ(plat::kernel::testing::openHandleCount(), handlesBefore + 1);
  mustReturnPromptly("destroying a running worker", [&] { delete worker; });
  EXPECT_EQ(plat::kernel::testing::openHandleCount(), handlesBefore);
  EXPECT_FALSE(isSet(state.finished, 0));

  SetEvent(state.gate.get());
  ASSERT_TRUE(isSet(state.finished));
  // The holder's copy is the last one, and the thread deletes it after the callable.
  ASSERT_TRUE(isSet(state.noCopies));
  EXPECT_EQ(state.lastCopyDestroyedOn.load(), state.ranOn.load());
  EXPECT_EQ(state.calls.load(), 1);
}

TEST(WorkerThread, WhenNoThreadCanBeCreatedNothingRunsAndWaitFailsAtOnce) {
  ProbeState state;
  const std::size_t handlesBefore = plat::kernel::testing::openHandleCount();
  plat::kernel::testing::failNextCreateThread(1);
  {
    Probe probe(state, 1);
    auto worker = std::make_unique<CWorkerThread>(probe);
    EXPECT_EQ(state.copies.load(), 1);  // the holder's copy is already gone; only the test's remains
    EXPECT_EQ(plat::kernel::testing::openHandleCount(), handlesBefore);
    mustReturnPromptly("Wait(INFINITE) without a thread", [&] { EXPECT_FALSE(worker->Wait(INFINITE)); });
    EXPECT_FALSE(worker->Wait(0));
    SetLastError(ERROR_SUCCESS);
    worker.reset();
    // The null handle was still handed to CloseHandle, which refused it.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  EXPECT_EQ(state.calls.load(), 0);
  EXPECT_EQ(state.copies.load(), 0);
}

TEST(WorkerThread, TheThreadRunsItsOwnCopyOfTheCallable) {
  ProbeState state;
  std::unique_ptr<CWorkerThread> worker;
  {
    Probe original(state, 1);
    worker = std::make_unique<CWorkerThread>(original);
    original.set(2);
  }  // and the original is gone before the callable reads its value
  SetEvent(state.gate.get());
  ASSERT_TRUE(worker->Wait(kDeadlineMs));
  EXPECT_EQ(state.seenValue.load(), 1);
}

class Recorder {
 public:
  void Record(int value) {
    m_seen = value;
    m_on = GetCurrentThreadId();
  }
  int m_seen = 0;
  DWORD m_on = 0;
};

TEST(WorkerThread, RunsABoundMemberFunctionHeldInABoostFunction) {
  Recorder recorder;
  boost::function<void()> call = boost::bind(&Recorder::Record, &recorder, 1);
  CWorkerThread worker(call);
  call = boost::bind(&Recorder::Record, &recorder, 2);  // reassigning the caller's function changes nothing
  ASSERT_TRUE(worker.Wait(kDeadlineMs));
  EXPECT_EQ(recorder.m_seen, 1);
  EXPECT_NE(recorder.m_on, GetCurrentThreadId());
}

TEST(StartThread, TheThreadEndsWithExitCodeZeroWhateverTheCallableReturns) {
  ProbeState state;
  HandlePtr thread(StartThread(Probe(state, 1)), CloseHandle);
  ASSERT_NE(thread.get(), nullptr);
  // Opened only now that the caller's temporary is gone, so the holder's copy is the last one.
  SetEvent(state.gate.get());
  ASSERT_EQ(WaitForSingleObject(thread.get(), kDeadlineMs), WAIT_OBJECT_0);
  DWORD code = STILL_ACTIVE;
  ASSERT_TRUE(GetExitCodeThread(thread.get(), &code));
  EXPECT_EQ(code, 0u);
  ASSERT_TRUE(isSet(state.noCopies));
  EXPECT_EQ(state.lastCopyDestroyedOn.load(), state.ranOn.load());
}

TEST(StartThread, ReturnsNullAndFreesTheHolderWhenCreationFails) {
  ProbeState state;
  plat::kernel::testing::failNextCreateThread(1);
  {
    Probe probe(state, 1);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(StartThread(probe), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(state.copies.load(), 1);
  }
  EXPECT_EQ(state.calls.load(), 0);
}

}  // namespace
