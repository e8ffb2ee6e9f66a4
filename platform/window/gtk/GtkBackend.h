#pragma once
// The real window: GTK 3 widgets on X11 or Wayland. Nothing of GTK leaves this folder.
#include <memory>

#include "../Backend.h"

namespace plat::window {

// A backend on the desktop's display, or null when no display can be opened here; then
// gtkBackendFailure() says why.
std::unique_ptr<Backend> createGtkBackend();

// Why the last createGtkBackend() gave null, as one line without a newline; "" when it did not.
const char* gtkBackendFailure();

}  // namespace plat::window
