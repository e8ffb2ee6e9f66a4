// Where centring puts a window: the reference's centre less half the size, kept inside the work area.
#include "framework/Centring.h"

#include <gtest/gtest.h>

#include <ostream>

#include "NamedCase.h"

namespace plat::framework {
namespace {

// Areas are given as left, top, right, bottom, and the expected corner is the window's left and
// top.
struct CentringCase : radiolet::test::NamedCase {
  Area window;  // only the size counts
  Area reference;
  Area workArea;
  Corner expected;
};

class CentringTest : public ::testing::TestWithParam<CentringCase> {};

TEST_P(CentringTest, PutsTheCornerWhereExpected) {
  const CentringCase& c = GetParam();
  EXPECT_EQ(centredCorner(c.window, c.reference, c.workArea), c.expected) << c.name;
}

constexpr Area kScreen{0, 0, 800, 600};
// The same 800 by 600 size as kScreen, so a centred corner just moves by (100, 50).
constexpr Area kOffOrigin{100, 50, 900, 650};

// The negative odd case halves the extent, not the sum of the edges: -801 + 801/2 - 100/2 = -801 +
// 400 - 50 = -451, while halving -801 itself would give -450. Near the bottom right, 700 + 100 -
// 100 = 700 is cut to 800 - 200 = 600, and 550 to 500. For the window 1000 wide, the right-hand
// limit is 800 - 1000 = -200, below the left edge 0; the left limit has to win, or the window
// would start outside the work area.
INSTANTIATE_TEST_SUITE_P(
    Cases, CentringTest,
    ::testing::Values(
        CentringCase{"on the work area", {0, 0, 200, 100}, kScreen, kScreen, {300, 250}},
        CentringCase{"the window's old place does not count", {500, 400, 700, 500}, kScreen, kScreen, {300, 250}},
        CentringCase{"odd size: halves are whole", {0, 0, 201, 101}, kScreen, kScreen, {300, 250}},
        CentringCase{"odd reference: its half is whole", {0, 0, 200, 100}, {0, 0, 801, 601}, kScreen, {300, 250}},
        CentringCase{"work area off the origin", {0, 0, 200, 100}, kOffOrigin, kOffOrigin, {400, 300}},
        CentringCase{
            "work area left of the origin", {0, 0, 200, 100}, {-800, 0, 0, 600}, {-800, 0, 0, 600}, {-500, 250}},
        CentringCase{"negative odd extents round like positive ones",
                     {0, 0, 100, 100},
                     {-801, -601, 0, 0},
                     {-801, -601, 0, 0},
                     {-451, -351}},
        CentringCase{"owner inside the work area", {0, 0, 100, 50}, {200, 100, 400, 300}, kScreen, {250, 175}},
        CentringCase{
            "owner near the bottom right: pulled back in", {0, 0, 200, 100}, {700, 500, 900, 700}, kScreen, {600, 500}},
        CentringCase{"owner above and left of the work area: pushed in",
                     {0, 0, 200, 100},
                     {-100, -100, 0, 0},
                     kOffOrigin,
                     {100, 50}},
        CentringCase{"exactly the work area's size", {0, 0, 800, 600}, kScreen, kScreen, {0, 0}},
        CentringCase{
            "wider and taller than the work area: left and top kept", {0, 0, 1000, 700}, kScreen, kScreen, {0, 0}},
        CentringCase{"larger than an off-origin work area", {0, 0, 1000, 700}, kOffOrigin, kOffOrigin, {100, 50}},
        CentringCase{"wider only: left kept, height centred", {0, 0, 900, 100}, kScreen, kScreen, {0, 250}}));

}  // namespace
}  // namespace plat::framework
