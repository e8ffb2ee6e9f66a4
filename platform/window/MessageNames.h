#pragma once
// The numbers RegisterWindowMessageW hands out, one per name for the life of the process.
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include "platform/types.h"

namespace plat::window {

class MessageNames {
 public:
  // An empty table; the process uses instance(), tests may make their own.
  MessageNames();

  // The process's table. Made on first use, so registrations during static construction find
  // it whatever the order of construction; never destroyed, so static destructors may use it.
  static MessageNames& instance();

  // The name's number in 0xC000..0xFFFF, the same for names that differ only in case; 0 for a
  // null or empty name or when every number is taken.
  UINT registerName(const WCHAR* name);

 private:
  std::mutex m_mutex;
  std::map<std::u16string, UINT> m_numbers;
  UINT m_next;
};

// The name folded for comparison: ASCII and Latin-1 capitals made small.
std::u16string foldedName(const WCHAR* name);

}  // namespace plat::window
