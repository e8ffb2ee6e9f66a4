/*
 * Converts between pixel rectangles and character cells; going to cells rounds, so converting back
 * may not restore the same pixels.
 */
#include "CellGeometry.h"

namespace plat::window::terminal {
namespace {

// value / divisor rounded to the nearest integer, halves away from zero.
int nearest(int value, int divisor) {
  // Rounding the magnitude treats both signs alike: with divisor 8, 12 gives 2 and -12 gives -2.
  int magnitude = value < 0 ? -value : value;
  int rounded = (magnitude + divisor / 2) / divisor;
  return value < 0 ? -rounded : rounded;
}

}  // namespace

Cells cellsOf(const Rect& pixels) {
  return Cells{nearest(pixels.left, kUnitsPerCellX), nearest(pixels.top, kUnitsPerCellY),
               nearest(pixels.width(), kUnitsPerCellX), nearest(pixels.height(), kUnitsPerCellY)};
}

Rect pixelsOf(const Cells& cells) {
  return Rect{cells.col * kUnitsPerCellX, cells.row * kUnitsPerCellY, cells.right() * kUnitsPerCellX,
              cells.bottom() * kUnitsPerCellY};
}

Rect screenOf(int columns, int rows) { return Rect{0, 0, columns * kUnitsPerCellX, rows * kUnitsPerCellY}; }

int centredStart(int size, int screenSize) {
  // Something larger than the screen starts at 0, keeping its beginning visible.
  int start = (screenSize - size) / 2;
  return start < 0 ? 0 : start;
}

}  // namespace plat::window::terminal
