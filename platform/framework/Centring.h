#pragma once
// Where a window goes when it is centred: plain arithmetic, so every case can be checked without windows.

namespace plat::framework {

struct Area {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

struct Corner {
  int x = 0, y = 0;
  bool operator==(const Corner& other) const { return x == other.x && y == other.y; }
};

// The new top-left corner of `window` (only its size counts): the reference's centre less half the
// window's size, each half an integer, then moved back inside the work area. Where the window is wider
// or taller than the work area the left or top edge is the one kept inside.
Corner centredCorner(const Area& window, const Area& reference, const Area& workArea);

}  // namespace plat::framework
