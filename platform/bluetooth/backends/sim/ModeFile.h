#pragma once
// The simulated radio's mode: one digit in a small file, replaced atomically on every change.
#include <sys/types.h>

#include <chrono>

#include "platform/types.h"

namespace plat::bluetooth::sim {

class ModeFile {
 public:
  // The file's name inside the radio's directory.
  static constexpr const char* kName = "mode";
  // A radio nobody has switched yet is on, as an adapter comes up: powered and connectable, not
  // discoverable (discoverability is something a user asks for).
  static constexpr DWORD kFreshMode = 1;

  // dirFd: the radio's directory, opened by SimDirectory; not owned.
  explicit ModeFile(int dirFd) : m_dirFd(dirFd) {}

  // How long a file found empty is given to get its content from a writer that is writing it in place.
  static constexpr std::chrono::milliseconds kSettleTime{250};

  // The mode now: 0, 1 or 2. A file that is missing, unreadable or holds anything but one digit from 0 to
  // 2 (with an optional newline) reads as a fresh radio; so does an empty one, once no writer has given
  // it content within kSettleTime (it waits for that). garbled, when given, is set to whether there was
  // a file and it held no mode (something other than this program wrote it).
  DWORD read(bool* garbled = nullptr) const;
  // ERROR_SUCCESS once the file says mode (written to a temporary file and renamed over the old one, so
  // readers see the old or the new mode, never a half-written file), or a platform error code.
  int write(DWORD mode);

 private:
  struct Content {
    // One byte more than the longest valid content tells a valid file from a longer one.
    char bytes[3] = {};
    ssize_t size = -1;  // what read(2) gave; -1 when the file could not be opened or read
  };
  Content readOnce() const;

  int m_dirFd;
};

}  // namespace plat::bluetooth::sim
