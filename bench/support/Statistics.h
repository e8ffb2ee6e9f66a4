#pragma once
// The figures every benchmark prints of its samples, computed one way for all of them.
#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

namespace radiolet::bench {

// The sample at fraction q (0 to 1) of the sorted samples, by nearest rank over 0..n-1; 0 for none.
inline double quantile(std::vector<double> samples, double q) {
  if (samples.empty()) {
    return 0;
  }
  const auto at = static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1) + 0.5);
  std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
  return samples[at];
}

inline double median(std::vector<double> samples) { return quantile(std::move(samples), 0.5); }

inline double mean(const std::vector<double>& samples) {
  return samples.empty() ? 0
                         : std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
}

}  // namespace radiolet::bench
