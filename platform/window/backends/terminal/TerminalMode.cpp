#include "TerminalMode.h"

#include <curses.h>
#include <sys/eventfd.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

namespace plat::window::terminal {
namespace {

// Signals whose default action ends the process (with or without a core), each of which first
// puts the terminal back; the real-time ones, which end it too, are added at run time, since
// their numbers are only known then.
constexpr int kEnding[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                           SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                           SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
constexpr int kSignalCount = NSIG;

// What a signal handler needs, written before any handler is installed and read by them only
// through async-signal-safe calls.
struct Saved {
  volatile sig_atomic_t active = 0;
  termios mode{};
  char leaving[256] = {};
  std::size_t leavingLength = 0;
  // By signal number: whether it is one of ours, and what it did before.
  bool caught[kSignalCount] = {};
  struct sigaction previous[kSignalCount] = {};
  struct sigaction previousResize = {};
};

template <typename Each>
void forEachEnding(Each each) {
  for (int signal : kEnding) {
    each(signal);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX && signal < kSignalCount; ++signal) {
    each(signal);
  }
}

Saved saved;
// Readable after the terminal changed its size: written by the SIGWINCH handler, read by the loop.
int resizeEvent = -1;
SCREEN* screen = nullptr;
bool colourful = false;
bool exitHookSet = false;
std::string reason;

// Puts the terminal back with async-signal-safe calls only: the escape sequences that leave
// ncurses' screen, then the terminal's own mode as found.
void restoreNow() {
  if (!saved.active) {
    return;
  }
  saved.active = 0;
  ssize_t written = write(STDOUT_FILENO, saved.leaving, saved.leavingLength);
  static_cast<void>(written);
  tcsetattr(STDOUT_FILENO, TCSADRAIN, &saved.mode);
}

void onEndingSignal(int signal, siginfo_t* info, void*) {
  restoreNow();
  if (signal > 0 && signal < kSignalCount && saved.caught[signal]) {
    sigaction(signal, &saved.previous[signal], nullptr);
  }
  // A fault the kernel raised (a bad access, say) comes again from the same instruction once this
  // handler returns, and reaches the previous action as the fault it is (a sanitizer then reports
  // it properly). A signal that was sent is sent again: blocked while this handler runs, it
  // arrives at the previous action (the default one ends the process) as soon as it returns.
  const bool fault =
      info && info->si_code > 0 && (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL);
  if (!fault) {
    raise(signal);
  }
}

void onResize(int) {
  if (resizeEvent >= 0) {
    const std::uint64_t one = 1;
    ssize_t written = write(resizeEvent, &one, sizeof one);
    static_cast<void>(written);
  }
}

void onExit() { restoreNow(); }

void append(const char* sequence) {
  if (!sequence || sequence == reinterpret_cast<const char*>(-1)) {
    return;
  }
  std::size_t length = std::strlen(sequence);
  if (saved.leavingLength + length >= sizeof saved.leaving) {
    return;
  }
  std::memcpy(saved.leaving + saved.leavingLength, sequence, length);
  saved.leavingLength += length;
}

// What leaving takes: mouse reports off, attributes off, the cursor shown, the keypad's
// transmit mode off (else the shell after us gets the arrows' application sequences), the
// alternate screen left. Read from the terminal's description once ncurses has it.
void prepareLeaving(bool mouse) {
  saved.leavingLength = 0;
  const char* mouseKey = tigetstr(const_cast<char*>("kmous"));
  if (mouse && mouseKey && mouseKey != reinterpret_cast<const char*>(-1) && std::strncmp(mouseKey, "\033[", 2) == 0) {
    append("\033[?1006l\033[?1000l");
  }
  append(tigetstr(const_cast<char*>("sgr0")));
  append(tigetstr(const_cast<char*>("cnorm")));
  append(tigetstr(const_cast<char*>("rmkx")));
  append(tigetstr(const_cast<char*>("rmcup")));
}

void installHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_sigaction = onEndingSignal;
  action.sa_flags = SA_SIGINFO;
  forEachEnding([&](int signal) {
    sigaction(signal, nullptr, &saved.previous[signal]);
    // An ignored signal (nohup's SIGHUP) stays ignored: it ends nothing.
    saved.caught[signal] = saved.previous[signal].sa_handler != SIG_IGN;
    if (saved.caught[signal]) {
      sigaction(signal, &action, nullptr);
    }
  });
  struct sigaction resize {};
  sigemptyset(&resize.sa_mask);
  resize.sa_handler = onResize;
  resize.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &resize, &saved.previousResize);
}

void removeHandlers() {
  forEachEnding([](int signal) {
    if (saved.caught[signal]) {
      sigaction(signal, &saved.previous[signal], nullptr);
      saved.caught[signal] = false;
    }
  });
  sigaction(SIGWINCH, &saved.previousResize, nullptr);
}

void startColours() {
  const char* noColor = std::getenv("NO_COLOR");
  colourful = has_colors() && !(noColor && *noColor);
  if (!colourful) {
    return;
  }
  start_color();
  use_default_colors();
  // The focused button: dark text on cyan, readable on light and dark terminals alike.
  init_pair(1, COLOR_BLACK, COLOR_CYAN);
}

// ncurses writes the screen's last cell by writing it one column to the left and inserting that
// column's character again, which a one-column screen does not have: the cell stays blank, and on
// a 1-column terminal that is the state line's first letter. A terminal whose wrap waits for the
// next character (xenl) does not scroll when that cell is written, so it is written as it is and
// the cursor put back where ncurses left it. A terminal that can turn its margin off is handled
// by ncurses itself.
void writeLastCellOfOneColumn() {
  if (COLS != 1 || !eat_newline_glitch || (enter_am_mode && exit_am_mode)) {
    return;
  }
  cchar_t cell;
  wchar_t text[CCHARW_MAX + 1] = {};
  attr_t attributes = A_NORMAL;
  short pair = 0;
  if (mvwin_wch(curscr, LINES - 1, 0, &cell) != OK || getcchar(&cell, text, &attributes, &pair, nullptr) != OK) {
    return;
  }
  // In the locale's encoding: ncurses' stream takes bytes.
  std::string bytes;
  std::mbstate_t state{};
  for (const wchar_t* c = text; *c; ++c) {
    char one[MB_LEN_MAX];
    std::size_t length = std::wcrtomb(one, *c, &state);
    if (length != static_cast<std::size_t>(-1)) {
      bytes.append(one, length);
    }
  }
  int row = getcury(stdscr);
  int col = getcurx(stdscr);
  putp(tiparm(cursor_address, LINES - 1, 0));
  vid_attr(attributes, pair, nullptr);
  std::fputs(bytes.c_str(), stdout);
  vid_attr(A_NORMAL, 0, nullptr);
  putp(tiparm(cursor_address, row, col));
  std::fflush(stdout);
}

}  // namespace

bool TerminalMode::usable() {
  if (!isatty(STDIN_FILENO)) {
    reason = "standard input is not a terminal";
    return false;
  }
  if (!isatty(STDOUT_FILENO)) {
    reason = "standard output is not a terminal";
    return false;
  }
  const char* type = std::getenv("TERM");
  if (!type || !*type) {
    reason = "TERM is not set";
    return false;
  }
  int error = 0;
  if (setupterm(type, STDOUT_FILENO, &error) != OK) {
    reason = std::string("unknown terminal type \"") + type + "\"";
    return false;
  }
  // A terminal that cannot place its cursor (TERM=dumb) cannot show a dialog.
  const char* move = tigetstr(const_cast<char*>("cup"));
  bool canMove = move && move != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  if (!canMove) {
    reason = std::string("terminal \"") + type + "\" cannot place its cursor";
    return false;
  }
  reason.clear();
  return true;
}

const char* TerminalMode::why() { return reason.c_str(); }

bool TerminalMode::enter() {
  if (saved.active) {
    return true;
  }
  if (resizeEvent < 0) {
    resizeEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (resizeEvent < 0) {
      return false;
    }
  }
  if (tcgetattr(STDOUT_FILENO, &saved.mode) != 0) {
    return false;
  }
  // ncurses writes the terminal's own character set only under the user's locale.
  std::setlocale(LC_CTYPE, "");
  installHandlers();
  if (screen) {
    // Back after leave(): ncurses restores its own mode at the next refresh.
    reset_prog_mode();
  } else {
    screen = newterm(nullptr, stdout, stdin);
    if (!screen) {
      removeHandlers();
      return false;
    }
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    // Esc alone is told from the start of a key's sequence by the bytes that follow it: a key's
    // whole sequence arrives at once, so a short wait is plenty.
    set_escdelay(25);
    startColours();
  }
  curs_set(0);
  mmask_t mouse = mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON1_CLICKED, nullptr);
  // Presses and releases come as they happen: no waiting to see whether a press becomes a click.
  mouseinterval(0);
  prepareLeaving(mouse != 0);
  saved.active = 1;
  if (!exitHookSet) {
    exitHookSet = true;
    std::atexit(onExit);
  }
  return true;
}

void TerminalMode::leave() {
  if (!saved.active) {
    return;
  }
  mousemask(0, nullptr);
  curs_set(1);
  endwin();
  saved.active = 0;
  // endwin puts back what ncurses saw at the start; this is what was found before it started.
  tcsetattr(STDOUT_FILENO, TCSADRAIN, &saved.mode);
  removeHandlers();
}

void TerminalMode::refresh() {
  ::refresh();
  writeLastCellOfOneColumn();
}

bool TerminalMode::active() { return saved.active != 0; }

bool TerminalMode::colours() { return colourful; }

int TerminalMode::resizeFd() { return resizeEvent; }

bool TerminalMode::takeResize() {
  std::uint64_t count = 0;
  return resizeEvent >= 0 && read(resizeEvent, &count, sizeof count) == sizeof count;
}

}  // namespace plat::window::terminal
