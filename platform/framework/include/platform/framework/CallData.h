#pragma once
// The entry through which the platform reaches one dialog object's message handling.
#include "platform/window.h"

namespace plat::framework {

class DialogCore;

// Kept inside the dialog object, so preparing it never allocates. While the dialog waits for its
// window it is the record that links it to the creating thread; once attached, it is what the start
// procedure finds by the window's handle.
struct CallData {
  DialogCore* dialog = nullptr;
  DWORD threadId = 0;           // the thread that creates the window
  HWND window = nullptr;        // once attached
  DLGPROC procedure = nullptr;  // what the start procedure hands every message to, once attached
  CallData* next = nullptr;     // the next record of the same list: waiting, or attached
};

}  // namespace plat::framework
