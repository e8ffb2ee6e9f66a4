#pragma once
// A registry's rows with those a test build adds. The added rows come through a weak hook that only an
// area's testing/ library defines: the programs do not link that library, so for them the hook stays
// unresolved and the registry is the build's own rows alone.
#include <vector>

#include "BackendEntry.h"

namespace plat::backends {

// `own`, then the rows `added` gives when it is defined (not null); joined on the first call, kept after.
template <class Backend>
Rows<Backend> withTestRows(Rows<Backend> own, Rows<Backend> (*added)()) {
  if (added == nullptr) {
    return own;
  }
  static const std::vector<Entry<Backend>> joined = [own, added] {
    std::vector<Entry<Backend>> rows(own.begin(), own.end());
    const Rows<Backend> more = added();
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
  }();
  return {joined.data(), joined.size()};
}

}  // namespace plat::backends
