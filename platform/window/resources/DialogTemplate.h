#pragma once
// Reading dialog templates (the standard form and the extended one) into plain values,
// bounds-checked against the bytes that hold them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace plat::window {

// A field of a template that is absent, a 16-bit ordinal (0xFFFF then the number) or a string.
struct NameOrOrdinal {
  enum class Kind { None, Ordinal, Name };
  Kind kind = Kind::None;
  std::uint16_t ordinal = 0;
  std::u16string name;

  bool isNone() const { return kind == Kind::None; }
  bool isOrdinal() const { return kind == Kind::Ordinal; }
  bool isName() const { return kind == Kind::Name; }
};

struct DialogItem {
  DWORD style = 0;
  DWORD exStyle = 0;
  DWORD helpId = 0;  // extended templates only
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;               // 16 bits in a standard template, 32 in an extended one
  NameOrOrdinal windowClass;  // an ordinal is a predefined class atom (DLG_CLASS_*)
  NameOrOrdinal text;         // None for an empty title
  std::vector<std::uint8_t> creationData;
};

struct DialogTemplate {
  bool extended = false;
  DWORD helpId = 0;  // extended templates only
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu;
  NameOrOrdinal windowClass;  // None: the platform's dialog class
  std::u16string title;
  bool hasFont = false;  // DS_SETFONT: pointSize and face are set
  std::uint16_t pointSize = 0;
  std::uint16_t fontWeight = 0;  // extended templates only
  bool fontItalic = false;       // extended templates only
  std::uint8_t fontCharset = 0;  // extended templates only
  std::u16string face;
  std::vector<DialogItem> items;
};

// Reads the template in data[0, size). Items sit at four-byte boundaries counted from data.
// Both the standard template and the extended one (which starts with the words 1, 0xFFFF)
// are read. On failure out is unspecified, false is returned and error says why:
// ERROR_INVALID_PARAMETER for a null pointer, ERROR_INVALID_DATA for a template that is too
// short, ends inside a field or string, or announces more items than it holds. No byte
// outside data[0, size) is ever read.
bool parseDialogTemplate(const std::uint8_t* data, std::size_t size, DialogTemplate& out, DWORD& error);

}  // namespace plat::window
