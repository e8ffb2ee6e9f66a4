#pragma once
// radiolet-radio watch: prints "up" or "down" for the radio's state now, then for each stack event until
// interrupted.

// Returns the exit code: 0 when ended by SIGINT or SIGTERM, 1 when the queue or the registration failed or
// a line could not be written (then FinishOutput says why).
// Once registered it says so in one line on standard error, so a script knows the events from then on
// are seen.
int RunWatch(bool verbose);
