#pragma once
// The table of a compiled resource file (.res): each resource's type, name, language and
// bytes, read once and unchanged afterwards.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace plat::window {

// A resource type or name: a 16-bit ordinal or a string (kept in upper case for comparing).
struct ResourceName {
  bool isOrdinal = true;
  std::uint16_t ordinal = 0;
  std::u16string text;

  // The name an LPCWSTR argument means: an integer id, "#123" for the id 123, or a string.
  static ResourceName from(LPCWSTR name);
  bool operator==(const ResourceName& other) const;
};

struct ResourceEntry {
  ResourceName type;
  ResourceName name;
  std::uint16_t language = 0;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

class ResourceSection {
 public:
  // Reads the entries of the .res bytes [begin, begin + size); the bytes must outlive the
  // object. Reading stops at the first entry that does not fit or is malformed; the entries
  // before it are kept and complete() turns false. Zero bytes after the last entry are padding.
  ResourceSection(const std::uint8_t* begin, std::size_t size);

  // The executable's own resources, read on first use (thread-safe); empty when the
  // executable carries none.
  static const ResourceSection& executable();

  bool complete() const { return m_complete; }
  // False when there are no resources at all (no section was linked in).
  bool present() const { return m_begin != nullptr; }
  const std::vector<ResourceEntry>& entries() const { return m_entries; }

  // The entry of that type and name: the neutral language first, then US English, then the
  // first one listed; null when there is none. *typeFound tells whether any entry has the type.
  const ResourceEntry* find(const ResourceName& type, const ResourceName& name, bool* typeFound) const;
  // The entry p is the address of, or null when p is not one of this table's entries.
  const ResourceEntry* entryAt(const void* p) const;
  // The entry whose bytes contain p (or start at p), or null.
  const ResourceEntry* entryContaining(const void* p) const;

 private:
  const std::uint8_t* m_begin;
  std::size_t m_size;
  bool m_complete = true;
  std::vector<ResourceEntry> m_entries;
};

}  // namespace plat::window
