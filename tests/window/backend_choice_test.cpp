// Which window backend a process gets, from RADIOLET_WINDOW and the rows that are built in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "BackendRegistry.h"
#include "ProcessBackend.h"
#include "window/testing/HeadlessBackend.h"

namespace {

using plat::backends::Asked;
using plat::window::Backend;
using plat::window::BackendEntry;
using plat::window::BackendRows;
using plat::window::kBackendArea;

// Drives the backend chooser with small tables of rows whose create functions either fail or build
// the headless backend, and compares what is chosen, refused and reported. The rows hold plain
// function pointers, so the create functions report through these file-level counters, which the
// first test clears before each case. The last two tests also go through the process environment
// and the build's real registry, so they put back the variables they change.
int displayTries = 0;
int headlessTries = 0;
// Starts at the value the test does not expect, so finding ByName later proves that headless() ran
// and was told so.
Asked headlessAsked = Asked::Automatically;

// A null return is how a row refuses; the chooser then asks the row's reason function for the
// text.
std::unique_ptr<Backend> noDisplay(Asked) {
  ++displayTries;
  return nullptr;
}
const char* noDisplayWhy() { return "cannot open X display \":99\""; }
// An empty reason still has to give a readable failure: the chooser reports "other: cannot run
// here".
const char* noReason() { return ""; }

std::unique_ptr<Backend> headless(Asked how) {
  ++headlessTries;
  headlessAsked = how;
  return plat::window::headless::create(how);
}

TEST(BackendChoice, NamedUnsetFailingAndUnknownBackends) {
  // Row order matters: the automatic choice tries rows from the top and joins their failures in
  // that order.
  const BackendEntry rows[] = {
      {"gtk", &noDisplay, &noDisplayWhy, false},
      {"other", &noDisplay, &noReason, false},
      {"headless", &headless, &plat::window::headless::whyNot, true},
  };
  struct Case {
    const char* named;
    const char* chosen;  // null: none
    const char* failureHas;
    int displayTries;
    int headlessTries;
  };
  // Unset tries gtk and other (2 display tries) and skips headless; an empty name acts as unset.
  // Naming gtk tries that row alone, with no fallback to the next, and an unknown name tries
  // nothing and lists what is built.
  const Case cases[] = {
      {"headless", "headless", "", 0, 1},
      {nullptr, nullptr, "gtk: cannot open X display \":99\"; other: cannot run here", 2, 0},
      {"", nullptr, "gtk: cannot open X display", 2, 0},
      {"gtk", nullptr, "gtk: cannot open X display \":99\"", 1, 0},
      {"qt", nullptr, "RADIOLET_WINDOW names no window backend of this build: \"qt\" (built: gtk, other, headless)", 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named ? c.named : "(unset)");
    displayTries = headlessTries = 0;
    auto choice = plat::backends::choose(kBackendArea, c.named, BackendRows{rows, 3});
    if (c.chosen) {
      ASSERT_TRUE(choice.backend);
      EXPECT_STREQ(choice.backend->name(), c.chosen);
      EXPECT_STREQ(choice.name, c.chosen);
      EXPECT_TRUE(choice.failure.empty());
      EXPECT_EQ(headlessAsked, Asked::ByName);
    } else {
      EXPECT_FALSE(choice.backend);
      EXPECT_EQ(choice.name, nullptr);
      EXPECT_NE(choice.failure.find(c.failureHas), std::string::npos) << choice.failure;
    }
    EXPECT_EQ(displayTries, c.displayTries);
    EXPECT_EQ(headlessTries, c.headlessTries) << "headless is only ever taken by name";
  }
  // The pointer is still valid here; the count of 0 alone makes the table empty.
  auto empty = plat::backends::choose(kBackendArea, nullptr, BackendRows{rows, 0});
  EXPECT_FALSE(empty.backend);
  EXPECT_EQ(empty.failure, "no window backend is built into this program");
}

// The variable is read where the process's backend is chosen, not fixed at build time.
TEST(BackendChoice, TheEnvironmentNamesTheBackend) {
  const BackendEntry rows[] = {
      {"gtk", &noDisplay, &noDisplayWhy, false},
      {"headless", &headless, &plat::window::headless::whyNot, true},
  };
  const char* was = std::getenv("RADIOLET_WINDOW");
  const bool hadValue = was != nullptr;
  // Copied because setenv and unsetenv may invalidate the pointer getenv returned.
  const std::string before = hadValue ? was : "";
  setenv("RADIOLET_WINDOW", "headless", 1);
  auto named = plat::backends::chooseFromEnvironment(kBackendArea, BackendRows{rows, 2});
  ASSERT_TRUE(named.backend);
  EXPECT_STREQ(named.name, "headless");
  // The same process now asks again without the variable, so a value remembered from the first
  // call would show here.
  unsetenv("RADIOLET_WINDOW");
  auto unnamed = plat::backends::chooseFromEnvironment(kBackendArea, BackendRows{rows, 2});
  EXPECT_FALSE(unnamed.backend);
  EXPECT_EQ(unnamed.failure, "gtk: cannot open X display \":99\"");
  // The other tests of this binary choose their process's backend by this variable.
  if (hadValue) {
    setenv("RADIOLET_WINDOW", before.c_str(), 1);
  }
}

// A test build's registry: the build's own rows, then the headless backend that testing/ adds, which the
// automatic choice never takes. Without a display or a terminal, a test build has no window unless one is
// named, as the program has none.
TEST(BackendChoice, ATestBuildAddsTheHeadlessBackendTakenOnlyByName) {
  const BackendRows rows = plat::window::backendRegistry();
  // At least one row of the build's own besides headless, which also keeps count - 1 a valid
  // index.
  ASSERT_GT(rows.count, 1u);
  const BackendEntry& added = rows.data[rows.count - 1];
  EXPECT_STREQ(added.name, "headless");
  EXPECT_TRUE(added.onlyWhenNamed);
  for (const BackendEntry& row : rows) {
    EXPECT_TRUE(&row == &added || std::string(row.name) != "headless") << "headless is listed twice";
  }

  std::map<std::string, std::string> was;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "TERM"}) {
    if (const char* value = std::getenv(name)) {
      was[name] = value;
    }
    unsetenv(name);
  }
  auto unnamed = plat::backends::choose(kBackendArea, nullptr, rows);
  EXPECT_FALSE(unnamed.backend);
  // Each row but headless must have been tried and refused.
  EXPECT_EQ(unnamed.refused.size(), rows.count - 1) << unnamed.failure;
  EXPECT_EQ(unnamed.failure.find("headless"), std::string::npos) << unnamed.failure;
  auto named = plat::backends::choose(kBackendArea, "headless", rows);
  ASSERT_TRUE(named.backend) << named.failure;
  EXPECT_STREQ(named.backend->name(), "headless");
  // Variables that were not set before have no entry in the map and stay unset.
  for (const auto& [name, value] : was) {
    setenv(name.c_str(), value.c_str(), 1);
  }
}

}  // namespace
