#include "framework/Centring.h"

namespace plat::framework {
namespace {

// One axis: the start of a span of `size` centred on [refStart, refEnd) and then kept in [lo, hi).
int centredStart(int size, int refStart, int refEnd, int lo, int hi) {
  // Halving the extent rather than the sum of the edges keeps negative coordinates (a work area left
  // of or above the origin) rounding the same way as positive ones.
  int start = refStart + (refEnd - refStart) / 2 - size / 2;
  if (start + size > hi) {
    start = hi - size;
  }
  // Checked last, so a span larger than the area keeps its start edge inside.
  if (start < lo) {
    start = lo;
  }
  return start;
}

}  // namespace

Corner centredCorner(const Area& window, const Area& reference, const Area& workArea) {
  return {centredStart(window.width(), reference.left, reference.right, workArea.left, workArea.right),
          centredStart(window.height(), reference.top, reference.bottom, workArea.top, workArea.bottom)};
}

}  // namespace plat::framework
