#include "RadioCommands.h"

#include <cstdio>
#include <string>

#include "ErrorText.h"
#include "platform/bluetooth.h"

int RunStatus(bool verbose) {
  DWORD mode = 0;
  const int result = BthGetMode(&mode);
  if (result != 0) {
    std::fputs(FailureLine("cannot read the radio", static_cast<DWORD>(result), verbose).c_str(), stderr);
    return 1;
  }
  switch (mode) {
    case BTH_POWER_OFF:
      std::puts("off");
      return 0;
    case BTH_CONNECTABLE:
      std::puts("on (connectable)");
      return 0;
    case BTH_DISCOVERABLE:
      std::puts("on (discoverable)");
      return 0;
    default:
      std::fprintf(stderr, "radiolet-radio: the radio reports an unknown mode %u\n", static_cast<unsigned>(mode));
      return 1;
  }
}

int RunSetMode(DWORD mode, bool verbose) {
  const int result = BthSetMode(mode);
  static const char* const kWhat[] = {"off", "on (connectable)", "on"};
  if (result == static_cast<int>(ERROR_IO_PENDING) && mode <= 2) {
    // The radio is at work on it (a slow controller): not a failure, but not done either.
    std::fprintf(stderr, "radiolet-radio: the radio is still switching %s\n", kWhat[mode]);
    return 1;
  }
  if (result != 0) {
    const std::string doing = std::string("cannot switch the radio ") + (mode <= 2 ? kWhat[mode] : "to that mode");
    std::fputs(FailureLine(doing, static_cast<DWORD>(result), verbose).c_str(), stderr);
    return 1;
  }
  return 0;
}
