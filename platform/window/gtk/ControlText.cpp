/*
 * Turns UTF-16 control text into UTF-8 and, when mnemonics are on, rewrites ampersand marks as
 * GTK's underscore marks: "&Save_as" becomes "_Save__as". With mnemonics off, both characters pass
 * through unchanged.
 */
#include "ControlText.h"

namespace plat::window::gtk {
namespace {

void appendUtf8(std::string& out, char32_t c) {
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

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string gtkControlText(const std::u16string& text, bool mnemonics) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t u = text[i];
    if (mnemonics && u == u'&') {
      // An ampersand at the very end has no letter to mark and is dropped.
      if (i + 1 == text.size()) {
        break;
      }
      if (text[i + 1] == u'&') {
        out += '&';
        ++i;
      } else {
        out += '_';
      }
      continue;
    }
    if (mnemonics && u == u'_') {
      out += "__";
      continue;
    }
    char32_t c = u;
    if (isHigh(u) && i + 1 < text.size() && isLow(text[i + 1])) {
      // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the low half is then
      // skipped.
      c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (isHigh(u) || isLow(u)) {
      // An unpaired surrogate has no valid UTF-8 form, so U+FFFD takes its place.
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

}  // namespace plat::window::gtk
