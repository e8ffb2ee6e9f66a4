// radiolet-radio: read, switch and watch the Bluetooth radio from a shell.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RadioCommands.h"
#include "StandardOutput.h"
#include "WatchCommand.h"
#include "platform/bluetooth.h"
#include "radiolet_version.h"

namespace {

// An array rather than a pointer, because Run takes the text's length from sizeof.
const char kUsage[] =
    "usage: radiolet-radio [--verbose] COMMAND\n"
    "\n"
    "Reads, switches and watches the Bluetooth radio, the one Radiolet's window shows.\n"
    "\n"
    "commands:\n"
    "  status       print the radio's state: off, on (connectable) or on (discoverable);\n"
    "               where rfkill blocks the radio, a second line: blocked: soft, hard or both\n"
    "  on           switch the radio on, discoverable (as Radiolet's Enable does)\n"
    "  connectable  switch the radio on, connectable but not discoverable\n"
    "  off          switch the radio off\n"
    "  toggle       switch the radio off if it is on, else on (as on does)\n"
    "  watch        print up or down for the radio's state now, then each time it comes up or\n"
    "               goes down, until Ctrl-C\n"
    "  --help       print this list (also -h)\n"
    "  --version    print radiolet-radio's version (also -V)\n"
    "\n"
    "--verbose (-v) adds the cause of a failure in Linux's own terms (errno or D-Bus error name).\n"
    "\n"
    "environment:\n"
    "  RADIOLET_RADIO    sim: the simulated radio instead of BlueZ's\n"
    "  RADIOLET_SIM_DIR  where the simulated radio lives (default: $XDG_RUNTIME_DIR/radiolet)\n"
    "\n"
    "exit status: 0 done, 1 the radio could not be read or switched, 2 a wrong command line.\n";

// The whole word must match, so "-vv" is not "-v". A null shortName means the word has no short
// form.
bool Is(const char* word, const char* longName, const char* shortName) {
  return std::strcmp(word, longName) == 0 || (shortName != nullptr && std::strcmp(word, shortName) == 0);
}

// Returns the exit code: 2 for a wrong command line, else what the command gives. Help and version
// are tried before the count of words, so extra words after them are ignored, while "status now"
// is refused.
int Run(const std::vector<const char*>& words, bool verbose) {
  if (words.empty()) {
    std::fputs("radiolet-radio: no command given (try --help)\n", stderr);
    return 2;
  }
  const char* command = words[0];
  if (Is(command, "--help", "-h") || Is(command, "help", nullptr)) {
    // sizeof counts the closing null as well; taking off 2 drops it and the last newline, which
    // PrintLine adds again.
    PrintLine(std::string(kUsage, sizeof kUsage - 2));
    // A failed print is not looked at here, since FinishOutput turns it into exit code 1.
    return 0;
  }
  if (Is(command, "--version", "-V")) {
    PrintLine("radiolet-radio " RADIOLET_VERSION);
    return 0;
  }
  if (words.size() > 1) {
    std::fprintf(stderr, "radiolet-radio: %s takes no arguments (try --help)\n", command);
    return 2;
  }
  if (Is(command, "status", nullptr)) {
    return RunStatus(verbose);
  }
  if (Is(command, "on", nullptr)) {
    return RunSetMode(BTH_DISCOVERABLE, verbose);
  }
  if (Is(command, "connectable", nullptr)) {
    return RunSetMode(BTH_CONNECTABLE, verbose);
  }
  if (Is(command, "off", nullptr)) {
    return RunSetMode(BTH_POWER_OFF, verbose);
  }
  if (Is(command, "toggle", nullptr)) {
    return RunToggle(verbose);
  }
  if (Is(command, "watch", nullptr)) {
    return RunWatch(verbose);
  }
  // Options that are not known end here too, because main passes on everything except the verbose
  // flag as a word.
  std::fprintf(stderr, "radiolet-radio: unknown command '%s' (try --help)\n", command);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // --verbose may come before or after the command; everything else is the command and its arguments.
  bool verbose = false;
  // The pointers are argv's own, which last as long as the program, so no text is copied.
  std::vector<const char*> words;
  for (int i = 1; i < argc; ++i) {
    if (Is(argv[i], "--verbose", "-v")) {
      verbose = true;
    } else {
      words.push_back(argv[i]);
    }
  }
  // Run has to finish first: its lines may still be buffered, and only the flush in FinishOutput
  // shows whether they could be written. "-v status" and "status -v" both arrive as the one word
  // "status" with verbose set.
  return FinishOutput(Run(words, verbose));
}
