#pragma once
// The window backends built into this program, in the order they are tried.
#include "Backend.h"

namespace plat::window {

// The rows; the build decides which backends exist (cmake/BackendRegistry.cmake generates them), and a
// test build adds its own after them.
BackendRows backendRegistry();

namespace testing::hook {
// The rows of a test build (window/testing/BackendRows.cpp: the headless backend, taken only when
// named). Defined only by the window's testing library; in the programs it stays unresolved.
BackendRows backendRows() __attribute__((weak));
}  // namespace testing::hook

}  // namespace plat::window
