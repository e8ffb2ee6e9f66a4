/*
 * Works on the text of a path alone, apart from asking for the working directory; it looks up no
 * component, so links stay unresolved.
 */
#include "SimPath.h"

#include <unistd.h>

#include <vector>

namespace plat::bluetooth::sim {

std::string normalisedPath(const std::string& path) {
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') {
    char cwd[4096];
    if (::getcwd(cwd, sizeof(cwd)) == nullptr) {
      return {};
    }
    absolute = std::string(cwd) + "/" + absolute;
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  // With `<=`, a trailing slash yields one last empty part, dropped below.
  while (start <= absolute.size()) {
    std::size_t end = absolute.find('/', start);
    if (end == std::string::npos) {
      end = absolute.size();
    }
    const std::string part = absolute.substr(start, end - start);
    if (part == "..") {
      // At the root, ".." has nothing to remove: "/../a" becomes "/a".
      if (!parts.empty()) {
        parts.pop_back();
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) {
    out += "/" + part;
  }
  return out;
}

std::string parentOf(const std::string& normalised) {
  const std::size_t slash = normalised.rfind('/');
  // "/run/radiolet" gives "/run"; "/radiolet" has its slash at 0 and gives "/".
  return slash == 0 || slash == std::string::npos ? "/" : normalised.substr(0, slash);
}

}  // namespace plat::bluetooth::sim
