/*
 * Carries out the commands that read or change the radio's mode once and then end. The mode comes
 * from BthGetMode and goes out through BthSetMode; answers go to standard output, failures to
 * standard error. RunToggle reads first and then leaves the change, with its messages, to
 * RunSetMode.
 */
#include "RadioCommands.h"

#include <cstdio>
#include <string>

#include "RfkillBlocks.h"
#include "SayFailure.h"
#include "StandardOutput.h"
#include "platform/bluetooth.h"

namespace {

// ERROR_SUCCESS with the mode, else the failure said on standard error.
int ReadMode(DWORD& mode, bool verbose) {
  const int result = BthGetMode(&mode);
  if (result != 0) {
    SayFailure("cannot read the radio", static_cast<DWORD>(result), verbose);
  }
  return result;
}

}  // namespace

int RunStatus(bool verbose) {
  CRfkillBlocks blocks;
  DWORD mode = 0;
  if (ReadMode(mode, verbose) != 0) {
    return 1;
  }
  static const char* const kStates[] = {"off", "on (connectable)", "on (discoverable)"};
  // Keeps the index below inside kStates, which has a name for modes 0 to 2 only.
  if (mode > BTH_DISCOVERABLE) {
    std::fprintf(stderr, "radiolet-radio: the radio reports an unknown mode %u\n", static_cast<unsigned>(mode));
    return 1;
  }
  PrintLine(kStates[mode]);
  const std::string blocked = blocks.Line();
  if (!blocked.empty()) {
    PrintLine(blocked);
  }
  return 0;
}

int RunSetMode(DWORD mode, bool verbose) {
  const int result = BthSetMode(mode);
  static const char* const kWhat[] = {"off", "on (connectable)", "on"};
  // The check on mode comes before kWhat is indexed; a pending mode above 2 falls through to the
  // general failure below.
  if (result == static_cast<int>(ERROR_IO_PENDING) && mode <= 2) {
    // The radio is at work on it (a slow controller): not a failure, but not done either.
    std::fprintf(stderr, "radiolet-radio: the radio is still switching %s\n", kWhat[mode]);
    return 1;
  }
  if (result != 0) {
    const std::string doing = std::string("cannot switch the radio ") + (mode <= 2 ? kWhat[mode] : "to that mode");
    SayFailure(doing, static_cast<DWORD>(result), verbose);
    return 1;
  }
  return 0;
}

int RunToggle(bool verbose) {
  DWORD mode = 0;
  if (ReadMode(mode, verbose) != 0) {
    return 1;
  }
  // Connectable counts as on, so it too is switched off.
  return RunSetMode(mode == BTH_POWER_OFF ? BTH_DISCOVERABLE : BTH_POWER_OFF, verbose);
}
