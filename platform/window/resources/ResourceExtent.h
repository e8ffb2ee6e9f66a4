#pragma once
// Which bytes a pointer into loaded resources may be read through, so that readers of
// resource data (dialog templates, icons) never run past the resource.
#include <cstddef>
#include <cstdint>

namespace plat::window {

// True when p points into (or at the start of) a resource that LoadResource gives, or into a range a
// test registered (window/testing/KnownExtent.h); then *begin and *size are that whole resource or
// range. False for any other pointer, *begin and *size left alone.
bool resourceExtent(const void* p, const std::uint8_t** begin, std::size_t* size);

namespace testing::hook {
// The ranges a test registered, with resourceExtent's contract. Defined only by the window's testing
// library; in the programs it stays unresolved and only loaded resources count.
bool knownExtent(const void* p, const std::uint8_t** begin, std::size_t* size) __attribute__((weak));
}  // namespace testing::hook

}  // namespace plat::window
