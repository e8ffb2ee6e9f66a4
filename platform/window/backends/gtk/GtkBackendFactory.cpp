#include <gtk/gtk.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "FontConfigLoad.h"
#include "GtkBackend.h"
#include "backend_choice/FailureText.h"

namespace plat::window::gtk {
namespace {

struct GtkFailure;

std::string& failure() { return backends::moduleFailureText<GtkFailure>(); }

// Whether DISPLAY or WAYLAND_DISPLAY names a display to try.
bool namesADisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Names the display that could not be opened, or says that none was named.
std::string whyNoDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool hasX11 = x11 && *x11;
  bool hasWayland = wayland && *wayland;
  if (!hasX11 && !hasWayland) {
    return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  }
  std::string names;
  if (hasWayland) {
    names += std::string("Wayland display \"") + wayland + "\"";
  }
  if (hasWayland && hasX11) {
    names += " or ";
  }
  if (hasX11) {
    names += std::string("X display \"") + x11 + "\"";
  }
  return "cannot open " + names;
}

}  // namespace

std::unique_ptr<window::Backend> create(backends::Asked) {
  // GTK is initialised once per process; a later backend reuses the open display.
  if (!gdk_display_get_default()) {
    // GTK's settings wait for the font configuration to be read, which takes a few milliseconds: begun
    // now, the reading overlaps GTK's opening of the display. Without a display named there is no point.
    std::optional<FontConfigLoad> fonts;
    if (namesADisplay()) {
      fonts.emplace();
    }
    const bool opened = gtk_init_check(nullptr, nullptr);
    // Done either way before going on, so no thread is left inside fontconfig, even when the process
    // ends for want of a display.
    fonts.reset();
    if (!opened) {
      failure() = whyNoDisplay();
      return nullptr;
    }
  }
  failure().clear();
  // The settings give the screen its font options and resolution, and the widgets are drawn with them:
  // made now, before the template's font is measured for the dialog units, the measurement uses the very
  // options (and so the fontset and glyphs) that the widgets use, rather than loading a second set.
  gtk_settings_get_default();
  return std::make_unique<GtkBackend>();
}

const char* whyNot() { return failure().c_str(); }

}  // namespace plat::window::gtk
