/*
 * Turns UTF-16 control text into wide characters with control codes replaced, and measures or cuts
 * such text by terminal columns rather than by character count.
 */
#include "CellText.h"

#include <cwchar>

#include "window/TextCodes.h"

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
      // Steps over the second "&" so that the pair shows once: "&Save && Exit" becomes "Save &
      // Exit".
      ++i;
    } else {
      c = codePointAt(text, i);
    }
    out.push_back(isControl(c) ? kReplacementCharacter : static_cast<wchar_t>(c));
  }
  return out;
}

int cellWidth(wchar_t c) {
  int width = wcwidth(c);
  return width < 0 ? 1 : width;
}

int cellWidth(const std::wstring& text) {
  int width = 0;
  for (wchar_t c : text) {
    width += cellWidth(c);
  }
  return width;
}

std::wstring firstColumns(const std::wstring& text, int columns) {
  int width = 0;
  std::size_t count = 0;
  // A wide character that would straddle the limit is left out whole: two of them in three columns
  // give one.
  while (count < text.size() && width + cellWidth(text[count]) <= columns) {
    width += cellWidth(text[count]);
    ++count;
  }
  return text.substr(0, count);
}

}  // namespace plat::window::terminal
