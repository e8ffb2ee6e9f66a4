#pragma once
// The program's entry, as the platform's start routine calls it once static construction is done.
#include "platform/types.h"

// ShowWindow's "as the program was started" command: what the start routine passes on.
constexpr int SW_SHOWDEFAULT = 10;

// Defined by the program. Its result is the process's exit code.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);
