#pragma once
// One modal run of a dialog from a template, start to end.
#include "platform/window.h"

namespace plat::window {

// DialogBoxIndirectParamW: the value given to EndDialog, or -1 with the last error set.
INT_PTR runModalDialog(LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC proc, LPARAM initParam);

}  // namespace plat::window
