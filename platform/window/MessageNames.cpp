/*
 * Maps each folded name to a number counted upward from the first registered message, with the map
 * and counter guarded by one mutex.
 */
#include "MessageNames.h"

#include "platform/window.h"

namespace plat::window {

MessageNames& MessageNames::instance() {
  static MessageNames* names = new MessageNames;
  return *names;
}

MessageNames::MessageNames() : m_next(kFirstRegisteredMessage) {}

std::u16string foldedName(const WCHAR* name) {
  std::u16string folded;
  for (const WCHAR* c = name; *c; ++c) {
    char16_t ch = *c;
    bool asciiCapital = ch >= u'A' && ch <= u'Z';
    bool latinCapital = ch >= 0x00C0 && ch <= 0x00DE && ch != 0x00D7;  // not the multiplication sign
    // Both ranges lie 0x20 below their small letters: 0x00C0 becomes 0x00E0.
    folded.push_back(asciiCapital || latinCapital ? static_cast<char16_t>(ch + 0x20) : ch);
  }
  return folded;
}

UINT MessageNames::registerName(const WCHAR* name) {
  if (!name || !*name) {
    return 0;
  }
  std::u16string key = foldedName(name);
  // Held across lookup and insertion, so two threads registering one name get one number.
  std::lock_guard<std::mutex> lock(m_mutex);
  auto found = m_numbers.find(key);
  if (found != m_numbers.end()) {
    return found->second;
  }
  // Tested after the lookup, so known names still resolve when the numbers run out.
  if (m_next > kLastRegisteredMessage) {
    return 0;
  }
  UINT number = m_next++;
  m_numbers.emplace(std::move(key), number);
  return number;
}

}  // namespace plat::window
