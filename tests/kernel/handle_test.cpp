// Handles, the per-thread last error and the module handle.
#include <gtest/gtest.h>

#include "KernelTestSupport.h"
#include "kernel/testing/Testing.h"
#include "platform/kernel.h"
#include "platform/msgqueue.h"

using namespace kerneltest;

namespace {

// Each bad value must fail with ERROR_INVALID_HANDLE through both closing calls. The module handle
// is a real one, but it is not an open handle that can be closed.
TEST(CloseHandle, FailsCleanlyOnHandlesThatAreNotOpen) {
  HANDLE closed = makeEvent(true, false);
  ASSERT_NE(closed, nullptr);
  ASSERT_TRUE(CloseHandle(closed));

  struct Case {
    const char* what;
    HANDLE handle;
  };
  const Case cases[] = {
      {"null", nullptr},
      {"closed before", closed},
      {"never made", reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x7654))},
      {"minus one", reinterpret_cast<HANDLE>(~static_cast<std::uintptr_t>(0))},
      {"the module", GetModuleHandleW(nullptr)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(CloseHandle(c.handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(CloseMsgQueue(c.handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
}

TEST(CloseHandle, AClosedHandleStaysDeadAfterManyNewOnes) {
  // Handle values are never reused, so a stale copy cannot reach an object made later.
  HANDLE stale = makeEvent(true, false);
  ASSERT_TRUE(CloseHandle(stale));
  // Each round closes its event at the end, which gives the table a thousand chances to hand out
  // the stale value again.
  for (int i = 0; i < 1000; ++i) {
    Owned fresh(makeEvent(true, true));
    ASSERT_NE(fresh.get(), stale);
  }
  EXPECT_EQ(WaitForSingleObject(stale, 0), WAIT_FAILED);
  EXPECT_FALSE(SetEvent(stale));
}

// Counts relative to the start, because other handles may already be open in the process. Two
// creates add two, and closing one must remove that one alone; closing it a second time must fail.
TEST(CloseHandle, ClosesExactlyTheOneHandle) {
  const std::size_t before = plat::kernel::testing::openHandleCount();
  HANDLE a = makeEvent(true, false);
  Owned b(makeEvent(true, false));
  EXPECT_EQ(plat::kernel::testing::openHandleCount(), before + 2);
  EXPECT_TRUE(CloseHandle(a));
  EXPECT_FALSE(plat::kernel::testing::isOpenHandle(a));
  EXPECT_TRUE(plat::kernel::testing::isOpenHandle(b.get()));
  EXPECT_EQ(plat::kernel::testing::openHandleCount(), before + 1);
  EXPECT_FALSE(CloseHandle(a));
}

// The two events force the order: the worker sets its own code, main checks and changes its own,
// and only then does the worker read again. Each thread must still see what it set itself.
TEST(LastError, IsKeptPerThread) {
  SetLastError(ERROR_BUSY);
  // A value that no call here sets, so a read that never happened shows up.
  DWORD seenAtStart = 0xdead;
  DWORD seenAfterOwnSet = 0xdead;
  HANDLE bothSet = makeEvent(true, false);
  HANDLE mainChecked = makeEvent(true, false);
  {
    Worker worker([&] {
      seenAtStart = GetLastError();
      SetLastError(ERROR_ACCESS_DENIED);
      SetEvent(bothSet);
      WaitForSingleObject(mainChecked, kDeadlineMs);
      seenAfterOwnSet = GetLastError();
    });
    ASSERT_EQ(WaitForSingleObject(bothSet, kDeadlineMs), WAIT_OBJECT_0);
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
    SetLastError(ERROR_TIMEOUT);
    SetEvent(mainChecked);
    ASSERT_TRUE(worker.finished());
  }
  // A new thread starts with ERROR_SUCCESS, not with the ERROR_BUSY that its creator had set.
  EXPECT_EQ(seenAtStart, ERROR_SUCCESS);
  EXPECT_EQ(seenAfterOwnSet, ERROR_ACCESS_DENIED);
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  CloseHandle(bothSet);
  CloseHandle(mainChecked);
}

// Repeated calls must give the same value, as callers compare it. A library name is refused with
// ERROR_MOD_NOT_FOUND, since only the executable itself has a module.
TEST(GetModuleHandle, GivesOneFixedModuleForTheExecutableOnly) {
  HMODULE self = GetModuleHandleW(nullptr);
  EXPECT_NE(self, nullptr);
  EXPECT_EQ(GetModuleHandleW(nullptr), self);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetModuleHandleW(u"bthutil.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

}  // namespace
