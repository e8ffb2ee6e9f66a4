#include "CellGeometry.h"

namespace plat::window::terminal {
namespace {

// value / divisor rounded to the nearest integer, halves away from zero.
int nearest(int value, int divisor) {
  int magnitude = value < 0 ? -value : value;
  int rounded = (magnitude + divisor / 2) / divisor;
  return value < 0 ? -rounded : rounded;
}

}  // namespace

Cells cellsOf(const Rect& pixels) {
  int left = nearest(pixels.left, kUnitsPerCellX);
  int top = nearest(pixels.top, kUnitsPerCellY);
  return Cells{left, top, nearest(pixels.right, kUnitsPerCellX) - left, nearest(pixels.bottom, kUnitsPerCellY) - top};
}

Rect pixelsOf(const Cells& cells) {
  return Rect{cells.col * kUnitsPerCellX, cells.row * kUnitsPerCellY, cells.right() * kUnitsPerCellX,
              cells.bottom() * kUnitsPerCellY};
}

Rect screenOf(int columns, int rows) { return Rect{0, 0, columns * kUnitsPerCellX, rows * kUnitsPerCellY}; }

int centredStart(int size, int screenSize) {
  int start = (screenSize - size) / 2;
  return start < 0 ? 0 : start;
}

}  // namespace plat::window::terminal
