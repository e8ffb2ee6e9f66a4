#pragma once
// Which messages a dialog procedure answers with its own return value: part of the window contract
// that every dialog procedure relies on. The window core reads the answer that way and the dialog
// framework writes it that way, so both take the list from here.
#include "platform/window.h"

namespace plat::window {

// For every other message the procedure returns whether it handled it and leaves the result in
// DWLP_MSGRESULT.
inline bool answersDirectly(UINT message) {
  switch (message) {
    case WM_INITDIALOG:
    case 0x002E:  // WM_VKEYTOITEM
    case 0x002F:  // WM_CHARTOITEM
    case 0x0037:  // WM_QUERYDRAGICON
    case 0x0039:  // WM_COMPAREITEM
      return true;
    default:
      return message >= 0x0132 && message <= 0x0138;  // the WM_CTLCOLOR messages
  }
}

}  // namespace plat::window
