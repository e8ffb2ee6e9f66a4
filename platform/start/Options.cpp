/*
 * Sorts the command line into one of four answers, then gives that answer and turns it into an
 * exit code. readOptions only fills in an Options and writes nothing. answerOptions does the
 * output, through print for the texts on standard output and straight to standard error for a
 * misuse.
 */
#include "start/Options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "radiolet_version.h"

namespace plat::start {
namespace {

const char kUsage[] =
    "usage: radiolet [--help | --version]\n"
    "\n"
    "Radiolet is one small window that says whether the Bluetooth radio is on and\n"
    "has one button that switches it; it follows the radio live, whatever switched\n"
    "it. Without a display, in a terminal, it draws the same window there.\n"
    "\n"
    "options:\n"
    "  -h, --help     print this text\n"
    "  -V, --version  print Radiolet's version\n"
    "\n"
    "environment:\n"
    "  RADIOLET_RADIO           sim: a simulated radio instead of BlueZ's\n"
    "  RADIOLET_SIM_DIR         where the simulated radio lives\n"
    "                           (default: $XDG_RUNTIME_DIR/radiolet)\n"
    "  RADIOLET_WINDOW          gtk or terminal: the only kind of window tried\n"
    "  NO_COLOR                 no colour in a terminal\n"
    "  DBUS_SYSTEM_BUS_ADDRESS  the system bus on which BlueZ is looked for\n"
    "\n"
    "exit status:\n"
    "  0    --help or --version answered\n"
    "  1    the answer could not be written\n"
    "  2    the window was closed; or an unknown option\n"
    "  255  no window could be shown (one line on standard error says why)\n"
    "  70   stopped by an internal failure (said on standard error)\n";

bool is(const char* argument, const char* shortName, const char* longName) {
  return std::strcmp(argument, shortName) == 0 || std::strcmp(argument, longName) == 0;
}

// 0 once text is written and flushed; else 1, after saying why on standard error.
int print(const char* text, const char* program) {
  // Cleared first so that an error left by some earlier call is not given as the reason. A failure
  // that leaves errno at 0 is reported as EIO.
  errno = 0;
  // fputs may do no more than fill the buffer, so a full disk can show itself only at the flush.
  // Both must succeed for 0.
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) {
    return 0;
  }
  std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(errno != 0 ? errno : EIO));
  return 1;
}

}  // namespace

Options readOptions(int argc, const char* const* argv) {
  Options options;
  // Every path through the body leaves the loop, so the first argument alone decides: "--help
  // --other" is Help, and "--other" is not looked at.
  for (int k = 1; k < argc && argv[k] != nullptr; ++k) {
    const char* argument = argv[k];
    // A lone "-" counts as an operand, not an option, and so does an empty argument, whose first
    // character is not '-'.
    if (std::strcmp(argument, "--") == 0 || argument[0] != '-' || argument[1] == '\0') {
      break;
    }
    if (is(argument, "-h", "--help")) {
      options.answer = Options::Answer::Help;
    } else if (is(argument, "-V", "--version")) {
      options.answer = Options::Answer::Version;
    } else {
      options.answer = Options::Answer::Misuse;
      options.unknown = argument;
    }
    return options;
  }
  return options;
}

int answerOptions(const Options& options, const char* program) {
  switch (options.answer) {
    case Options::Answer::Help:
      return print(kUsage, program);
    case Options::Answer::Version:
      return print("radiolet " RADIOLET_VERSION "\n", program);
    case Options::Answer::Misuse:
      std::fprintf(stderr, "%s: unknown option '%s' (try --help)\n", program, options.unknown.c_str());
      return 2;
    case Options::Answer::OpenWindow:
      break;
  }
  return 0;
}

}  // namespace plat::start
