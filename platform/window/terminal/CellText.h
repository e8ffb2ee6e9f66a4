#pragma once
// A control's text as the terminal shows it.
#include <string>

namespace plat::window::terminal {

// The UTF-16 text as wide characters for ncurses. With accessKeys, "&x" marks x as an access key
// (shown as a plain x: a terminal has no underline to spare for it) and "&&" is one "&". A broken
// surrogate half and a control character become U+FFFD, so nothing the program sets can move the
// cursor or send an escape sequence to the terminal.
std::wstring cellText(const std::u16string& text, bool accessKeys);

}  // namespace plat::window::terminal
