#pragma once
// The real window: the core's windows as GTK 3 widgets on X11 or Wayland. A dialog is a top-level
// GtkWindow holding a GtkFixed, its controls are widgets placed in it at their rectangles. Nothing of
// GTK shows in this header, which the window core's registry includes; nothing of GTK leaves this folder.
#include <map>
#include <memory>

#include "FontMeasure.h"
#include "window/Backend.h"

namespace plat::window::gtk {

class GtkBackend : public Backend {
 public:
  // GTK must have been initialised on this thread with a display.
  GtkBackend();
  ~GtkBackend() override;
  GtkBackend(const GtkBackend&) = delete;
  GtkBackend& operator=(const GtkBackend&) = delete;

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

  // One window's widgets, signal hookups and icons; GTK's signal handlers are its own.
  struct Shown;

 private:
  bool createDialog(const WindowView& view, InputSink& input);
  bool createControl(const WindowView& view, InputSink& input);
  void showText(Shown& shown, const WindowView& view);
  // The text shown at the dialog's next frame: a storm of changes costs GTK one update per frame.
  void showTextAtFrame(Shown& shown, const WindowView& view);
  void showPendingTexts(HWND dialog);
  void relateToDefaultButton(Shown& dialog, Shown& control, bool isDefault);
  void describeDefaultButton(Shown& dialog);
  void place(Shown& shown, const WindowView& view);
  void focus(Shown& shown);
  void release(Shown& shown);
  Shown* find(HWND window);

  FontMeasure m_fonts;
  std::map<HWND, std::unique_ptr<Shown>> m_shown;
  // True while the backend moves the focus itself on the core's word, so the move is not
  // reported back to the core as the user's.
  bool m_movingFocus = false;
};

// The registry's row: a backend on the desktop's display, or null when no display can be opened here;
// then whyNot() says why.
std::unique_ptr<window::Backend> create(backends::Asked how);
const char* whyNot();

}  // namespace plat::window::gtk
