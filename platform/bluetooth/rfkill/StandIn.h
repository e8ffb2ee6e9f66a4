#pragma once
// A test's stand-in for the kernel's rfkill device: something at the device's path that is not a
// character device (a Unix socket that sends records as the kernel does, or a FIFO). Only the tests'
// library opens one (bluetooth/testing/RfkillStandIn.cpp, linked into test binaries and the programs'
// test builds); in the programs these weak references stay unresolved, and such a path is no rfkill
// device, as /dev/zero is none.
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace plat::bluetooth::rfkill::standin {

namespace hook {
// A descriptor open on the stand-in at path for reading, non-blocking; -1 with errno set.
int openToRead(const std::string& path) __attribute__((weak));
// A descriptor open on the stand-in at path for one write, once the stand-in has taken it in; -1 with
// errno set.
int openToWrite(const std::string& path) __attribute__((weak));
// Writes size bytes to a descriptor of the two above, as ::write does (its result, errno set); a peer
// that refuses writes is EPIPE, never SIGPIPE.
ssize_t write(int fd, const void* data, std::size_t size) __attribute__((weak));
}  // namespace hook

// Whether this build opens stand-ins at all.
inline bool available() {
  return hook::openToRead != nullptr && hook::openToWrite != nullptr && hook::write != nullptr;
}

}  // namespace plat::bluetooth::rfkill::standin
