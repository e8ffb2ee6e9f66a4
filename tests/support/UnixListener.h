#pragma once
// A Unix socket listening at a path: what a test puts where a program expects a bus or a device.
#include <string>

namespace radiolet::test {

// A socket of `type` (SOCK_STREAM or SOCK_SEQPACKET, with socket()'s flags) bound to path and
// listening, with room for `backlog` connections that nobody has accepted yet. A failure (a path
// too long for an address, a bind or listen refused) fails the test and returns -1. The caller
// closes the socket.
int listenAt(const std::string& path, int type, int backlog);

}  // namespace radiolet::test
