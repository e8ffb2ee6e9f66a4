// Threads: start, exit code, the handle's signal, ids, and the failure hook.
#include <gtest/gtest.h>

#include <atomic>

#include "KernelTestSupport.h"
#include "kernel/testing/Testing.h"
#include "platform/kernel.h"

using namespace kerneltest;

namespace {

// What a test's routine is given: a gate it waits on, what it saw, and the result it returns.
struct RoutineState {
  // Null means no gate: the routine then runs straight through.
  HANDLE gate = nullptr;
  DWORD result = 0;
  // Atomic because the started thread writes it while the test's thread reads it.
  std::atomic<int> calls{0};
  std::atomic<DWORD> idInside{0};
};

DWORD gatedRoutine(LPVOID parameter) {
  auto* run = static_cast<RoutineState*>(parameter);
  // Stored before the gate, so a thread held there has already recorded its id and its call.
  run->idInside = GetCurrentThreadId();
  ++run->calls;
  if (run->gate != nullptr) {
    // The wait is bounded, so a test that ends early without setting the gate does not leave the
    // thread blocked forever.
    WaitForSingleObject(run->gate, kDeadlineMs);
  }
  return run->result;
}

TEST(Thread, HandleIsSignalledOnceTheRoutineReturnsAndStaysSo) {
  Owned gate(makeEvent(true, false));
  RoutineState run;
  run.gate = gate.get();
  // Any value other than STILL_ACTIVE would do; with that one, a finished thread would look like a
  // running one.
  run.result = 42;
  DWORD id = 0;
  // The routine gets the address of a local, so run has to outlast the thread; the wait for the
  // thread's end below sees to that.
  Owned thread(CreateThread(nullptr, 0, gatedRoutine, &run, 0, &id));
  ASSERT_NE(thread.get(), nullptr);

  DWORD code = 0;
  // The gate is still unset, so this times out whether or not the routine has begun.
  EXPECT_EQ(WaitForSingleObject(thread.get(), 0), WAIT_TIMEOUT);
  ASSERT_TRUE(GetExitCodeThread(thread.get(), &code));
  EXPECT_EQ(code, STILL_ACTIVE);

  SetEvent(gate.get());
  ASSERT_EQ(WaitForSingleObject(thread.get(), kDeadlineMs), WAIT_OBJECT_0);
  // A wait that used the signal up would already fail at timeout 0. INFINITE comes last because it
  // would then hang instead of failing.
  for (DWORD timeout : {DWORD{0}, DWORD{10}, INFINITE}) {
    EXPECT_EQ(WaitForSingleObject(thread.get(), timeout), WAIT_OBJECT_0) << timeout;
  }
  ASSERT_TRUE(GetExitCodeThread(thread.get(), &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(run.calls.load(), 1);
  // Read after the wait, when the routine has surely stored it; the id CreateThread gave out must
  // be the one the thread sees itself.
  EXPECT_EQ(run.idInside.load(), id);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
}

TEST(Thread, ClosingTheHandleLeavesTheThreadRunning) {
  Owned gate(makeEvent(true, false));
  Owned done(makeEvent(true, false));
  // CreateThread passes on a single pointer, so both handles travel in one struct.
  struct Body {
    HANDLE gate;
    HANDLE done;
  } body{gate.get(), done.get()};
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* b = static_cast<Body*>(p);
        WaitForSingleObject(b->gate, kDeadlineMs);
        // This is the routine's last use of the struct, which lives on the test's stack.
        SetEvent(b->done);
        return 0;
      },
      &body, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // The gate is set only after this, so the handle closes while the routine still has its work
  // ahead.
  ASSERT_TRUE(CloseHandle(thread));
  SetEvent(gate.get());
  // With the thread's handle gone its end can't be waited for, so the done event shows that it ran
  // on.
  EXPECT_EQ(WaitForSingleObject(done.get(), kDeadlineMs), WAIT_OBJECT_0);
}

TEST(Thread, IdsAreDistinctAndStable) {
  const DWORD mine = GetCurrentThreadId();
  EXPECT_NE(mine, 0u);
  EXPECT_EQ(GetCurrentThreadId(), mine);
  // Neither has a gate, so one thread may end before the other starts; their ids must differ even
  // then.
  RoutineState a, b;
  Owned ta(CreateThread(nullptr, 0, gatedRoutine, &a, 0, nullptr));
  Owned tb(CreateThread(nullptr, 0, gatedRoutine, &b, 0, nullptr));
  ASSERT_EQ(WaitForSingleObject(ta.get(), kDeadlineMs), WAIT_OBJECT_0);
  ASSERT_EQ(WaitForSingleObject(tb.get(), kDeadlineMs), WAIT_OBJECT_0);
  EXPECT_NE(a.idInside.load(), b.idInside.load());
  EXPECT_NE(a.idInside.load(), mine);
}

TEST(Thread, TestHookFailsExactlyTheNextCalls) {
  // Baseline for the check that failed creations leave no handle open.
  const std::size_t before = plat::kernel::testing::openHandleCount();
  RoutineState run;
  plat::kernel::testing::failNextCreateThread(2);
  for (int i = 0; i < 2; ++i) {
    // Cleared on each pass, so the error read below can't be left over from the previous one.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(CreateThread(nullptr, 0, gatedRoutine, &run, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  }
  EXPECT_EQ(plat::kernel::testing::openHandleCount(), before);
  // The count of 2 is used up, so this call goes through without the hook being reset.
  Owned third(CreateThread(nullptr, 0, gatedRoutine, &run, 0, nullptr));
  ASSERT_NE(third.get(), nullptr);
  ASSERT_EQ(WaitForSingleObject(third.get(), kDeadlineMs), WAIT_OBJECT_0);
  EXPECT_EQ(run.calls.load(), 1);  // the failed calls ran nothing

  plat::kernel::testing::failNextCreateThread(5);
  // The new count replaces the pending 5 instead of adding to it, so 0 cancels the failures.
  plat::kernel::testing::failNextCreateThread(0);
  Owned afterCancel(CreateThread(nullptr, 0, gatedRoutine, &run, 0, nullptr));
  EXPECT_NE(afterCancel.get(), nullptr);
  EXPECT_EQ(WaitForSingleObject(afterCancel.get(), kDeadlineMs), WAIT_OBJECT_0);
}

TEST(Thread, RefusesWhatItCannotDo) {
  RoutineState run;
  struct Case {
    const char* what;
    LPTHREAD_START_ROUTINE routine;
    DWORD flags;
  };
  // The second case has a valid routine, so its flag alone must cause the refusal.
  const Case cases[] = {
      {"no routine", nullptr, 0},
      {"suspended start", gatedRoutine, CREATE_SUSPENDED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(CreateThread(nullptr, 0, c.routine, &run, c.flags, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(run.calls.load(), 0);

  // An open handle of the wrong kind, so the refusal rests on its type and not on its being
  // closed.
  Owned event(makeEvent(true, false));
  DWORD code = 0;
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(GetExitCodeThread(event.get(), &code));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
