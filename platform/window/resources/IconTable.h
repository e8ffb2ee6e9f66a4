#pragma once
// The decoded pixels behind an icon handle, for handing to a backend.
#include "../Backend.h"
#include "platform/resources.h"

namespace plat::window {

// The icon's pixels (0xAARRGGBB, row 0 at the top), valid until DestroyIcon(icon); null for
// a null handle or one LoadImageW did not give. Safe from any thread.
const IconImage* iconImage(HICON icon);

}  // namespace plat::window
