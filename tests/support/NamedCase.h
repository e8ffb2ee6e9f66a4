#pragma once
// The row of a table of test cases, named so that listings, test names and failures show the case by
// its name rather than by its bytes. Derive the case from it and give the name first:
//   struct SwitchCase : NamedCase { DWORD mode; };
//   INSTANTIATE_TEST_SUITE_P(Modes, SwitchTest, ::testing::Values(SwitchCase{"Off", 0}), caseName);
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace radiolet::test {

struct NamedCase {
  // Letters, digits and underscores only: it is also the test's name.
  const char* name;
};

// Found for every derived case (its base's namespace is searched), so GoogleTest prints the name.
inline std::ostream& operator<<(std::ostream& os, const NamedCase& c) { return os << c.name; }

// The test-name generator for INSTANTIATE_TEST_SUITE_P: the case's name.
inline constexpr struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
} caseName{};

}  // namespace radiolet::test
