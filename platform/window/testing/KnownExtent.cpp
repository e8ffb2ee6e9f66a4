/*
 * Keeps a process-wide list of byte ranges that tests declare, and answers which range a pointer
 * falls in. A KnownExtent adds its range when built and takes it out when destroyed; the hook
 * searches from the newest back, under the same lock.
 */
#include "KnownExtent.h"

#include <functional>
#include <mutex>
#include <vector>

#include "window/resources/ResourceExtent.h"

namespace plat::window::testing {
namespace {

struct Range {
  const std::uint8_t* begin;
  std::size_t size;
};

// Ranges registered by KnownExtent, from any thread.
struct KnownRanges {
  std::mutex mutex;
  std::vector<Range> ranges;
};

KnownRanges& known() {
  static KnownRanges ranges;
  return ranges;
}

bool contains(const std::uint8_t* begin, std::size_t size, const void* p) {
  // std::less orders pointers into unrelated objects, which plain < does not promise. For size 16,
  // begin + 15 is inside and begin + 16 is not; an empty range still contains its start.
  const std::less<const void*> before;
  return p == begin || (!before(p, begin) && before(p, begin + size));
}

}  // namespace

bool hook::knownExtent(const void* p, const std::uint8_t** begin, std::size_t* size) {
  KnownRanges& k = known();
  std::lock_guard<std::mutex> lock(k.mutex);
  for (auto it = k.ranges.rbegin(); it != k.ranges.rend(); ++it) {
    if (contains(it->begin, it->size, p)) {
      *begin = it->begin;
      *size = it->size;
      return true;
    }
  }
  return false;
}

KnownExtent::KnownExtent(const void* begin, std::size_t size)
    : m_begin(static_cast<const std::uint8_t*>(begin)), m_size(size) {
  KnownRanges& k = known();
  std::lock_guard<std::mutex> lock(k.mutex);
  k.ranges.push_back(Range{m_begin, m_size});
}

KnownExtent::~KnownExtent() {
  KnownRanges& k = known();
  std::lock_guard<std::mutex> lock(k.mutex);
  for (auto it = k.ranges.rbegin(); it != k.ranges.rend(); ++it) {
    if (it->begin == m_begin && it->size == m_size) {
      // A reverse iterator's base is one element further on, hence the step before converting.
      k.ranges.erase(std::next(it).base());
      break;
    }
  }
}

}  // namespace plat::window::testing
