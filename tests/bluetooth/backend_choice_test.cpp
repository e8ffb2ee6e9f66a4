// Which backend the stack runs on: the one RADIOLET_RADIO names, else the first that can run here.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bluetooth/BackendChoice.h"

namespace {

using plat::bluetooth::Backend;
using plat::bluetooth::BackendEntry;

// Rows whose create() the test controls and counts; the backend made remembers which row made it.
struct Row {
  bool available = true;
  int created = 0;
};
Row g_rows[2];

class Made : public Backend {
 public:
  explicit Made(int row) : row(row) {}
  void start(PowerListener) override {}
  int getMode(DWORD&) override { return 0; }
  int setMode(DWORD) override { return 0; }
  int row;
};

template <int I>
std::unique_ptr<Backend> create() {
  ++g_rows[I].created;
  return g_rows[I].available ? std::make_unique<Made>(I) : nullptr;
}

const std::vector<BackendEntry> kRows = {{"bluez", &create<0>}, {"sim", &create<1>}};

struct ChoiceCase {
  const char* name;
  const char* named;
  bool bluezAvailable;
  bool simAvailable;
  int chosen;  // -1: none
  std::vector<int> tried;
  // Text the one line on standard error must hold; empty: nothing may be said.
  const char* says;
};

class BackendChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(BackendChoiceTest, ChoosesAndSaysWhy) {
  const ChoiceCase& c = GetParam();
  g_rows[0] = Row{c.bluezAvailable, 0};
  g_rows[1] = Row{c.simAvailable, 0};
  std::ostringstream err;
  std::unique_ptr<Backend> backend = plat::bluetooth::chooseBackend(c.named, kRows, err);

  if (c.chosen < 0) {
    EXPECT_EQ(backend, nullptr);
  } else {
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(static_cast<Made&>(*backend).row, c.chosen);
  }
  for (int i = 0; i < 2; ++i) {
    const bool tried = std::find(c.tried.begin(), c.tried.end(), i) != c.tried.end();
    EXPECT_EQ(g_rows[i].created, tried ? 1 : 0) << kRows[i].name << " create() calls";
  }
  const std::string said = err.str();
  if (*c.says == '\0') {
    EXPECT_EQ(said, "");
  } else {
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "one line: " << said;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, BackendChoiceTest,
    ::testing::Values(
        ChoiceCase{"UnnamedBluezAnswers", nullptr, true, true, 0, {0}, ""},
        ChoiceCase{"UnnamedFallsBackToSim", nullptr, false, true, 1, {0, 1}, "using the sim radio"},
        ChoiceCase{"EmptyIsUnnamed", "", false, true, 1, {0, 1}, "using the sim radio"},
        ChoiceCase{"UnnamedNothingRuns", nullptr, false, false, -1, {0, 1}, "no radio"},
        ChoiceCase{"NamedSimSkipsBluez", "sim", true, true, 1, {1}, ""},
        ChoiceCase{"NamedBluezDoesNotFallBack", "bluez", false, true, -1, {0}, "bluez"},
        ChoiceCase{"UnknownNameTriesNothing", "wifi", true, true, -1, {}, "RADIOLET_RADIO=wifi"}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

}  // namespace
