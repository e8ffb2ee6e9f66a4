#pragma once
// The one-shot commands of radiolet-radio. Each returns the process's exit code: 0 on success, 1 when
// the platform call failed (one line on standard error says why; with verbose, with the
// platform's error number).
#include "platform/types.h"

// Prints "off", "on (connectable)" or "on (discoverable)".
int RunStatus(bool verbose);
// Asks the stack for the mode; prints nothing on success.
int RunSetMode(DWORD mode, bool verbose);
