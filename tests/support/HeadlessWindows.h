#pragma once
// Choosing the headless window backend for a test process.
#include <cstdlib>

namespace radiolet::test {

// Names the headless window backend for this process; call before anything asks for a backend.
inline void useHeadlessWindows() { setenv("RADIOLET_WINDOW", "headless", 1); }

}  // namespace radiolet::test
