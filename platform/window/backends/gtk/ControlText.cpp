/*
 * Converts UTF-16 to UTF-8 in one pass, turning access-key marks into GTK's on the way: with
 * mnemonics, "A_B && &C" becomes "A__B & _C".
 */
#include "ControlText.h"

#include "window/TextCodes.h"

namespace plat::window::gtk {

std::string gtkControlText(const std::u16string& text, bool mnemonics) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t u = text[i];
    if (mnemonics && u == u'&') {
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
    // For a surrogate pair this also advances i, so the loop's own step lands on the next
    // character.
    appendUtf8(out, codePointAt(text, i));
  }
  return out;
}

}  // namespace plat::window::gtk
