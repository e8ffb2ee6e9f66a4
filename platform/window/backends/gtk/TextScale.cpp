#include "TextScale.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace plat::window::gtk {
namespace {

// The desktop font's size in Pango units of points, or 0 when it names none.
int desktopPangoPoints() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) {
    return 0;  // no display: no desktop to follow
  }
  gchar* name = nullptr;
  g_object_get(settings, "gtk-font-name", &name, nullptr);
  PangoFontDescription* font = pango_font_description_from_string(name ? name : "");
  g_free(name);
  int size = pango_font_description_get_size(font);
  if (size > 0 && pango_font_description_get_size_is_absolute(font)) {
    // A size in pixels: in points at the screen's resolution, as Pango would draw it.
    GdkScreen* screen = gdk_screen_get_default();
    double dpi = screen ? gdk_screen_get_resolution(screen) : -1.0;
    size = static_cast<int>(std::lround(size * 72.0 / (dpi > 0 ? dpi : 96.0)));
  }
  pango_font_description_free(font);
  return size;
}

}  // namespace

int desktopFontSize(int pointSize) {
  const long long desktop = desktopPangoPoints();
  const long long asWritten = static_cast<long long>(pointSize) * PANGO_SCALE;
  if (desktop <= 0) {
    return static_cast<int>(asWritten);
  }
  const long long divisor = static_cast<long long>(kDefaultDesktopPoints) * PANGO_SCALE;
  // However absurd the desktop's size (or the template's), the result stays a size Pango takes.
  constexpr long long kLargest = 1000LL * PANGO_SCALE;
  return static_cast<int>(std::min(kLargest, (asWritten * desktop + divisor / 2) / divisor));
}

std::string cssPoints(int pangoSize) {
  // Three decimals in whole numbers: printf's would follow the locale's decimal comma.
  const long long thousandths = (static_cast<long long>(pangoSize) * 1000 + PANGO_SCALE / 2) / PANGO_SCALE;
  std::string decimals = std::to_string(thousandths % 1000);
  decimals.insert(0, 3 - decimals.size(), '0');
  return std::to_string(thousandths / 1000) + "." + decimals + "pt";
}

}  // namespace plat::window::gtk
