#pragma once
// What Linux itself called the cause of the latest platform error code the process made of it: the errno
// name, or the D-Bus error name, as rfkill and bluetoothctl show them. The code alone loses which of
// several causes it was (ENOSPC or EDQUOT, org.bluez.Error.Busy or InProgress).
#include <string>

#include "platform/types.h"

namespace plat::kernel {

// Notes that `code` was made of the cause named so (from any thread); it replaces what was noted before.
void noteErrorCause(DWORD code, const std::string& name);
// Forgets the noted cause: called as a new request begins, so an old cause is never given for a new failure.
void clearErrorCause();
// The cause noted with `code`, or "" when the latest note was for another code, or there was none.
std::string errorCauseOf(DWORD code);

}  // namespace plat::kernel
