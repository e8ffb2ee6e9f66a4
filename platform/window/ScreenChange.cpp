#include "ScreenChange.h"

#include <vector>

#include "ProcessBackend.h"
#include "ThreadWindows.h"
#include "WindowPlacement.h"
#include "WindowTable.h"

namespace plat::window {
namespace {

// One axis: the start of `size` centred on [lo, hi), or lo when it does not fit. The extent and
// the size are halved apart, so a span left of or above the origin rounds as one right of it.
int centredStart(int size, int lo, int hi) { return size > hi - lo ? lo : lo + (hi - lo) / 2 - size / 2; }

}  // namespace

void centreDialogsOnWorkArea() {
  Backend* backend = processBackend();
  if (!backend) {
    return;
  }
  const Rect area = backend->workArea();
  // The handles first: each move is told to the backend, whose code runs before the next.
  std::vector<HWND> dialogs;
  for (const ModalRun* run : thisThread().modal) {
    dialogs.push_back(run->dialog);
  }
  for (HWND dialog : dialogs) {
    std::optional<Window> w = WindowTable::instance().copy(dialog);
    if (!w || !w->visible()) {
      continue;
    }
    const int left = centredStart(w->rect.width(), area.left, area.right);
    const int top = centredStart(w->rect.height(), area.top, area.bottom);
    placeWindow(dialog, Rect{left, top, left + w->rect.width(), top + w->rect.height()});
  }
}

}  // namespace plat::window
