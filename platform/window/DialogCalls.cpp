// The dialog calls of the window surface.
#include "DialogEnd.h"
#include "ModalDialog.h"
#include "WindowTable.h"
#include "platform/window.h"

using plat::window::WindowTable;

INT_PTR DialogBoxIndirectParamW(HINSTANCE, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC dialogProc,
                                LPARAM initParam) {
  return plat::window::runModalDialog(dialogTemplate, owner, dialogProc, initParam);
}

BOOL EndDialog(HWND dialog, INT_PTR result) { return plat::window::endModalDialog(dialog, result) ? TRUE : FALSE; }

HWND GetDlgItem(HWND dialog, int id) {
  // Checked first so that a dead dialog and a missing control leave different error codes.
  if (!IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND control = WindowTable::instance().control(dialog, id);
  if (!control) {
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  }
  return control;
}

int GetDlgCtrlID(HWND control) {
  int id = 0;
  // A control's id may itself be 0, so the return value alone does not tell failure. The last
  // error does, and success leaves it as it was, so a caller must clear it beforehand.
  if (!WindowTable::instance().with(control, [&](plat::window::Window& w) { id = w.id; })) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  }
  return id;
}
