/*
 * Asks the kernel through the TIOCGWINSZ ioctl, and replaces both dimensions together when either
 * one is zero.
 */
#include "TerminalSize.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace plat::window::terminal {

TerminalSize terminalSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return TerminalSize{80, 24};
  }
  return TerminalSize{size.ws_col, size.ws_row};
}

}  // namespace plat::window::terminal
