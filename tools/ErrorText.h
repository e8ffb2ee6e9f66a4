#pragma once
// What radiolet-radio says when a platform call fails: one line, naming the program once, in words a
// user knows. The platform's error number is added only when asked for (--verbose).
#include <string>

#include "platform/types.h"

// The words for the error, e.g. "the radio is blocked by a hardware switch".
std::string ErrorText(DWORD error);

// The whole line for standard error, newline included: "radiolet-radio: " + doing + ": " + the words
// (+ " (error N)" when verbose). Empty for ERROR_DEV_NOT_EXIST: there is no radio at all, and the
// platform has already said why, in a line of its own that names the program.
std::string FailureLine(const std::string& doing, DWORD error, bool verbose);
