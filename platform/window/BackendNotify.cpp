/*
 * Passes changes in the model on to the backend, working from a copy of the window's table entry.
 */
#include "BackendNotify.h"

#include "ProcessBackend.h"
#include "WindowTable.h"
#include "resources/IconTable.h"

namespace plat::window {

void tellBackend(HWND window, Change what) {
  std::optional<Window> copy = WindowTable::instance().copy(window);
  // createDialog sets created only after the backend has accepted the window, so no change is
  // reported for one it does not know.
  if (!copy || !copy->created) {
    return;
  }
  if (Backend* backend = processBackend()) {
    backend->windowChanged(viewOf(*copy), what);
  }
}

void tellIcon(HWND dialog, IconSize size, HICON icon) {
  std::optional<Window> copy = WindowTable::instance().copy(dialog);
  if (!copy || !copy->created) {
    return;
  }
  Backend* backend = processBackend();
  if (!backend) {
    return;
  }
  const IconImage* image = iconImage(icon);
  backend->iconChanged(dialog, size, image ? *image : IconImage{});
}

}  // namespace plat::window
