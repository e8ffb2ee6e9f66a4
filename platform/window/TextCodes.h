#pragma once
// The window's texts are UTF-16; what shows them (GTK, a terminal, a test's trace) wants code points or
// UTF-8. One reading of UTF-16 for all of them: a surrogate pair is one code point, and half a pair
// stands alone as U+FFFD, so no broken text ever leaves the window.
#include <cstddef>
#include <string>

namespace plat::window {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

inline bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The code point that starts at text[i]; i is left on its last unit (the low half of a pair).
inline char32_t codePointAt(const std::u16string& text, std::size_t& i) {
  const char16_t u = text[i];
  if (isHighSurrogate(u) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
    ++i;
    return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i] - 0xDC00);
  }
  if (isHighSurrogate(u) || isLowSurrogate(u)) {
    return kReplacementCharacter;
  }
  return u;
}

inline void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

inline std::string utf8Of(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    appendUtf8(out, codePointAt(text, i));
  }
  return out;
}

}  // namespace plat::window
