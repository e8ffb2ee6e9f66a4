#pragma once
// What radiolet-radio says when a platform call fails: one line, naming the program once, in words a
// user knows. The cause in Linux's own terms, and the platform's number, are added only when asked for
// (--verbose).
#include <string>

#include "platform/types.h"

// The words for the error, e.g. "the radio is blocked by a hardware switch".
std::string ErrorText(DWORD error);

// The cause in Linux's terms: `noted`, the errno or D-Bus error name the platform noted with the error,
// when there is one; else what Linux calls the condition the error stands for ("rfkill: hard blocked",
// "ENOMEM"); "" when it has no such name.
std::string LinuxCause(DWORD error, const std::string& noted);

// The whole line for standard error, newline included: "radiolet-radio: " + doing + ": " + the words;
// with verbose, + " (CAUSE; platform error N)", CAUSE as LinuxCause(error, cause) gives it (left out when
// empty). Empty for ERROR_DEV_NOT_EXIST without verbose: there is no radio at all, and the platform has
// already said why, in a line of its own that names the program.
std::string FailureLine(const std::string& doing, DWORD error, bool verbose, const std::string& cause = {});
