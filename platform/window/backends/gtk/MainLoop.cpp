#include "MainLoop.h"

#include <gdk/gdk.h>
#include <glib-unix.h>
#include <glib.h>

namespace plat::window::gtk {
namespace {

// Below GTK's own layout and drawing: while posted messages keep coming, each turn of the loop still
// lays out and draws the window and handles the desktop's events (its pings among them) before the next
// slice of messages.
constexpr int kPostedPriority = GDK_PRIORITY_REDRAW + 10;

gboolean onWake(gint, GIOCondition condition, gpointer data) {
  auto* driver = static_cast<LoopDriver*>(data);
  // A closed or broken descriptor stays "ready" for ever: stop watching it rather than spin.
  if (condition & (G_IO_NVAL | G_IO_ERR)) {
    return G_SOURCE_REMOVE;
  }
  driver->dispatch();
  return G_SOURCE_CONTINUE;
}

}  // namespace

void runMainLoop(LoopDriver& driver) {
  // The descriptor wakes the loop when a message is posted, from any thread: nothing here
  // runs on a timer, so an idle dialog sleeps in poll.
  guint source = g_unix_fd_add_full(kPostedPriority, driver.wakeFd(), G_IO_IN, onWake, &driver, nullptr);
  // Messages posted before the loop started are waiting already; the source sees them at once.
  while (!driver.done()) {
    g_main_context_iteration(nullptr, TRUE);
  }
  GSource* still = g_main_context_find_source_by_id(nullptr, source);
  if (still) {
    g_source_destroy(still);
  }
}

}  // namespace plat::window::gtk
