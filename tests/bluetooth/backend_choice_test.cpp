// Which backend the stack runs on: the one RADIOLET_RADIO names, else the first that can run here.
#include <errno.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "NamedCase.h"
#include "bluetooth/BackendChoice.h"

namespace {

using plat::bluetooth::Backend;
using plat::bluetooth::BackendEntry;

// The three ways a backend can be made here, each controlled and counted by the test:
// bluez's create(), bluez's createNamed(), sim's create().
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

template <Maker M>
std::unique_ptr<Backend> make() {
  ++g_calls[M];
  return g_available[M] ? std::make_unique<Made>(M) : nullptr;
}

const std::vector<BackendEntry> kRows = {{"bluez", &make<kBluez>, &make<kBluezNamed>}, {"sim", &make<kSim>}};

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
  std::unique_ptr<Backend> backend = plat::bluetooth::chooseBackend(c.named, kRows, err);

  if (c.chosen < 0) {
    EXPECT_EQ(backend, nullptr);
  } else {
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(static_cast<Made&>(*backend).maker, c.chosen);
  }
  EXPECT_EQ(g_calls, c.calls) << "calls of bluez create, bluez createNamed, sim create";
  const std::string& said = err;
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
                      ChoiceCase{
                          "UnnamedFallsBackToSim", nullptr, kBluezNamedOnly, kSim, {1, 0, 1}, "using the sim radio"},
                      ChoiceCase{"EmptyIsUnnamed", "", kNoBluez, kSim, {1, 0, 1}, "using the sim radio"},
                      ChoiceCase{"UnnamedNothingRuns", nullptr, kNothing, -1, {1, 0, 1}, "no radio"},
                      ChoiceCase{"NamedSimSkipsBluez", "sim", kAll, kSim, {0, 0, 1}, ""},
                      ChoiceCase{"NamedBluezUsesItsNamedMaker", "bluez", kBluezNamedOnly, kBluezNamed, {0, 1, 0}, ""},
                      ChoiceCase{"NamedBluezDoesNotFallBack", "bluez", kNoBluez, -1, {0, 1, 0}, "bluez"},
                      ChoiceCase{"UnknownNameTriesNothing", "wifi", kAll, -1, {0, 0, 0}, "RADIOLET_RADIO=wifi"}),
    radiolet::test::caseName);

std::string g_reason;
std::string reason() { return g_reason; }

TEST(BackendChoiceReasonTest, ABackendThatSaysWhyIsQuotedOnceInTheProgramsName) {
  const std::vector<BackendEntry> rows = {{"bluez", &make<kBluez>, &make<kBluezNamed>, &reason},
                                          {"sim", &make<kSim>, nullptr, &reason}};
  g_available = {false, false, false};
  g_reason = "cannot reach the system bus: refused";
  const std::string expected = std::string(program_invocation_short_name) + ": " + g_reason + "\n";
  for (const char* named : {"bluez", "sim", static_cast<const char*>(nullptr)}) {
    std::string err;
    EXPECT_EQ(plat::bluetooth::chooseBackend(named, rows, err), nullptr);
    EXPECT_EQ(err, expected) << (named != nullptr ? named : "unnamed");
  }
  // A backend with nothing to say gets the general line.
  g_reason.clear();
  std::string err;
  plat::bluetooth::chooseBackend("bluez", rows, err);
  EXPECT_NE(err.find("the bluez radio named by RADIOLET_RADIO cannot be used here"), std::string::npos);
}

}  // namespace
