#pragma once
// The simulated radio's mode: one digit in a small file, replaced atomically on every change.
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

  // The mode now: 0, 1 or 2. A file that is missing, empty, unreadable or holds anything but one digit
  // from 0 to 2 (with an optional newline) reads as a fresh radio. garbled, when given, is set to
  // whether there was content and it was no mode (something other than this program wrote it).
  DWORD read(bool* garbled = nullptr) const;
  // ERROR_SUCCESS once the file says mode (written to a temporary file and renamed over the old one, so
  // readers see the old or the new mode, never a half-written file), or a platform error code.
  int write(DWORD mode);

 private:
  int m_dirFd;
};

}  // namespace plat::bluetooth::sim
