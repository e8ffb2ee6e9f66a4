#pragma once
// Words for the platform's error codes, for the tool's messages.
#include <string>

#include "platform/types.h"

// A short phrase for the error with its number, e.g. "no radio service (error 1062)".
std::string ErrorText(DWORD error);
