#pragma once
// One window of the core's model: what the window calls read and change.
#include <memory>
#include <string>

#include "Backend.h"
#include "platform/window.h"

namespace plat::window {

class PostedQueue;

struct Window {
  HWND handle = nullptr;
  Kind kind = Kind::Dialog;
  int id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::u16string text;
  // A dialog's outer frame and client area in screen coordinates; a control's rectangle in
  // its dialog's client coordinates (client unused).
  Rect rect;
  Rect client;
  HWND parent = nullptr;  // a control's dialog
  HWND owner = nullptr;   // a dialog's owner
  DLGPROC proc = nullptr;
  DWORD threadId = 0;
  std::shared_ptr<PostedQueue> queue;  // the owning thread's
  LONG_PTR userData = 0;
  // A dialog's own.
  LONG_PTR msgResult = 0;
  LONG_PTR dialogUser = 0;
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  int defaultId = 0;     // the default push button's id; 0 when there is none
  HWND focus = nullptr;  // the control that last had the focus in this dialog
  std::u16string fontFace;
  int fontPointSize = 0;
  bool created = false;  // the backend has been told of the window

  // WS_VISIBLE is the window's own visibility.
  bool visible() const { return (style & WS_VISIBLE) != 0; }
  void setVisible(bool shown) { style = shown ? (style | WS_VISIBLE) : (style & ~static_cast<DWORD>(WS_VISIBLE)); }
};

// What the backend may read of the window.
WindowView viewOf(const Window& window);

}  // namespace plat::window
