#pragma once
// Changes handed to GTK once per frame of a window: under a storm of texts, one label update per frame
// rather than one per change, the last text being the one shown. Asked for while the window is on screen;
// the push comes just before the frame is drawn, or a little later where the desktop draws no frames
// for a while (a hidden window on Wayland), so no text is ever left behind.
#include <gtk/gtk.h>

#include <chrono>
#include <functional>

namespace plat::window::gtk {

class FramePush {
 public:
  // The longest a push waits for a frame.
  static constexpr std::chrono::milliseconds kLate{100};

  // window: a top-level window of ours that outlives this; push runs on its thread, once per ask() or
  // batch of them.
  FramePush(GtkWidget* window, std::function<void()> push);
  // Cancels a push still asked for.
  ~FramePush();
  FramePush(const FramePush&) = delete;
  FramePush& operator=(const FramePush&) = delete;

  void ask();

 private:
  static gboolean onFrame(GtkWidget* widget, GdkFrameClock* clock, gpointer data);
  static gboolean onLate(gpointer data);
  void cancel();

  GtkWidget* m_window;
  std::function<void()> m_push;
  guint m_frame = 0;  // the tick callback, while asked
  guint m_late = 0;   // the time-out, while asked
};

}  // namespace plat::window::gtk
