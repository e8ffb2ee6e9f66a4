/*
 * Keeps focus in two places: the thread's current focus window, and in each dialog the control
 * that last had it. moveFocus records first and then tells the backend. The tab stop searches only
 * read the window table, so their callers must pass the result to moveFocus.
 */
#include "Focus.h"

#include <vector>

#include "BackendNotify.h"
#include "ThreadWindows.h"
#include "WindowTable.h"

namespace plat::window {
namespace {

bool takesTab(const Window& w) { return (w.style & WS_TABSTOP) && w.visible() && !(w.style & WS_DISABLED); }

bool isTabStop(HWND control) {
  bool stop = false;
  WindowTable::instance().with(control, [&](Window& w) { stop = takesTab(w); });
  return stop;
}

}  // namespace

void recordFocus(HWND window) {
  thisThread().focus = window;
  HWND dialog = dialogOf(window);
  // Focus on the dialog itself leaves its remembered control alone, so that control can get the
  // focus back later.
  if (dialog && dialog != window) {
    WindowTable::instance().with(dialog, [&](Window& d) { d.focus = window; });
  }
}

void moveFocus(HWND window) {
  recordFocus(window);
  if (window) {
    tellBackend(window, Change::Focus);
  }
}

HWND firstTabStop(HWND dialog) {
  for (HWND control : WindowTable::instance().controls(dialog)) {
    if (isTabStop(control)) {
      return control;
    }
  }
  return nullptr;
}

HWND nextTabStop(HWND dialog, HWND from) {
  std::vector<HWND> controls = WindowTable::instance().controls(dialog);
  // The count serves as "not found", as no index can equal it.
  std::size_t start = controls.size();
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i] == from) {
      start = i;
    }
  }
  if (start == controls.size()) {
    return firstTabStop(dialog);
  }
  // Steps run up to the full count, so the search ends on the starting control itself: with 3
  // controls and start 2 it tries 0, 1, 2. A lone tab stop therefore keeps the focus.
  for (std::size_t step = 1; step <= controls.size(); ++step) {
    HWND candidate = controls[(start + step) % controls.size()];
    if (isTabStop(candidate)) {
      return candidate;
    }
  }
  return nullptr;
}

HWND dialogOf(HWND window) {
  HWND dialog = nullptr;
  WindowTable::instance().with(window, [&](Window& w) { dialog = w.kind == Kind::Dialog ? w.handle : w.parent; });
  return dialog;
}

}  // namespace plat::window
