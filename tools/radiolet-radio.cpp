// radiolet-radio: read, switch and watch the Bluetooth radio from a shell.
#include <cstdio>
#include <cstring>
#include <vector>

#include "RadioCommands.h"
#include "WatchCommand.h"
#include "platform/bluetooth.h"
#include "radiolet_version.h"

namespace {

const char kUsage[] =
    "usage: radiolet-radio [--verbose] COMMAND\n"
    "\n"
    "commands:\n"
    "  status       print the radio's state: off, on (connectable) or on (discoverable)\n"
    "  on           switch the radio on, discoverable (as Radiolet's Enable does)\n"
    "  connectable  switch the radio on, connectable but not discoverable\n"
    "  off          switch the radio off\n"
    "  watch        print up or down for each time the radio comes up or goes down, until Ctrl-C\n"
    "  --help       print this list\n"
    "  --version    print radiolet-radio's version\n"
    "\n"
    "--verbose adds the platform's error number to a failure's line.\n"
    "\n"
    "RADIOLET_RADIO=bluez|sim chooses the radio (default: BlueZ when it answers, else the simulated one);\n"
    "RADIOLET_SIM_DIR is where the simulated radio lives.\n";

}  // namespace

int main(int argc, char** argv) {
  // --verbose may come before or after the command; everything else is the command and its arguments.
  bool verbose = false;
  std::vector<const char*> words;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--verbose") == 0 || std::strcmp(argv[i], "-v") == 0) {
      verbose = true;
    } else {
      words.push_back(argv[i]);
    }
  }
  if (words.empty()) {
    std::fputs("radiolet-radio: no command given (try --help)\n", stderr);
    return 2;
  }
  const char* command = words[0];
  if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0 || std::strcmp(command, "help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (std::strcmp(command, "--version") == 0) {
    std::fputs("radiolet-radio " RADIOLET_VERSION "\n", stdout);
    return 0;
  }
  if (words.size() > 1) {
    std::fprintf(stderr, "radiolet-radio: %s takes no arguments (try --help)\n", command);
    return 2;
  }
  if (std::strcmp(command, "status") == 0) {
    return RunStatus(verbose);
  }
  if (std::strcmp(command, "on") == 0) {
    return RunSetMode(BTH_DISCOVERABLE, verbose);
  }
  if (std::strcmp(command, "connectable") == 0) {
    return RunSetMode(BTH_CONNECTABLE, verbose);
  }
  if (std::strcmp(command, "off") == 0) {
    return RunSetMode(BTH_POWER_OFF, verbose);
  }
  if (std::strcmp(command, "watch") == 0) {
    return RunWatch(verbose);
  }
  std::fprintf(stderr, "radiolet-radio: unknown command '%s' (try --help)\n", command);
  return 2;
}
