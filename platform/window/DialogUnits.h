#pragma once
// Dialog units to pixels: a horizontal unit is a quarter of the font's average character width,
// a vertical unit an eighth of its height.
#include "Backend.h"

namespace plat::window {

// number * multiplier / divisor rounded to the nearest integer, halves away from zero; 0 when
// divisor is 0 or the result does not fit an int.
int mulDiv(int number, int multiplier, int divisor);

int unitsToPixelsX(int units, const FontMetrics& font);
int unitsToPixelsY(int units, const FontMetrics& font);

// A template rectangle (x, y, cx, cy in dialog units) in pixels: left/top at x/y.
Rect unitsToPixels(int x, int y, int cx, int cy, const FontMetrics& font);

}  // namespace plat::window
