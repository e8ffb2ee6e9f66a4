#pragma once
// GetSystemMetrics as every backend answers it: the screen's size and the platform's two icon sizes.
#include "Backend.h"
#include "platform/window.h"

namespace plat::window {

// The platform's icon sizes, in device pixels at a scale of 1.
constexpr int kIconSize = 32;
constexpr int kSmallIconSize = 16;

// The metric for SM_CXSCREEN, SM_CYSCREEN, SM_CXICON, SM_CYICON, SM_CXSMICON or SM_CYSMICON; 0 for any
// other index. screen() (a Rect) is asked only for the screen's size; icons are iconScale device pixels
// a pixel.
template <class ScreenOf>
int screenMetric(int index, ScreenOf screen, int iconScale = 1) {
  switch (index) {
    case SM_CXSCREEN:
      return screen().width();
    case SM_CYSCREEN:
      return screen().height();
    case SM_CXICON:
    case SM_CYICON:
      return kIconSize * iconScale;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return kSmallIconSize * iconScale;
    default:
      return 0;
  }
}

}  // namespace plat::window
