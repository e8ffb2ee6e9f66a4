/*
 * Keeps one flat list of dialogs and controls in the order they were added, each control tagged
 * with its dialog's handle, so stacking and ownership are both read from that list by linear
 * search. A dialog must be added before its controls. The pointers handed out point into the
 * vector, so a later add or remove can leave them dangling: keep a handle across such calls
 * instead.
 */
#include "ScreenModel.h"

#include <algorithm>

#include "CellText.h"
#include "platform/styles.h"

namespace plat::window::terminal {
namespace {

// Statics without SS_NOPREFIX and buttons mark access keys with "&"; a caption does not.
bool marksAccessKeys(const WindowView& view) {
  return view.kind == Kind::Button || (view.kind == Kind::Static && !(view.style & SS_NOPREFIX));
}

// Copies what may change after creation; handle, kind and dialog are set by add alone.
void copyView(ShownWindow& shown, const WindowView& view) {
  shown.style = view.style;
  shown.text = cellText(view.text, marksAccessKeys(view));
  shown.rect = view.rect;
  shown.visible = view.visible;
  shown.isDefault = view.isDefault;
}

}  // namespace

bool ScreenModel::add(const WindowView& view) {
  if (find(view.handle)) {
    return false;
  }
  ShownWindow shown;
  shown.handle = view.handle;
  shown.kind = view.kind;
  if (view.kind == Kind::Dialog) {
    shown.dialog = view.handle;
  } else {
    const ShownWindow* dialog = find(view.parent);
    if (!dialog || dialog->kind != Kind::Dialog) {
      return false;
    }
    shown.dialog = dialog->handle;
  }
  copyView(shown, view);
  m_windows.push_back(shown);
  return true;
}

void ScreenModel::update(const WindowView& view) {
  for (ShownWindow& shown : m_windows) {
    if (shown.handle == view.handle) {
      copyView(shown, view);
    }
  }
}

void ScreenModel::remove(HWND window) {
  const ShownWindow* shown = find(window);
  if (!shown) {
    return;
  }
  // Read before the erase, which moves or destroys the element that shown points to.
  bool dialog = shown->kind == Kind::Dialog;
  m_windows.erase(
      std::remove_if(m_windows.begin(), m_windows.end(),
                     [&](const ShownWindow& w) { return w.handle == window || (dialog && w.dialog == window); }),
      m_windows.end());
  // The focus may have been on a control that went with its dialog, so it is looked up again
  // rather than compared with window.
  if (m_focus && !find(m_focus)) {
    m_focus = nullptr;
  }
}

const ShownWindow* ScreenModel::find(HWND window) const {
  for (const ShownWindow& shown : m_windows) {
    if (shown.handle == window) {
      return &shown;
    }
  }
  return nullptr;
}

std::vector<const ShownWindow*> ScreenModel::visibleDialogs() const {
  std::vector<const ShownWindow*> dialogs;
  for (const ShownWindow& shown : m_windows) {
    if (shown.kind == Kind::Dialog && shown.visible) {
      dialogs.push_back(&shown);
    }
  }
  return dialogs;
}

const ShownWindow* ScreenModel::topDialog() const {
  std::vector<const ShownWindow*> dialogs = visibleDialogs();
  return dialogs.empty() ? nullptr : dialogs.back();
}

std::vector<const ShownWindow*> ScreenModel::controlsOf(HWND dialog) const {
  std::vector<const ShownWindow*> controls;
  for (const ShownWindow& shown : m_windows) {
    if (shown.kind != Kind::Dialog && shown.dialog == dialog) {
      controls.push_back(&shown);
    }
  }
  return controls;
}

Cells ScreenModel::boxOf(const ShownWindow& dialog) { return cellsOf(dialog.rect); }

Cells ScreenModel::cellsOfControl(const ShownWindow& dialog, const ShownWindow& control) {
  // The client area starts inside the box's line; the control's position counts from there.
  Cells box = boxOf(dialog);
  // A dialog at (30, 16) has its box at column 10, row 2; a control at (6, 8) in it lands on
  // column 13, row 4.
  Cells cells = cellsOf(control.rect);
  cells.col += box.col + 1;
  cells.row += box.row + 1;
  // A control less than half a cell wide or high can round to nothing; it still gets one cell.
  cells.width = std::max(cells.width, 1);
  cells.height = std::max(cells.height, 1);
  return cells;
}

}  // namespace plat::window::terminal
