#pragma once
// The window wrapper: one window handle and the calls the program makes on that window.
#include "platform/window.h"

namespace plat::framework {

class Window {
 public:
  Window() = default;
  explicit Window(HWND handle) : m_handle(handle) {}

  HWND Handle() const { return m_handle; }
  bool HasWindow() const { return m_handle != nullptr; }
  void Attach(HWND handle) { m_handle = handle; }
  // The handle held until now; the wrapper holds none afterwards.
  HWND Detach();

  // The child window with that id, or null.
  HWND GetDlgItem(int id) const;
  BOOL SetWindowText(LPCWSTR text) const;
  // The receiving window procedure's result; 0 without a window.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL EndDialog(INT_PTR result) const;
  // The icon the window used before for that size, or null.
  HICON SetIcon(HICON icon, bool big) const;

  // Moves the window, without resizing it, to the centre of `reference`: when null, the owner of a
  // top-level window. A reference that is missing or not visible gives way to the work area. The window
  // is then kept inside the work area (its left and top edges where it is larger). Z order and
  // activation stay as they are. FALSE when this wrapper holds no window or the move failed.
  BOOL Center(HWND reference = nullptr) const;

 protected:
  HWND m_handle = nullptr;
};

}  // namespace plat::framework
