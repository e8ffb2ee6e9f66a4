/*
 * Updates a window's rectangles under the table's lock, then tells the backend once the lock is
 * released.
 */
#include "WindowPlacement.h"

#include "BackendNotify.h"
#include "WindowTable.h"

namespace plat::window {

void placeWindow(HWND window, const Rect& next) {
  bool placed = WindowTable::instance().with(window, [&](Window& t) {
    if (t.kind == Kind::Dialog) {
      // Each edge shifts as its outer edge does: with rect {0, 0, 100, 80} and client {4, 20, 96,
      // 76}, next {50, 50, 170, 150} gives client {54, 70, 166, 146}. This needs the old rect, so
      // t.rect is assigned afterwards.
      t.client = Rect{t.client.left + next.left - t.rect.left, t.client.top + next.top - t.rect.top,
                      t.client.right + next.right - t.rect.right, t.client.bottom + next.bottom - t.rect.bottom};
    }
    t.rect = next;
  });
  if (placed) {
    tellBackend(window, Change::Rect);
  }
}

}  // namespace plat::window
