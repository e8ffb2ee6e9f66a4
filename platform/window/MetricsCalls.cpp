// Screen metrics and the work area, as the process's backend gives them.
#include "ProcessBackend.h"
#include "platform/window.h"

int GetSystemMetrics(int index) {
  plat::window::Backend* backend = plat::window::processBackend();
  // Without a backend the metric is 0 and the last error is left untouched, so callers cannot tell
  // this from a real 0.
  return backend ? backend->systemMetric(index) : 0;
}

BOOL SystemParametersInfoW(UINT action, UINT, LPVOID data, UINT) {
  // The two unnamed parameters are ignored, and arguments are checked before a backend is chosen.
  if (action != SPI_GETWORKAREA || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  plat::window::Backend* backend = plat::window::processBackend();
  if (!backend) {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  plat::window::Rect area = backend->workArea();
  *static_cast<RECT*>(data) = RECT{area.left, area.top, area.right, area.bottom};
  return TRUE;
}
