/*
 * Builds the backend's view of a window from the model, giving a dialog's owner and a control's
 * dialog through the same parent field.
 */
#include "Window.h"

namespace plat::window {

WindowView viewOf(const Window& window) {
  WindowView view;
  view.handle = window.handle;
  view.kind = window.kind;
  view.parent = window.kind == Kind::Dialog ? window.owner : window.parent;
  view.id = window.id;
  view.style = window.style;
  view.text = window.text;
  view.rect = window.rect;
  if (window.kind == Kind::Dialog) {
    // Shifted to the origin: a client area of {104, 130, 404, 330} on the screen becomes {0, 0,
    // 300, 200}.
    view.client = Rect{0, 0, window.client.width(), window.client.height()};
  }
  view.visible = window.visible();
  // The button type is a number within the style, not a flag, so the masked value is compared
  // whole.
  view.isDefault = window.kind == Kind::Button && (window.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  view.fontFace = window.fontFace;
  view.fontPointSize = window.fontPointSize;
  return view;
}

}  // namespace plat::window
