#pragma once
// The command line WinMain is given, made from the arguments Linux hands to main.
#include <string>
#include <string_view>

namespace plat::start {

// UTF-8 as UTF-16; each byte that does not begin a well-formed sequence (overlong forms, surrogates
// and values above U+10FFFF included) becomes U+FFFD, so no argument can make the conversion fail.
std::u16string utf16FromUtf8(std::string_view text);

// The arguments after the program's name, joined by single spaces. An argument that is empty or
// holds a blank, a tab or a double quote is quoted so the line splits back into the same arguments
// (backslashes are doubled only where they precede a quote).
std::u16string commandLineFrom(int argc, const char* const* argv);

}  // namespace plat::start
