#include "CellText.h"

namespace plat::window::terminal {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

}  // namespace

std::wstring cellText(const std::u16string& text, bool accessKeys) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (accessKeys && c == u'&') {
      // A lone "&" at the end marks nothing and shows nothing, as on the platform.
      if (i + 1 == text.size()) {
        break;
      }
      if (text[i + 1] != u'&') {
        continue;
      }
      ++i;
    } else if (isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1])) {
      c = 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (isHigh(text[i]) || isLow(text[i])) {
      c = kReplacement;
    }
    out.push_back(isControl(c) ? kReplacement : static_cast<wchar_t>(c));
  }
  return out;
}

}  // namespace plat::window::terminal
