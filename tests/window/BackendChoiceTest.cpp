// Which window backend a process gets, from RADIOLET_WINDOW and the rows that are built in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BackendChoice.h"
#include "headless/HeadlessBackend.h"

namespace {

using plat::window::Backend;
using plat::window::BackendEntry;
using plat::window::chooseBackend;

// The rows hold plain function pointers, which cannot carry state, so the tries are counted in
// globals that each case sets back to zero.
int displayTries = 0;
int headlessTries = 0;

std::unique_ptr<Backend> noDisplay() {
  ++displayTries;
  return nullptr;
}
const char* noDisplayWhy() { return "cannot open X display \":99\""; }

std::unique_ptr<Backend> headless() {
  ++headlessTries;
  return plat::window::createHeadlessBackend();
}

TEST(BackendChoice, NamedUnsetFailingAndUnknownBackends) {
  // The last field marks a backend that is taken only when named. A null reason function is
  // allowed: the failure text then says \"cannot run here\" for that row.
  const BackendEntry rows[] = {
      {"gtk", &noDisplay, &noDisplayWhy, false},
      {"other", &noDisplay, nullptr, false},
      {"headless", &headless, nullptr, true},
  };
  struct Case {
    const char* named;
    const char* chosen;  // null: none
    const char* failureHas;
    int displayTries;
    int headlessTries;
  };
  // With no name, gtk and other are both tried, making 2 display tries, and headless stays at 0
  // although it would succeed. An unknown name tries nothing and lists what is built.
  const Case cases[] = {
      {"headless", "headless", "", 0, 1},
      {nullptr, nullptr, "gtk: cannot open X display \":99\"; other: cannot run here", 2, 0},
      {"", nullptr, "gtk: cannot open X display", 2, 0},
      {"gtk", nullptr, "gtk: cannot open X display \":99\"", 1, 0},
      {"qt", nullptr, "\"qt\" (built: gtk, other, headless)", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named ? c.named : "(unset)");
    displayTries = headlessTries = 0;
    auto choice = chooseBackend(c.named, rows, 3);
    if (c.chosen) {
      // Fatal because the next line calls through the pointer.
      ASSERT_TRUE(choice.backend);
      EXPECT_STREQ(choice.backend->name(), c.chosen);
      EXPECT_TRUE(choice.failure.empty());
    } else {
      EXPECT_FALSE(choice.backend);
      EXPECT_NE(choice.failure.find(c.failureHas), std::string::npos) << choice.failure;
    }
    EXPECT_EQ(displayTries, c.displayTries);
    EXPECT_EQ(headlessTries, c.headlessTries) << "headless is only ever taken by name";
  }
  // A count of 0 means that no row may be used, and the choice must still explain its failure.
  auto empty = chooseBackend(nullptr, rows, 0);
  EXPECT_FALSE(empty.backend);
  EXPECT_FALSE(empty.failure.empty());
}

}  // namespace
