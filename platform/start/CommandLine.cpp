/*
 * Joins the arguments as UTF-8 bytes first, quoting where needed, and converts the finished line
 * to UTF-16 in one pass. Quoting can work byte by byte because blanks, tabs, quotes and
 * backslashes are ASCII and never occur inside a well-formed multi-byte sequence. The decoder
 * moves forward at least one byte per call, so the conversion ends on any input.
 */
#include "start/CommandLine.h"

namespace plat::start {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendCodePoint(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
    return;
  }
  // A surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give 0xD83D and whose
  // low ten bits 0x200 give 0xDE00.
  c -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

// Decodes the sequence starting at text[i]; advances i past what was used. A malformed start byte
// or a broken sequence uses one byte and gives the replacement character.
char32_t decodeOne(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  std::size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  if (i + length > text.size()) {
    ++i;
    return kReplacement;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    // Only the lead byte is used up, so the byte that broke the sequence is decoded afresh: C3
    // followed by a blank gives U+FFFD and then the blank.
    if ((next & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    value = (value << 6) | (next & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += length;
  return value;
}

bool needsQuotes(std::string_view argument) {
  return argument.empty() || argument.find_first_of(" \t\"") != std::string_view::npos;
}

void appendQuoted(std::string& out, std::string_view argument) {
  out.push_back('"');
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count double only in front of a quote, which itself gets one more.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  // Trailing backslashes end up before the closing quote, so they double too: one becomes two.
  out.append(backslashes * 2, '\\');
  out.push_back('"');
}

}  // namespace

std::u16string utf16FromUtf8(std::string_view text) {
  std::u16string out;
  // Enough for any input, since no code point takes more UTF-16 units than UTF-8 bytes.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    appendCodePoint(out, decodeOne(text, i));
  }
  return out;
}

std::u16string commandLineFrom(int argc, const char* const* argv) {
  std::string line;
  for (int k = 1; k < argc; ++k) {
    if (k > 1) {
      line.push_back(' ');
    }
    const std::string_view argument = argv[k] ? argv[k] : "";
    if (needsQuotes(argument)) {
      appendQuoted(line, argument);
    } else {
      line.append(argument);
    }
  }
  return utf16FromUtf8(line);
}

}  // namespace plat::start
