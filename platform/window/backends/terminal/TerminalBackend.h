#pragma once
// The dialog in the terminal the program runs in, drawn with ncurses: for sessions without a
// graphical display (a console, SSH). Chosen after gtk, when standard input and output are a
// terminal. Nothing of ncurses leaves this folder.
#include <memory>

#include "ScreenModel.h"
#include "window/Backend.h"

namespace plat::window::terminal {

class TerminalBackend : public Backend {
 public:
  TerminalBackend() = default;
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  const char* name() const override;  // "terminal"
  // Every font measures 4 by 8: the core's units are then the template's dialog units, which
  // CellGeometry.h maps to cells.
  FontMetrics fontMetrics(const std::u16string& face, int pointSize) override;
  // The terminal's whole screen, which is also its work area.
  Rect screen() override;
  Rect workArea() override;
  int systemMetric(int index) override;
  // One cell on every side: the box's lines.
  Rect frameForClient(const Rect& client) override;

  bool createWindow(const WindowView& window, InputSink& input) override;
  void destroyWindow(HWND window) override;
  void windowChanged(const WindowView& window, Change what) override;
  void iconChanged(HWND dialog, IconSize size, const IconImage& image) override;

  // One poll over the core's posted messages, the terminal's input and its size changes; no
  // timer, so an idle dialog never wakes.
  void runLoop(LoopDriver& driver) override;

 private:
  // The terminal enters the dialog's mode when a dialog is first shown, and leaves it when none
  // is shown any more.
  void showOrHide();
  void readInput(const LoopDriver& driver);
  void mouse(int col, int row, unsigned long buttons);
  // The terminal changed its size: its dialogs are centred on it anew.
  void resized();

  ScreenModel m_model;
  InputSink* m_input = nullptr;
  HWND m_pressed = nullptr;   // the button a mouse press began on
  bool m_recentring = false;  // moves of a resize are drawn once, together
};

// The registry's row: a backend on this terminal, or null when there is none (or no usable one);
// then whyNot() says why.
std::unique_ptr<window::Backend> create(backends::Asked how);
const char* whyNot();

}  // namespace plat::window::terminal
