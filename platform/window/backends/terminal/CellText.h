#pragma once
// A control's text as the terminal shows it, and the cells it takes there.
#include <string>

namespace plat::window::terminal {

// The UTF-16 text as wide characters for ncurses. With accessKeys, "&x" marks x as an access key
// (shown as a plain x: a terminal has no underline to spare for it) and "&&" is one "&". A broken
// surrogate half and a control character become U+FFFD, so nothing the program sets can move the
// cursor or send an escape sequence to the terminal.
std::wstring cellText(const std::u16string& text, bool accessKeys);

// The cells a character or a text takes on the terminal (a wide character two, a character the
// locale cannot tell one).
int cellWidth(wchar_t c);
int cellWidth(const std::wstring& text);

// The longest start of the text that fits in that many columns.
std::wstring firstColumns(const std::wstring& text, int columns);

}  // namespace plat::window::terminal
