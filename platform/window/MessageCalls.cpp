// The message calls of the window surface: sending, posting, registering names.
#include "Dispatch.h"
#include "MessageNames.h"
#include "PostedQueue.h"
#include "WindowTable.h"
#include "platform/window.h"

using plat::window::Window;
using plat::window::WindowTable;

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD owner = 0;
  // The owner's thread id is taken out of the table first, so delivery happens after the callback
  // has ended.
  if (!WindowTable::instance().with(window, [&](Window& w) { owner = w.threadId; })) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // A send to another thread's window is refused at once instead of waiting for that thread.
  if (owner != GetCurrentThreadId()) {
    SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
    return 0;
  }
  return plat::window::deliver(window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Sharing ownership keeps the queue alive through the post, even if the window goes away after
  // the lookup.
  std::shared_ptr<plat::window::PostedQueue> queue;
  if (!WindowTable::instance().with(window, [&](Window& w) { queue = w.queue; }) || !queue) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  MSG posted{};
  posted.hwnd = window;
  posted.message = message;
  posted.wParam = wParam;
  posted.lParam = lParam;
  if (!queue->post(posted)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

UINT RegisterWindowMessageW(LPCWSTR name) {
  UINT number = plat::window::MessageNames::instance().registerName(name);
  if (number == 0) {
    // registerName returns 0 both for a bad name and for exhausted numbers, so the name is checked
    // again to pick the error.
    SetLastError(name && *name ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
  }
  return number;
}
