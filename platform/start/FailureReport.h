#pragma once
// What the start routine says on standard error when the program could not run as it should.

#include "platform/types.h"

namespace plat::start {

// The exit code after an exception left WinMain: EX_SOFTWARE, distinct from every dialog result the
// program gives (2 when the user closes it, 255 when it cannot be shown).
constexpr int kExitOnException = 70;

// The last part of argv[0], or "radiolet" when there is none; points into `argv0` or at a literal.
const char* programName(const char* argv0);

// One line saying why the dialog could not be shown: the window layer's reason, else the last error
// the modal run left; nothing when there is neither.
void reportShowFailure(const char* program, DWORD lastError);

// One line naming the exception that escaped (its what(), or that it was of an unknown kind).
void reportException(const char* program, const char* what);

}  // namespace plat::start
