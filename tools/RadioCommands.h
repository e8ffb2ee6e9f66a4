#pragma once
// The one-shot commands of radiolet-radio. Each returns the process's exit code: 0 on success, 1 when
// the platform call failed (one line on standard error says why; with verbose, with the cause in Linux's
// own terms).
#include "platform/types.h"

// Prints "off", "on (connectable)" or "on (discoverable)"; then, where rfkill blocks the radio, a second
// line "blocked: soft", "blocked: hard" or "blocked: soft, hard".
int RunStatus(bool verbose);
// Asks the stack for the mode; prints nothing on success.
int RunSetMode(DWORD mode, bool verbose);
// Off when the radio is on in any mode, else on as RunSetMode(BTH_DISCOVERABLE) does.
int RunToggle(bool verbose);
