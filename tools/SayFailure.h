#pragma once
// A failed platform call said on standard error, in one line (see ErrorText.h), with the cause the
// platform noted for it.
#include <string>

#include "platform/types.h"

void SayFailure(const std::string& doing, DWORD error, bool verbose);
