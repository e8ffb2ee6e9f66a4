#pragma once
// The modal dialog base. T names its template as `static const UINT TemplateId` and overrides
// MapMessage with its message map.
#include "platform/framework/DialogCore.h"

namespace plat::framework {

template <class T>
class ModalDialog : public DialogCore {
 public:
  // Runs the dialog from T's template with `owner` (may be null) and hands initParam to WM_INITDIALOG.
  // The value the dialog was ended with, or -1 with the last error set when it could not be shown.
  INT_PTR DoModal(HWND owner, LPARAM initParam = 0) { return RunModal(T::TemplateId, owner, initParam); }
};

}  // namespace plat::framework
