#include "RadioCommands.h"

#include <cstdio>

#include "ErrorText.h"
#include "platform/bluetooth.h"

int RunStatus() {
  DWORD mode = 0;
  const int result = BthGetMode(&mode);
  if (result != 0) {
    std::fprintf(stderr, "radiolet-radio: cannot read the radio's mode: %s\n",
                 ErrorText(static_cast<DWORD>(result)).c_str());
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

int RunSetMode(DWORD mode) {
  const int result = BthSetMode(mode);
  if (result != 0) {
    static const char* const kWhat[] = {"off", "connectable", "on"};
    std::fprintf(stderr, "radiolet-radio: cannot switch the radio %s: %s\n", mode <= 2 ? kWhat[mode] : "?",
                 ErrorText(static_cast<DWORD>(result)).c_str());
    return 1;
  }
  return 0;
}
