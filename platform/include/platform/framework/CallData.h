#pragma once
// The entry through which the platform reaches one dialog object's message handling.
#include "platform/types.h"

namespace plat::framework {

class DialogCore;

// Kept inside the dialog object, so preparing it never allocates. While the dialog waits for its
// window it is also the record that links it to the creating thread.
struct CallData {
  DialogCore* dialog = nullptr;
  DWORD threadId = 0;
  CallData* next = nullptr;  // the next dialog waiting for its window, while this one waits
};

}  // namespace plat::framework
