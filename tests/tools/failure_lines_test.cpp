// Every line radiolet-radio writes when a platform call fails: what it was doing and what happened, in
// words a user knows, the program named once, the platform's number only with --verbose.
#include <gtest/gtest.h>

#include "ErrorText.h"
#include "NamedCase.h"

namespace {

struct LineCase : radiolet::test::NamedCase {
  DWORD error;
  const char* line;  // without --verbose
};

class FailureLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(FailureLineTest, SaysWhatHappenedInOneLine) {
  const LineCase& c = GetParam();
  EXPECT_EQ(FailureLine("cannot switch the radio on", c.error, false), c.line);
  // --verbose adds the number and nothing else; a line that said nothing says it with the number.
  const std::string verbose = FailureLine("cannot switch the radio on", c.error, true);
  const std::string number = " (error " + std::to_string(c.error) + ")\n";
  ASSERT_GE(verbose.size(), number.size());
  EXPECT_EQ(verbose.substr(verbose.size() - number.size()), number) << verbose;
  if (*c.line != '\0') {
    EXPECT_EQ(verbose, std::string(c.line).substr(0, std::string(c.line).size() - 1) + number);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FailureLineTest,
    ::testing::Values(
        LineCase{{"HardwareSwitch"},
                 ERROR_ACCESS_DENIED,
                 "radiolet-radio: cannot switch the radio on: the radio is blocked by a hardware switch\n"},
        LineCase{{"MayNotUnblock"},
                 ERROR_PRIVILEGE_NOT_HELD,
                 "radiolet-radio: cannot switch the radio on: not allowed to unblock the radio\n"},
        LineCase{{"NoAdapter"},
                 ERROR_DEVICE_NOT_CONNECTED,
                 "radiolet-radio: cannot switch the radio on: no Bluetooth adapter\n"},
        LineCase{{"NoBluetoothd"},
                 ERROR_SERVICE_NOT_ACTIVE,
                 "radiolet-radio: cannot switch the radio on: the Bluetooth service (bluetoothd) is not running\n"},
        LineCase{{"BluetoothdStarting"},
                 ERROR_NOT_READY,
                 "radiolet-radio: cannot switch the radio on: the Bluetooth service (bluetoothd) is still starting\n"},
        LineCase{{"Busy"},
                 ERROR_BUSY,
                 "radiolet-radio: cannot switch the radio on: the radio is busy with another change\n"},
        LineCase{{"NoAnswer"},
                 ERROR_TIMEOUT,
                 "radiolet-radio: cannot switch the radio on: the radio did not answer in time\n"},
        LineCase{{"CutShort"},
                 ERROR_OPERATION_ABORTED,
                 "radiolet-radio: cannot switch the radio on: the change was cut short\n"},
        LineCase{{"Refused"},
                 ERROR_GEN_FAILURE,
                 "radiolet-radio: cannot switch the radio on: the radio refused the change\n"},
        LineCase{{"CannotWrite"},
                 ERROR_WRITE_PROTECT,
                 "radiolet-radio: cannot switch the radio on: the simulated radio's state cannot be written here\n"},
        LineCase{{"NoMemory"}, ERROR_NOT_ENOUGH_MEMORY, "radiolet-radio: cannot switch the radio on: out of memory\n"},
        LineCase{{"OutOfMemory"}, ERROR_OUTOFMEMORY, "radiolet-radio: cannot switch the radio on: out of memory\n"},
        LineCase{{"TooManyFiles"},
                 ERROR_TOO_MANY_OPEN_FILES,
                 "radiolet-radio: cannot switch the radio on: too many open files\n"},
        LineCase{{"BadParameter"},
                 ERROR_INVALID_PARAMETER,
                 "radiolet-radio: cannot switch the radio on: the platform refused the request\n"},
        LineCase{{"BadHandle"},
                 ERROR_INVALID_HANDLE,
                 "radiolet-radio: cannot switch the radio on: the platform refused the request\n"},
        LineCase{
            {"NotSupported"}, ERROR_NOT_SUPPORTED, "radiolet-radio: cannot switch the radio on: not supported here\n"},
        LineCase{{"Unknown"}, 4242, "radiolet-radio: cannot switch the radio on: it failed\n"},
        // No radio at all: the choice of radio has said why, in its own line; nothing is added to it.
        LineCase{{"NoRadioAtAll"}, ERROR_DEV_NOT_EXIST, ""}),
    radiolet::test::caseName);

}  // namespace
