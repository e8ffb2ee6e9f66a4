/*
 * Ends a modal run by marking it; no window is destroyed here, and a later call during the run
 * replaces the result.
 */
#include "DialogEnd.h"

#include "ThreadWindows.h"
#include "WindowTable.h"

namespace plat::window {

bool endModalDialog(HWND dialog, INT_PTR result) {
  ModalRun* run = thisThread().runOf(dialog);
  if (!run || !WindowTable::instance().copy(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  run->ended = true;
  run->result = result;
  return true;
}

}  // namespace plat::window
