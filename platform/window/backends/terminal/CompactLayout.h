#pragma once
// Where a dialog's texts stand on a terminal too small for its box: no box and no caption, only
// what says and changes the state, one line each, in the template's order, the static texts
// first (the state line) and then the buttons. Each line is centred and cut only as the width
// forces, keeping its first columns, so the state line reads whole wherever its text fits and the
// button still shows which way it switches.
#include <string>
#include <vector>

#include "CellGeometry.h"
#include "ScreenModel.h"

namespace plat::window::terminal {

struct PlacedText {
  HWND control = nullptr;
  std::wstring text;  // as drawn: a button's label, already cut to the width
  int row = 0;
  int col = 0;
};

// Whether the box fits on a screen of that many columns and rows.
bool boxFits(const Cells& box, int columns, int rows);

// The texts of the dialog's visible controls placed on the screen, at most one per row, the
// rows that do not fit left out from the end; every text lies wholly on the screen.
std::vector<PlacedText> compactLayout(const ScreenModel& model, const ShownWindow& dialog, int columns, int rows);

// A button's label as the box shows it: the text in brackets.
std::wstring buttonLabel(const std::wstring& text);

}  // namespace plat::window::terminal
