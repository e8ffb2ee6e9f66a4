// COM's per-thread initialisation count and the common controls' size check.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/com.h"
#include "platform/commctrl.h"
#include "platform/kernel.h"

namespace {

// One call in a case's sequence; the fields after kind matter only for Init.
struct Step {
  enum Kind { Init, Uninit } kind;
  DWORD model = COINIT_MULTITHREADED;
  bool reserved = false;
  HRESULT expected = S_OK;  // for Init
};

Step init(HRESULT expected, DWORD model = COINIT_MULTITHREADED) { return {Step::Init, model, false, expected}; }
Step uninit() { return {Step::Uninit}; }

TEST(ComInitialisation, CountsPerThread) {
  int reserved = 0;
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  // In the first case two initialisations make the count 2, and one release leaves 1, so the next
  // call still gives S_FALSE. Two more releases reach 0 and S_OK returns. In the second, a single
  // release is enough to change the model, which shows the refused call added nothing.
  const Case cases[] = {
      {"a second initialisation is counted too",
       {init(S_OK), init(S_FALSE), uninit(), init(S_FALSE), uninit(), uninit(), init(S_OK)}},
      {"the other model is refused and not counted",
       {init(S_OK), init(RPC_E_CHANGED_MODE, COINIT_APARTMENTTHREADED), uninit(),
        init(S_OK, COINIT_APARTMENTTHREADED)}},
      {"uninitialising without initialising does nothing", {uninit(), uninit(), init(S_OK), init(S_FALSE)}},
      {"a reserved pointer or unknown flag is refused and not counted",
       {{Step::Init, COINIT_MULTITHREADED, true, E_INVALIDARG}, init(E_INVALIDARG, 0x100), init(S_OK)}},
  };
  for (const Case& c : cases) {
    // Each case on a fresh thread: the count belongs to the thread.
    std::vector<HRESULT> got;
    // Joined at once, so got is complete and no longer shared when it is compared.
    std::thread([&] {
      for (const Step& s : c.steps) {
        if (s.kind == Step::Uninit) {
          CoUninitialize();
        } else {
          got.push_back(CoInitializeEx(s.reserved ? &reserved : nullptr, s.model));
        }
      }
    }).join();
    std::vector<HRESULT> expected;
    for (const Step& s : c.steps) {
      if (s.kind == Step::Init) {
        expected.push_back(s.expected);
      }
    }
    EXPECT_EQ(got, expected) << c.what;
  }

  // Another thread's initialisation is its own.
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  // Starts as a failure, so S_OK can only come from the call.
  HRESULT there = E_FAIL;
  // Asks for the model that this thread would be refused, so success shows that the threads are
  // independent.
  std::thread([&] { there = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }).join();
  EXPECT_EQ(there, S_OK);
  // Balances the call above, leaving this thread uninitialised for later tests.
  CoUninitialize();
}

TEST(CommonControls, OnlyTheRightSizeIsAccepted) {
  struct Case {
    DWORD size;
    BOOL ok;
  };
  const Case cases[] = {{8, TRUE}, {0, FALSE}, {7, FALSE}, {12, FALSE}, {0xFFFFFFFFu, FALSE}};
  for (const Case& c : cases) {
    INITCOMMONCONTROLSEX init{c.size, ICC_DATE_CLASSES};
    // Cleared so that success must leave it at 0 and each refusal must set it afresh.
    SetLastError(0);
    EXPECT_EQ(InitCommonControlsEx(&init), c.ok) << c.size;
    EXPECT_EQ(GetLastError(), c.ok ? 0u : ERROR_INVALID_PARAMETER) << c.size;
  }
  EXPECT_FALSE(InitCommonControlsEx(nullptr));
}

}  // namespace
