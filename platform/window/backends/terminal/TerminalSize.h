#pragma once
// The size of the terminal on standard output, asked of the kernel each time.

namespace plat::window::terminal {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

// The terminal's size now; 80 by 24, the size every terminal can show, when the kernel knows none
// (a serial line that was never told its size reports 0 by 0).
TerminalSize terminalSize();

}  // namespace plat::window::terminal
