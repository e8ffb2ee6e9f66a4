#pragma once
// radiolet-radio's standard output, every write checked: a script that reads it must never take a cut-short
// answer for a whole one, so a failed write or flush ends the command with "write error: ..." and exit 1.
#include <string>

// Writes text and a newline (buffered); false once any write to standard output has failed.
bool PrintLine(const std::string& text);
// The same, flushed at once: for lines a reader waits for (watch).
bool PrintLineNow(const std::string& text);

// The exit code to leave with: flushes standard output and, when a write or the flush failed, says so in one
// line on standard error ("radiolet-radio: write error: No space left on device") and gives 1; else exitCode.
int FinishOutput(int exitCode);
