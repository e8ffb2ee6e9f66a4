#include "DesktopMetrics.h"

#include <gtk/gtk.h>

#include "platform/window.h"
#include "window/ScreenMetric.h"

namespace plat::window::gtk {
namespace {

GdkMonitor* primaryMonitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) {
    return nullptr;
  }
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // Wayland names no primary monitor; the first one stands in for it.
  return monitor ? monitor : gdk_display_get_monitor(display, 0);
}

Rect toRect(const GdkRectangle& r) { return Rect{r.x, r.y, r.x + r.width, r.y + r.height}; }

}  // namespace

Rect desktopScreen() {
  GdkMonitor* monitor = primaryMonitor();
  if (!monitor) {
    return Rect{};
  }
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  return toRect(area);
}

Rect desktopWorkArea() {
  GdkMonitor* monitor = primaryMonitor();
  if (!monitor) {
    return Rect{};
  }
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return toRect(area);
}

int desktopMetric(int index) {
  GdkMonitor* monitor = primaryMonitor();
  // Icons are handed to the desktop in device pixels, so their sizes follow the monitor's scale.
  int scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
  return screenMetric(index, desktopScreen, scale);
}

}  // namespace plat::window::gtk
