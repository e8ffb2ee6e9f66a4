// Which backend the stack runs on: the one RADIOLET_RADIO names, else the first that can run here.
#include <errno.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "NamedCase.h"
#include "bluetooth/ChoiceReport.h"

namespace {

using plat::backends::Asked;
using plat::bluetooth::Backend;
using plat::bluetooth::BackendEntry;

// The three ways a backend can be made here, each controlled and counted by the test:
// bluez asked automatically, bluez asked by name, sim (asked either way).
enum Maker { kBluez, kBluezNamed, kSim };
std::array<bool, 3> g_available;
std::array<int, 3> g_calls;

class Made : public Backend {
 public:
  explicit Made(Maker maker) : maker(maker) {}
  void start(PowerListener) override {}
  int getMode(DWORD&) override { return 0; }
  int setMode(DWORD) override { return 0; }
  Maker maker;
};

std::unique_ptr<Backend> make(Maker maker) {
  ++g_calls[maker];
  return g_available[maker] ? std::make_unique<Made>(maker) : nullptr;
}
std::unique_ptr<Backend> makeBluez(Asked how) { return make(how == Asked::ByName ? kBluezNamed : kBluez); }
std::unique_ptr<Backend> makeSim(Asked) { return make(kSim); }
// What every backend says of why it could not run; empty: nothing.
std::string g_reason;
const char* reason() { return g_reason.c_str(); }

// As the build lists them: the simulated radio only when named.
const BackendEntry kRows[] = {{"bluez", &makeBluez, &reason, false}, {"sim", &makeSim, &reason, true}};
const plat::bluetooth::BackendRows kRegistry{kRows, 2};

struct ChoiceCase : radiolet::test::NamedCase {
  const char* named;
  std::array<bool, 3> available;
  int chosen;  // a Maker, or -1 for none
  std::array<int, 3> calls;
  // Text the one line on standard error must hold; empty: nothing may be said.
  const char* says;
};

class BackendChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(BackendChoiceTest, ChoosesAndSaysWhy) {
  const ChoiceCase& c = GetParam();
  g_available = c.available;
  g_calls = {0, 0, 0};
  std::string err;
  g_reason.clear();
  plat::bluetooth::BackendChoice choice = plat::backends::choose(plat::bluetooth::kBackendArea, c.named, kRegistry);
  plat::bluetooth::reportChoice(choice, err);
  const std::unique_ptr<Backend>& backend = choice.backend;

  if (c.chosen < 0) {
    EXPECT_EQ(backend, nullptr);
  } else {
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(static_cast<Made&>(*backend).maker, c.chosen);
  }
  EXPECT_EQ(g_calls, c.calls) << "calls of bluez automatically, bluez by name, sim";
  const std::string said = err;
  if (*c.says == '\0') {
    EXPECT_EQ(said, "");
  } else {
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "one line: " << said;
  }
}

constexpr std::array<bool, 3> kAll = {true, true, true};
constexpr std::array<bool, 3> kNoBluez = {false, false, true};
constexpr std::array<bool, 3> kBluezNamedOnly = {false, true, true};
constexpr std::array<bool, 3> kNothing = {false, false, false};

INSTANTIATE_TEST_SUITE_P(
    Choices, BackendChoiceTest,
    ::testing::Values(ChoiceCase{"UnnamedBluezAnswers", nullptr, kAll, kBluez, {1, 0, 0}, ""},
                      // Without BlueZ there is no radio: the simulated one, which reads on, never stands in unasked.
                      ChoiceCase{"UnnamedWithoutBluezIsNoRadio",
                                 nullptr,
                                 kBluezNamedOnly,
                                 -1,
                                 {1, 0, 0},
                                 ": no radio can be used here (tried bluez)"},
                      ChoiceCase{"EmptyIsUnnamed", "", kNoBluez, -1, {1, 0, 0}, "(tried bluez)"},
                      ChoiceCase{"NamedSimSkipsBluez", "sim", kAll, kSim, {0, 0, 1}, ""},
                      ChoiceCase{"NamedBluezIsAskedByName", "bluez", kBluezNamedOnly, kBluezNamed, {0, 1, 0}, ""},
                      ChoiceCase{"NamedBluezDoesNotFallBack",
                                 "bluez",
                                 kNoBluez,
                                 -1,
                                 {0, 1, 0},
                                 ": the bluez radio named by RADIOLET_RADIO cannot be used here"},
                      ChoiceCase{"UnknownNameTriesNothing",
                                 "wifi",
                                 kAll,
                                 -1,
                                 {0, 0, 0},
                                 ": RADIOLET_RADIO=wifi names no radio; known: bluez, sim"}),
    radiolet::test::caseName);

TEST(BackendChoiceReasonTest, ABackendThatSaysWhyIsQuotedOnceInTheProgramsName) {
  g_available = {false, false, false};
  g_reason = "cannot reach the system bus: refused";
  const std::string expected = std::string(program_invocation_short_name) + ": " + g_reason + "\n";
  for (const char* named : {"bluez", "sim", static_cast<const char*>(nullptr)}) {
    std::string err;
    plat::bluetooth::BackendChoice choice = plat::backends::choose(plat::bluetooth::kBackendArea, named, kRegistry);
    plat::bluetooth::reportChoice(choice, err);
    EXPECT_EQ(choice.backend, nullptr);
    EXPECT_EQ(err, expected) << (named != nullptr ? named : "unnamed");
  }
}

}  // namespace
