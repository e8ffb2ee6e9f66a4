#pragma once
// Blocking and unblocking Bluetooth through the kernel's rfkill device, the way the desktops' switches
// do. Each write opens the device afresh, so the right to write is the user's right now (a seat's ACL
// changes when the session becomes active), not the one the watching descriptor was opened with.
#include <string>

namespace plat::bluetooth::rfkill {

enum class Write { Written, NotAllowed, Failed };

// Writes one change-all record for every Bluetooth device at path: {idx 0, type 2, op 3, soft, hard 0}.
// Written: the kernel took it (it applies it inside the write). NotAllowed: this user may not write the
// device. Failed: no rfkill device there (a test build's stand-in aside, StandIn.h), or it refused the
// record.
Write writeBluetoothSoftBlock(const std::string& path, bool soft);

}  // namespace plat::bluetooth::rfkill
