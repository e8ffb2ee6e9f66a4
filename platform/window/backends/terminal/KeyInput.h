#pragma once
// What a key read from the terminal means to the dialog.

namespace plat::window::terminal {

enum class KeyMeaning {
  None,     // not one of the dialog's keys
  Dialog,   // one of the platform's dialog keys: see virtualKey
  Close,    // Ctrl+C: the dialog is closed, as its close box would
  Repaint,  // Ctrl+L: draw the screen anew, as terminal programs do
  Mouse,    // a mouse report waits to be read
};

struct Key {
  KeyMeaning meaning = KeyMeaning::None;
  int virtualKey = 0;  // VK_RETURN, VK_ESCAPE, VK_SPACE or VK_TAB for KeyMeaning::Dialog
};

// The meaning of what wget_wch gave: `isFunctionKey` when it returned KEY_CODE_YES (then `code`
// is a KEY_ value), else `code` is a character.
Key keyFrom(bool isFunctionKey, unsigned code);

}  // namespace plat::window::terminal
