// Registered window messages: one number per name, whatever the case, in the registered range,
// from static construction on and from many threads at once; and what happens when the range
// is used up.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "MessageNames.h"
#include "platform/window.h"

namespace {

// Registered while this file's statics are made, before main, as the program's dialog does.
const UINT g_atStart = RegisterWindowMessageW(u"Radiolet.RegisteredAtStart");

bool inRange(UINT n) { return n >= 0xC000 && n <= 0xFFFF; }

TEST(RegisteredMessages, OneNumberPerNameWhateverTheCase) {
  EXPECT_TRUE(inRange(g_atStart));
  EXPECT_EQ(RegisterWindowMessageW(u"Radiolet.RegisteredAtStart"), g_atStart);

  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool same;
  };
  const Case cases[] = {
      {u"UWM_RADIO_STATE_CHANGED", u"UWM_RADIO_STATE_CHANGED", true},
      {u"UWM_RADIO_STATE_CHANGED", u"uwm_radio_state_changed", true},
      {u"Ärger", u"äRGER", true},
      {u"UWM_RADIO_STATE_CHANGED", u"UWM_RADIO_STATE_CHANGED ", false},
      {u"UWM_RADIO_STATE_CHANGED", u"UWM_RADIO_STATE_CHANGE", false},
      {u"a", u"b", false},
  };
  for (const Case& c : cases) {
    UINT a = RegisterWindowMessageW(c.a);
    UINT b = RegisterWindowMessageW(c.b);
    EXPECT_TRUE(inRange(a));
    EXPECT_TRUE(inRange(b));
    EXPECT_EQ(a == b, c.same) << std::string(c.a, c.a + std::char_traits<char16_t>::length(c.a));
  }
  SetLastError(0);
  EXPECT_EQ(RegisterWindowMessageW(nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
}

TEST(RegisteredMessages, ThreadsRegisteringTheSameNamesAtOnceAgree) {
  constexpr int kThreads = 8;
  constexpr int kNames = 200;
  std::vector<std::vector<UINT>> numbers(kThreads, std::vector<UINT>(kNames));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kNames; ++i) {
        // Half of the threads spell the names in capitals.
        std::u16string name = t % 2 ? u"CONCURRENT." : u"concurrent.";
        for (char c : std::to_string((i * 7 + t) % kNames)) {
          name.push_back(static_cast<char16_t>(c));
        }
        numbers[t][static_cast<std::size_t>((i * 7 + t) % kNames)] = RegisterWindowMessageW(name.c_str());
      }
    });
  }
  for (std::thread& t : threads) {
    t.join();
  }
  std::set<UINT> distinct;
  for (int i = 0; i < kNames; ++i) {
    for (int t = 1; t < kThreads; ++t) {
      ASSERT_EQ(numbers[t][i], numbers[0][i]) << "name " << i;
    }
    EXPECT_TRUE(inRange(numbers[0][i]));
    distinct.insert(numbers[0][i]);
  }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kNames));
}

TEST(RegisteredMessages, AUsedUpRangeGivesZeroForNewNamesOnly) {
  plat::window::MessageNames names;  // a table of its own, so the process's is left alone
  std::set<UINT> seen;
  for (UINT i = 0; i <= 0xFFFF - 0xC000; ++i) {
    std::u16string name = u"n";
    for (char c : std::to_string(i)) {
      name.push_back(static_cast<char16_t>(c));
    }
    UINT n = names.registerName(name.c_str());
    ASSERT_TRUE(inRange(n)) << i;
    seen.insert(n);
  }
  EXPECT_EQ(seen.size(), 0x4000u);
  EXPECT_EQ(names.registerName(u"one too many"), 0u);
  EXPECT_EQ(names.registerName(u"N0"), 0xC000u) << "names already registered keep their number";
}

}  // namespace
