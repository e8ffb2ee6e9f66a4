// The executable's own resources: the compiled .res file that the build places in the section
// radiolet_res. The linker marks that section's bounds with these two symbols; they are weak so
// that a program linked without resources simply has none.
#include <cstdint>

#include "ResourceSection.h"

extern "C" {
extern const std::uint8_t __start_radiolet_res[] __attribute__((weak));
extern const std::uint8_t __stop_radiolet_res[] __attribute__((weak));
}

namespace plat::window {

const ResourceSection& ResourceSection::executable() {
  static const ResourceSection section = [] {
    const std::uint8_t* begin = __start_radiolet_res;
    const std::uint8_t* end = __stop_radiolet_res;
    if (begin == nullptr || end == nullptr || end <= begin) {
      return ResourceSection(nullptr, 0);
    }
    return ResourceSection(begin, static_cast<std::size_t>(end - begin));
  }();
  return section;
}

}  // namespace plat::window
