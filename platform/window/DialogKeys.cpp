/*
 * Turns keys and button presses into decisions without carrying them out: the result is a Command
 * or a window to focus, and the caller acts on it. Facts come from WindowTable, mostly as copies,
 * and only setDefaultButton changes the table. The default id it stores there is what Enter later
 * looks up in dialogKey, while Space goes through clickOf and so follows the rules of a click.
 */
#include "DialogKeys.h"

#include "Focus.h"
#include "WindowTable.h"

namespace plat::window {
namespace {

bool enabled(const Window& w) { return !(w.style & WS_DISABLED); }

bool isPushButton(const Window& w) {
  // The type is a number in the low style bits, not a flag, and BS_PUSHBUTTON is zero, so it must
  // be masked out and compared whole.
  DWORD type = w.style & BS_TYPEMASK;
  return w.kind == Kind::Button && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

}  // namespace

Command commandOf(HWND dialog, int id) { return Command{dialog, id, WindowTable::instance().control(dialog, id)}; }

std::optional<Command> clickOf(HWND button) {
  std::optional<Window> w = WindowTable::instance().copy(button);
  if (!w || w->kind != Kind::Button || !enabled(*w) || !w->parent) {
    return std::nullopt;
  }
  return Command{w->parent, w->id, button};
}

void setDefaultButton(HWND dialog, int id) {
  WindowTable& table = WindowTable::instance();
  table.with(dialog, [&](Window& d) { d.defaultId = id; });
  for (HWND control : table.controls(dialog)) {
    table.with(control, [&](Window& c) {
      if (!isPushButton(c)) {
        return;
      }
      // Every other push button goes back to BS_PUSHBUTTON, so the former default loses its mark;
      // style bits outside the type mask are kept.
      c.style = (c.style & ~static_cast<DWORD>(BS_TYPEMASK)) | (c.id == id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    });
  }
}

KeyEffect dialogKey(HWND dialog, HWND focus, int virtualKey) {
  WindowTable& table = WindowTable::instance();
  switch (virtualKey) {
    case VK_RETURN: {
      std::optional<Window> d = table.copy(dialog);
      if (!d) {
        return {};
      }
      int id = d->defaultId ? d->defaultId : IDOK;
      std::optional<Window> button = table.copy(table.control(dialog, id));
      // A disabled default button takes no Enter, as it takes no click.
      if (button && !enabled(*button)) {
        return {};
      }
      return {commandOf(dialog, id)};
    }
    case VK_ESCAPE:
      return {commandOf(dialog, IDCANCEL)};
    case VK_SPACE: {
      std::optional<Window> w = table.copy(focus);
      if (w && w->parent == dialog && isPushButton(*w)) {
        // clickOf still checks the style, so Space on a disabled button yields no command.
        return {clickOf(focus)};
      }
      return {};
    }
    case VK_TAB:
      return {std::nullopt, nextTabStop(dialog, focus)};
    default:
      return {};
  }
}

}  // namespace plat::window
