#pragma once
// Windows in memory, for tests: nothing is drawn, everything can be read and driven through
// HeadlessTesting.h. Never chosen unless RADIOLET_WINDOW=headless names it.
//
// Its fixed geometry: every font measures 6 pixels average width by 13 high, whatever the
// face and size; a dialog's frame adds 3 pixels on the left, right and bottom and 22 on top
// (borders and caption); icons are 32 and 16 pixels square; the screen is 1024 by 768 with the
// whole of it as work area, unless a test sets others.
#include <memory>

#include "window/Backend.h"

namespace plat::window::headless {

constexpr int kAverageCharWidth = 6;
constexpr int kFontHeight = 13;
constexpr int kBorder = 3;
constexpr int kCaption = 19;

class HeadlessBackend : public Backend {
 public:
  const char* name() const override;  // "headless"
  FontMetrics fontMetrics(const std::u16string& face, int pointSize) override;
  Rect screen() override;
  Rect workArea() override;
  int systemMetric(int index) override;
  Rect frameForClient(const Rect& client) override;

  bool createWindow(const WindowView& window, InputSink& input) override;
  void destroyWindow(HWND window) override;
  void windowChanged(const WindowView& window, Change what) override;
  void iconChanged(HWND dialog, IconSize size, const IconImage& image) override;

  // Sleeps in poll on the driver's descriptor and the thread's command channel.
  void runLoop(LoopDriver& driver) override;
};

// The registry's row: always a backend, since headless needs nothing of the machine.
std::unique_ptr<window::Backend> create(backends::Asked how);
const char* whyNot();

}  // namespace plat::window::headless
