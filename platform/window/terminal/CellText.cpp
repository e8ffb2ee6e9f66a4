#include "CellText.h"

#include "../TextCodes.h"

namespace plat::window::terminal {
namespace {

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

}  // namespace

std::wstring cellText(const std::u16string& text, bool accessKeys) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = u'&';
    if (accessKeys && text[i] == u'&') {
      // A lone "&" at the end marks nothing and shows nothing, as on the platform.
      if (i + 1 == text.size()) {
        break;
      }
      if (text[i + 1] != u'&') {
        continue;
      }
      ++i;
    } else {
      c = codePointAt(text, i);
    }
    out.push_back(isControl(c) ? kReplacementCharacter : static_cast<wchar_t>(c));
  }
  return out;
}

}  // namespace plat::window::terminal
