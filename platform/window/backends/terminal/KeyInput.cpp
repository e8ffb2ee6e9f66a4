#include "KeyInput.h"

#include <curses.h>

#include "platform/window.h"

namespace plat::window::terminal {

Key keyFrom(bool isFunctionKey, unsigned code) {
  if (isFunctionKey) {
    switch (code) {
      case KEY_ENTER:
        return Key{KeyMeaning::Dialog, VK_RETURN};
      // Shift+Tab goes the other way round the tab stops; with one tab stop, it is Tab's move.
      case KEY_BTAB:
        return Key{KeyMeaning::Dialog, VK_TAB};
      case KEY_MOUSE:
        return Key{KeyMeaning::Mouse, 0};
      default:
        return Key{};
    }
  }
  switch (code) {
    // Raw input keeps carriage return as the terminal sends it for Enter; a line feed (Ctrl+J)
    // is Enter to most programs too.
    case '\r':
    case '\n':
      return Key{KeyMeaning::Dialog, VK_RETURN};
    case ' ':
      return Key{KeyMeaning::Dialog, VK_SPACE};
    case '\t':
      return Key{KeyMeaning::Dialog, VK_TAB};
    case 0x1B:
      return Key{KeyMeaning::Dialog, VK_ESCAPE};
    case 0x03:
      return Key{KeyMeaning::Close, 0};
    case 0x0C:
      return Key{KeyMeaning::Repaint, 0};
    default:
      return Key{};
  }
}

}  // namespace plat::window::terminal
