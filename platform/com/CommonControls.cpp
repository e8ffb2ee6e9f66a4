// The common controls' initialisation: the classes the program's dialogs use are built in, so
// the call only checks its argument.
#include "platform/commctrl.h"
#include "platform/kernel.h"

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
