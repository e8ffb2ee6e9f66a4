// The terminal backend as a module of its own (window/BackendModule.h): its two entry points.
#include <type_traits>

#include "TerminalBackend.h"
#include "window/BackendModule.h"

extern "C" __attribute__((visibility("default"))) plat::window::Backend* radiolet_window_backend_create(
    plat::backends::Asked how) {
  return plat::window::terminal::create(how).release();
}

extern "C" __attribute__((visibility("default"))) const char* radiolet_window_backend_why_not() {
  return plat::window::terminal::whyNot();
}

static_assert(std::is_same_v<decltype(&radiolet_window_backend_create), plat::window::ModuleCreate> &&
              std::is_same_v<decltype(&radiolet_window_backend_why_not), plat::window::ModuleWhyNot>);
