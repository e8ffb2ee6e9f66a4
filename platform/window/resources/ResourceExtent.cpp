/*
 * Looks in the executable's resources first, then asks the test hook, whose weak symbol must be
 * checked for null before the call.
 */
#include "ResourceExtent.h"

#include "ResourceSection.h"

namespace plat::window {

bool resourceExtent(const void* p, const std::uint8_t** begin, std::size_t* size) {
  if (p == nullptr) {
    return false;
  }
  if (const ResourceEntry* entry = ResourceSection::executable().entryContaining(p)) {
    *begin = entry->data;
    *size = entry->size;
    return true;
  }
  return testing::hook::knownExtent != nullptr && testing::hook::knownExtent(p, begin, size);
}

}  // namespace plat::window
