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

Rect screenOf(int columns, int rows) { return Rect{0, 0, columns * kUnitsPerCellX, rows * kUnitsPerCellY}; }

}  // namespace plat::window::terminal
