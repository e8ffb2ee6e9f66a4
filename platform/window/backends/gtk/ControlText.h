#pragma once
// How a control's UTF-16 text is shown by a GTK widget.
#include <string>

namespace plat::window::gtk {

// The text as UTF-8. With mnemonics, '&' marks the next character as the access key and is
// written as GTK's '_' ("&&" is a plain '&', a literal '_' is doubled, a last lone '&' is
// dropped); without, the text is kept as it is. Unpaired surrogates become U+FFFD.
std::string gtkControlText(const std::u16string& text, bool mnemonics);

}  // namespace plat::window::gtk
