#pragma once
// A window's text: stored as a copy, read back into the caller's buffer.
#include "platform/window.h"

namespace plat::window {

// Copies text (null: empty) into the window and tells the backend; false when it is no window.
bool storeText(HWND window, LPCWSTR text);
// Characters copied into buffer[0, size - 1], zero-terminated; 0 (nothing written) for size < 1,
// a null buffer or no window.
int copyText(HWND window, LPWSTR buffer, int size);
// The text's length; 0 for no window.
int textLength(HWND window);

}  // namespace plat::window
