#pragma once
// Dialog-unit metrics of a font as this desktop's font configuration resolves it.
#include <map>
#include <string>
#include <utility>

#include "window/Backend.h"

namespace plat::window::gtk {

class FontMeasure {
 public:
  // The metrics of face at pointSize, grown or shrunk with the desktop's text size (TextScale.h),
  // on the default screen: the average width of the 52 Latin letters, rounded, and ascent plus
  // descent, in pixels. An empty face or a size below 1 point stands for the desktop's own
  // interface font.
  FontMetrics measure(const std::u16string& face, int pointSize);

 private:
  std::map<std::pair<std::u16string, int>, FontMetrics> m_cache;  // by face and Pango size
};

}  // namespace plat::window::gtk
