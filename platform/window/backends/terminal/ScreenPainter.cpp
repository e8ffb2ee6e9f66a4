#include "ScreenPainter.h"

#include <curses.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "CellText.h"
#include "CompactLayout.h"
#include "TerminalMode.h"
#include "platform/styles.h"

namespace plat::window::terminal {
namespace {

// Where a line of text stands: its first cell, and the columns it may use.
struct Span {
  int row = 0;
  int col = 0;
  int clipLeft = 0;
  int clipRight = 0;  // one past the last usable column
};

void putText(const Span& span, const std::wstring& text, attr_t attributes, short pair) {
  if (span.row < 0 || span.row >= LINES) {
    return;
  }
  int right = std::min(span.clipRight, COLS);
  int col = span.col;
  for (wchar_t c : text) {
    int width = cellWidth(c);
    if (col >= std::max(span.clipLeft, 0) && col + width <= right) {
      wchar_t one[2] = {c, L'\0'};
      cchar_t cell;
      setcchar(&cell, one, attributes, pair, nullptr);
      mvadd_wch(span.row, col, &cell);
    }
    col += width;
  }
}

void putCell(int row, int col, const cchar_t* cell) {
  if (row >= 0 && row < LINES && col >= 0 && col < COLS) {
    mvadd_wch(row, col, cell);
  }
}

// The box's lines, its caption in the top edge (centred, cut to fit), and its inside blanked so
// that nothing underneath shows through.
void drawBox(const ShownWindow& dialog) {
  Cells box = ScreenModel::boxOf(dialog);
  if (box.width < 2 || box.height < 2) {
    return;
  }
  int right = box.right() - 1;
  int bottom = box.bottom() - 1;
  for (int row = box.row + 1; row < bottom; ++row) {
    putText(Span{row, box.col + 1, box.col + 1, right}, std::wstring(static_cast<std::size_t>(box.width - 2), L' '),
            A_NORMAL, 0);
    putCell(row, box.col, WACS_VLINE);
    putCell(row, right, WACS_VLINE);
  }
  for (int col = box.col + 1; col < right; ++col) {
    putCell(box.row, col, WACS_HLINE);
    putCell(bottom, col, WACS_HLINE);
  }
  putCell(box.row, box.col, WACS_ULCORNER);
  putCell(box.row, right, WACS_URCORNER);
  putCell(bottom, box.col, WACS_LLCORNER);
  putCell(bottom, right, WACS_LRCORNER);
  if (dialog.text.empty()) {
    return;
  }
  std::wstring caption = L" " + dialog.text + L" ";
  int room = box.width - 4;
  int width = std::min(cellWidth(caption), room);
  putText(Span{box.row, box.col + 2 + (room - width) / 2, box.col + 2, right - 1}, caption, A_NORMAL, 0);
}

// A static's text on its first line, aligned in its cells as its style says. A text longer than
// its cells (a terminal cannot narrow its letters) spreads over the client area rather than lose
// its ends, and is cut only at the box's lines.
Span staticSpan(const ShownWindow& dialog, const ShownWindow& control) {
  Cells box = ScreenModel::boxOf(dialog);
  Cells cells = ScreenModel::cellsOfControl(dialog, control);
  int width = cellWidth(control.text);
  int col = cells.col;
  switch (control.style & SS_TYPEMASK) {
    case SS_CENTER:
      col = cells.col + (cells.width - width) / 2;
      break;
    case SS_RIGHT:
      col = cells.right() - width;
      break;
    default:
      break;
  }
  int clientLeft = box.col + 1;
  int clientRight = box.right() - 1;
  col = std::max(clientLeft, std::min(col, clientRight - width));
  return Span{cells.row, col, clientLeft, clientRight};
}

std::wstring buttonLabel(const ShownWindow& button) { return terminal::buttonLabel(button.text); }

Span buttonSpan(const ShownWindow& dialog, const ShownWindow& button) {
  Cells box = ScreenModel::boxOf(dialog);
  Cells cells = ScreenModel::cellsOfControl(dialog, button);
  int width = cellWidth(buttonLabel(button));
  int col = cells.col + (cells.width - width) / 2;
  col = std::max(box.col + 1, std::min(col, box.right() - 1 - width));
  return Span{cells.row + (cells.height - 1) / 2, col, box.col + 1, box.right() - 1};
}

// How a button stands out: the focused one in colour (or reverse video), the default one bold.
void buttonLook(const ScreenModel& model, const ShownWindow& button, attr_t& attributes, short& pair) {
  bool focused = model.focus() == button.handle;
  attributes = A_NORMAL;
  pair = 0;
  if (focused && TerminalMode::colours()) {
    attributes = A_BOLD;
    pair = 1;
  } else if (focused) {
    attributes = A_REVERSE | A_BOLD;
  } else if (button.isDefault) {
    attributes = A_BOLD;
  }
}

void drawButton(const ScreenModel& model, const ShownWindow& dialog, const ShownWindow& button) {
  attr_t attributes = A_NORMAL;
  short pair = 0;
  buttonLook(model, button, attributes, pair);
  putText(buttonSpan(dialog, button), buttonLabel(button), attributes, pair);
}

// The top dialog's texts without its box, when the box does not fit the terminal; nothing when
// it fits (or no dialog is shown).
std::optional<std::vector<PlacedText>> compactTexts(const ScreenModel& model) {
  const ShownWindow* dialog = model.topDialog();
  if (!dialog || boxFits(ScreenModel::boxOf(*dialog), COLS, LINES)) {
    return std::nullopt;
  }
  return compactLayout(model, *dialog, COLS, LINES);
}

void drawCompact(const ScreenModel& model, const std::vector<PlacedText>& lines) {
  for (const PlacedText& line : lines) {
    const ShownWindow* control = model.find(line.control);
    attr_t attributes = A_NORMAL;
    short pair = 0;
    if (control && control->kind == Kind::Button) {
      buttonLook(model, *control, attributes, pair);
    }
    putText(Span{line.row, line.col, 0, COLS}, line.text, attributes, pair);
  }
}

void drawStatics(const ScreenModel& model, const ShownWindow& dialog) {
  for (const ShownWindow* control : model.controlsOf(dialog.handle)) {
    if (control->kind == Kind::Static && control->visible) {
      putText(staticSpan(dialog, *control), control->text, A_NORMAL, 0);
    }
  }
}

void drawDialog(const ScreenModel& model, const ShownWindow& dialog) {
  drawBox(dialog);
  drawStatics(model, dialog);
  for (const ShownWindow* control : model.controlsOf(dialog.handle)) {
    if (control->kind == Kind::Button && control->visible) {
      drawButton(model, dialog, *control);
    }
  }
}

// The cursor rests where the state is read: the top dialog's first static text, else its
// focused button, else the screen's corner.
void placeCursor(const ScreenModel& model) {
  if (std::optional<std::vector<PlacedText>> compact = compactTexts(model)) {
    if (!compact->empty()) {
      move(compact->front().row, compact->front().col);
      return;
    }
    move(0, 0);
    return;
  }
  const ShownWindow* dialog = model.topDialog();
  if (dialog) {
    for (const ShownWindow* control : model.controlsOf(dialog->handle)) {
      if (control->kind == Kind::Static && control->visible) {
        Span span = staticSpan(*dialog, *control);
        move(std::clamp(span.row, 0, LINES - 1), std::clamp(span.col, 0, COLS - 1));
        return;
      }
    }
    if (const ShownWindow* focused = model.find(model.focus())) {
      Span span = buttonSpan(*dialog, *focused);
      move(std::clamp(span.row, 0, LINES - 1), std::clamp(span.col, 0, COLS - 1));
      return;
    }
  }
  move(0, 0);
}

}  // namespace

void paintScreen(const ScreenModel& model, bool full) {
  if (!TerminalMode::active()) {
    return;
  }
  std::vector<const ShownWindow*> dialogs = model.visibleDialogs();
  erase();
  if (std::optional<std::vector<PlacedText>> compact = compactTexts(model)) {
    if (full) {
      clearok(curscr, TRUE);
    }
    drawCompact(model, *compact);
    placeCursor(model);
    TerminalMode::refresh();
    return;
  }
  if (full) {
    clearok(curscr, TRUE);
    for (const ShownWindow* dialog : dialogs) {
      drawStatics(model, *dialog);
    }
    placeCursor(model);
    TerminalMode::refresh();
  }
  for (const ShownWindow* dialog : dialogs) {
    drawDialog(model, *dialog);
  }
  placeCursor(model);
  TerminalMode::refresh();
}

HWND buttonAt(const ScreenModel& model, int col, int row) {
  if (std::optional<std::vector<PlacedText>> compact = compactTexts(model)) {
    for (const PlacedText& line : *compact) {
      const ShownWindow* control = model.find(line.control);
      if (control && control->kind == Kind::Button && row == line.row && col >= line.col &&
          col < line.col + cellWidth(line.text)) {
        return control->handle;
      }
    }
    return nullptr;
  }
  const ShownWindow* dialog = model.topDialog();
  if (!dialog) {
    return nullptr;
  }
  for (const ShownWindow* control : model.controlsOf(dialog->handle)) {
    if (control->kind != Kind::Button || !control->visible) {
      continue;
    }
    Span span = buttonSpan(*dialog, *control);
    if (row == span.row && col >= span.col && col < span.col + cellWidth(buttonLabel(*control))) {
      return control->handle;
    }
  }
  return nullptr;
}

}  // namespace plat::window::terminal
