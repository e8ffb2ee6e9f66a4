// A process where no window backend can run: the dialog fails with -1 and a last error, and
// the reason is there for the start code to print. Its own binary, since the choice is the
// process's.
#include <gtest/gtest.h>

#include <cstdlib>

#include "DialogHarness.h"
#include "ProcessBackend.h"

namespace {

using namespace radiolet_test;

TEST(NoBackend, TheDialogFailsAndSaysWhy) {
  struct Case {
    const char* named;
    const char* reasonHas;
  };
  const Case cases[] = {
      {"gtk", "gtk: no display"},
      {"mystery", "\"mystery\""},
  };
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  Bytes bytes = programLikeTemplate();
  HeapTemplate tpl(bytes.data);
  for (const Case& c : cases) {
    setenv("RADIOLET_WINDOW", c.named, 1);
    Script script;
    SetLastError(0);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, tpl.get(), nullptr, Script::proc(), 0), -1) << c.named;
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY) << c.named;
    EXPECT_NE(plat::window::lastBackendFailure().find(c.reasonHas), std::string::npos)
        << plat::window::lastBackendFailure();
    EXPECT_TRUE(script.seen().empty());
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 0);
  }
}

}  // namespace
