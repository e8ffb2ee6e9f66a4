#pragma once
// What the terminal shows: the dialogs and their controls as the core last described them, in
// the order they were made (a later dialog stands over an earlier one).
#include <string>
#include <vector>

#include "CellGeometry.h"
#include "window/Backend.h"

namespace plat::window::terminal {

struct ShownWindow {
  HWND handle = nullptr;
  Kind kind = Kind::Dialog;
  HWND dialog = nullptr;  // the dialog itself, for a dialog
  DWORD style = 0;
  std::wstring text;
  Rect rect;  // the core's: screen units for a dialog's frame, the client's for a control
  bool visible = false;
  bool isDefault = false;
};

class ScreenModel {
 public:
  // False when the window is known already, or is a control of no known dialog.
  bool add(const WindowView& view);
  void update(const WindowView& view);
  // A dialog goes with its controls.
  void remove(HWND window);
  const ShownWindow* find(HWND window) const;

  // The visible dialogs, the lowest first.
  std::vector<const ShownWindow*> visibleDialogs() const;
  // The dialog that takes input: the last visible one; null when none is shown.
  const ShownWindow* topDialog() const;
  std::vector<const ShownWindow*> controlsOf(HWND dialog) const;

  // The box of a dialog and the cells of one of its controls, on the terminal.
  static Cells boxOf(const ShownWindow& dialog);
  static Cells cellsOfControl(const ShownWindow& dialog, const ShownWindow& control);

  // The control with the keyboard focus, as the core last said; null for none.
  HWND focus() const { return m_focus; }
  void setFocus(HWND control) { m_focus = control; }

 private:
  std::vector<ShownWindow> m_windows;
  HWND m_focus = nullptr;
};

}  // namespace plat::window::terminal
