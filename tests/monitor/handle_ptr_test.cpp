// HandlePtr: the release function runs exactly once, also for null, also when the count cannot be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "HandlePtr.h"
#include "kernel/testing/Testing.h"
#include "platform/kernel.h"

namespace {

// Lets one test make the next allocation of its own thread fail, to reach the count-allocation path.
thread_local bool t_failNextAllocation = false;

std::vector<HANDLE> g_released;

BOOL recordRelease(HANDLE handle) {
  g_released.push_back(handle);
  return FALSE;  // the result is ignored; a failing release must change nothing
}

}  // namespace

void* operator new(std::size_t size) {
  if (t_failNextAllocation) {
    t_failNextAllocation = false;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(HandlePtr, ReleasesExactlyOnceWhenTheLastOwnerGoesAlsoForNull) {
  const HANDLE fake = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x5a5a));
  for (HANDLE stored : {fake, HANDLE{nullptr}}) {
    SCOPED_TRACE(stored == nullptr ? "null" : "handle");
    g_released.clear();
    {
      HandlePtr first(stored, recordRelease);
      EXPECT_EQ(first.get(), stored);
      HandlePtr second = first;
      first.reset();
      EXPECT_TRUE(g_released.empty());
    }
    ASSERT_EQ(g_released.size(), 1u);
    EXPECT_EQ(g_released[0], stored);
  }
}

TEST(HandlePtr, ClosesARealHandle) {
  HandlePtr event(CreateEventW(NULL, TRUE, FALSE, NULL), CloseHandle);
  HANDLE raw = event.get();
  ASSERT_TRUE(plat::kernel::testing::isOpenHandle(raw));
  event.reset();
  EXPECT_FALSE(plat::kernel::testing::isOpenHandle(raw));
}

TEST(HandlePtr, ReleasesAtOnceWhenTheCountCannotBeAllocated) {
  const HANDLE fake = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x7e7e));
  g_released.clear();
  t_failNextAllocation = true;
  EXPECT_THROW(HandlePtr(fake, recordRelease), std::bad_alloc);
  t_failNextAllocation = false;
  ASSERT_EQ(g_released.size(), 1u);
  EXPECT_EQ(g_released[0], fake);
}

}  // namespace
