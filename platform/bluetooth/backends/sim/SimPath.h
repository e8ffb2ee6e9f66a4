#pragma once
// The simulated radio's directory named once, in one way: what is checked is what is opened and watched.
#include <string>

namespace plat::bluetooth::sim {

// The path made absolute (from the working directory), with empty and `.` components dropped, each `..`
// taking away the component before it, and no slash at the end: "/run/user/1000/radiolet/" and
// "/run/user/1000/x/../radiolet/." are both "/run/user/1000/radiolet". Its last component is then the
// directory itself, never a link's target reached through "link/" or "link/.". Empty when nothing is left
// but the root, or the working directory cannot be had.
std::string normalisedPath(const std::string& path);

// The part before the last component ("/" for a top-level directory).
std::string parentOf(const std::string& normalised);

}  // namespace plat::bluetooth::sim
