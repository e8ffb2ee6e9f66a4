#pragma once
// Where the core's rectangles fall on the terminal's grid of character cells.
//
// The backend's "pixels" are dialog units of the template (its font measures 4 by 8, so the
// core's conversion is the identity), and three units across and eight down make one cell:
// eight down is one line of the template's font, and three across (rather than the font's four)
// lets a text fit the rectangle that a proportional font filled, since a terminal gives every
// character a whole cell. A dialog's frame is one cell on every side: the box's lines.
#include "window/Backend.h"

namespace plat::window::terminal {

constexpr int kUnitsPerCellX = 3;
constexpr int kUnitsPerCellY = 8;

// A rectangle of cells: column and row of its top-left cell, and its size in cells.
struct Cells {
  int col = 0, row = 0, width = 0, height = 0;
  int right() const { return col + width; }
  int bottom() const { return row + height; }
};

// The cells a rectangle of the core covers: each edge rounded to the nearest cell line on its
// own, so that a rectangle the template centres (as much room on its left as on its right) stays
// centred in cells.
Cells cellsOf(const Rect& pixels);

// The terminal's whole screen, columns by rows, in the core's units.
Rect screenOf(int columns, int rows);

}  // namespace plat::window::terminal
