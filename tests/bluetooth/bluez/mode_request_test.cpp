// What a switch's caller is told when its time runs out: "still switching" once BlueZ has shown it is at
// work on the switch, "did not answer" before that; an outcome that came in time is told as it came.
#include <gtest/gtest.h>

#include <optional>

#include "NamedCase.h"
#include "bluetooth/backends/bluez/ModeRequest.h"
#include "platform/bluetooth.h"

namespace {

using plat::bluetooth::bluez::ModeRequest;

struct OutcomeCase : radiolet::test::NamedCase {
  bool progress;
  std::optional<DWORD> completedWith;  // nothing: no outcome by the deadline
  DWORD told;
};

class ModeRequestTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(ModeRequestTest, TellsStillSwitchingApartFromNoAnswer) {
  const OutcomeCase& c = GetParam();
  ModeRequest request(BTH_DISCOVERABLE, ModeRequest::Clock::now() + std::chrono::milliseconds(50));
  if (c.progress) {
    request.markProgress();
  }
  if (c.completedWith) {
    request.complete(static_cast<int>(*c.completedWith));
  }
  EXPECT_EQ(request.wait(), static_cast<int>(c.told));
  EXPECT_TRUE(request.completed());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ModeRequestTest,
                         ::testing::Values(OutcomeCase{{"SilentToTheEnd"}, false, std::nullopt, ERROR_TIMEOUT},
                                           OutcomeCase{{"AtWorkAtTheEnd"}, true, std::nullopt, ERROR_IO_PENDING},
                                           OutcomeCase{
                                               {"CallTimedOutWhileAtWork"}, true, ERROR_TIMEOUT, ERROR_IO_PENDING},
                                           OutcomeCase{{"CallTimedOutUnanswered"}, false, ERROR_TIMEOUT, ERROR_TIMEOUT},
                                           OutcomeCase{{"DoneInTime"}, true, ERROR_SUCCESS, ERROR_SUCCESS},
                                           OutcomeCase{{"RefusedInTime"}, true, ERROR_GEN_FAILURE, ERROR_GEN_FAILURE}),
                         radiolet::test::caseName);

}  // namespace
