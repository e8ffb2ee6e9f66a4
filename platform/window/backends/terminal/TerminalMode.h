#pragma once
// The terminal while the dialog is shown: ncurses on standard input and output, input raw (so
// Ctrl+C is a key of the dialog's, not a signal), no echo, the cursor hidden, mouse reports on,
// the alternate screen if the terminal has one. Whatever ends the program puts the terminal back
// as it was found: leave(), the process's exit, or a signal that ends the process (the signal
// then does what it would have done).

namespace plat::window::terminal {

class TerminalMode {
 public:
  // Whether a dialog can be shown here: standard input and output are terminals and the terminal
  // type is known. False with why() saying which is missing.
  static bool usable();
  static const char* why();

  // Enters the dialog's mode; false when ncurses could not start (nothing changed then).
  static bool enter();
  // Back to the terminal's mode as found; nothing when not entered.
  static void leave();
  static bool active();

  // ncurses' refresh, and the last cell of a one-column screen, which ncurses leaves blank.
  static void refresh();

  // True when colours may be used: the terminal has them and NO_COLOR is not set.
  static bool colours();

  // A descriptor that is readable after the terminal changed its size; takeResize() lowers it.
  static int resizeFd();
  static bool takeResize();
};

}  // namespace plat::window::terminal
