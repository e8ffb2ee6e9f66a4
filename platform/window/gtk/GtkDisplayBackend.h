#pragma once
// The core's windows as real GTK 3 widgets: a dialog is a top-level GtkWindow holding a
// GtkFixed, its controls are widgets placed in it at their rectangles.
#include <gtk/gtk.h>

#include <map>
#include <memory>

#include "../Backend.h"
#include "FontMeasure.h"

namespace plat::window {

class GtkDisplayBackend : public Backend {
 public:
  // GTK must have been initialised on this thread with a display.
  GtkDisplayBackend();
  ~GtkDisplayBackend() override;
  GtkDisplayBackend(const GtkDisplayBackend&) = delete;
  GtkDisplayBackend& operator=(const GtkDisplayBackend&) = delete;

  const char* name() const override;  // "gtk"
  FontMetrics fontMetrics(const std::u16string& face, int pointSize) override;
  Rect screen() override;
  Rect workArea() override;
  int systemMetric(int index) override;
  Rect frameForClient(const Rect& client) override;

  bool createWindow(const WindowView& window, InputSink& input) override;
  void destroyWindow(HWND window) override;
  void windowChanged(const WindowView& window, Change what) override;
  void iconChanged(HWND dialog, IconSize size, const IconImage& image) override;

  void runLoop(LoopDriver& driver) override;

  struct Shown;  // one window's widgets, signal hookups and icons

 private:
  bool createDialog(const WindowView& view, InputSink& input);
  bool createControl(const WindowView& view, InputSink& input);
  void showText(Shown& shown, const WindowView& view);
  void relateToDefaultButton(Shown& dialog, Shown& control, bool isDefault);
  void describeDefaultButton(Shown& dialog);
  void place(Shown& shown, const WindowView& view);
  void focus(Shown& shown);
  void release(Shown& shown);
  Shown* find(HWND window);

  static gboolean onKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer data);
  static gboolean onDelete(GtkWidget* widget, GdkEvent* event, gpointer data);
  static void onSetFocus(GtkWindow* window, GtkWidget* widget, gpointer data);
  static void onClicked(GtkButton* button, gpointer data);

  FontMeasure m_fonts;
  std::map<HWND, std::unique_ptr<Shown>> m_shown;
  // True while the backend moves the focus itself on the core's word, so the move is not
  // reported back to the core as the user's.
  bool m_movingFocus = false;
};

}  // namespace plat::window
