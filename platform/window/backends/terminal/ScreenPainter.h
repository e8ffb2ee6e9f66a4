#pragma once
// Draws the model on the terminal with ncurses: each visible dialog a box with its caption in
// the top edge, a static's text aligned in its cells, a button's text in brackets, the focused
// button highlighted (reverse video, or a colour where colours are allowed), the default one bold.
// A top dialog whose box does not fit the terminal is drawn without it (CompactLayout.h).
#include "ScreenModel.h"

namespace plat::window::terminal {

// Brings the terminal up to date with the model. With full, the screen is cleared and drawn
// anew, the statics' texts first and on their own, so that a console screen reader (which reads
// what arrives) says the radio's state before anything else. Either way the cursor is left at the
// start of the top dialog's first static text, the line a braille display follows.
void paintScreen(const ScreenModel& model, bool full);

// The visible button of the top dialog whose bracketed text covers the cell; null for none.
HWND buttonAt(const ScreenModel& model, int col, int row);

}  // namespace plat::window::terminal
