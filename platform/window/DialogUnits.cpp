/*
 * Scales dialog units by the font's metrics through mulDiv, which does the rounding for both axes.
 */
#include "DialogUnits.h"

#include <cstdint>
#include <limits>

namespace plat::window {

int mulDiv(int number, int multiplier, int divisor) {
  if (divisor == 0) {
    return 0;
  }
  // Widened before multiplying, since two ints can overflow an int even when the quotient fits.
  std::int64_t product = static_cast<std::int64_t>(number) * multiplier;
  std::int64_t magnitude = product < 0 ? -product : product;
  std::int64_t d = divisor < 0 ? -static_cast<std::int64_t>(divisor) : divisor;
  // Adding half the divisor rounds the magnitude: 5 units at width 6 give 30 / 4, so (30 + 2) / 4
  // = 8, and -5 units give -8.
  std::int64_t rounded = (magnitude + d / 2) / d;
  bool negative = (product < 0) != (divisor < 0);
  std::int64_t result = negative ? -rounded : rounded;
  if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min()) {
    return 0;
  }
  return static_cast<int>(result);
}

int unitsToPixelsX(int units, const FontMetrics& font) { return mulDiv(units, font.averageCharWidth, 4); }

int unitsToPixelsY(int units, const FontMetrics& font) { return mulDiv(units, font.height, 8); }

Rect unitsToPixels(int x, int y, int cx, int cy, const FontMetrics& font) {
  Rect r;
  r.left = unitsToPixelsX(x, font);
  r.top = unitsToPixelsY(y, font);
  // The width is converted by itself, so equal sizes stay equal at any position. At width 6, x = 1
  // and cx = 1 give 2 and 4, while converting the sum 2 would give 3.
  r.right = r.left + unitsToPixelsX(cx, font);
  r.bottom = r.top + unitsToPixelsY(cy, font);
  return r;
}

}  // namespace plat::window
