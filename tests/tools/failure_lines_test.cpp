// Every line radiolet-radio writes when a platform call fails: what it was doing and what happened, in
// words a user knows, the program named once; with --verbose, the cause in Linux's own terms and the
// platform's number.
#include <gtest/gtest.h>

#include "ErrorText.h"
#include "NamedCase.h"

namespace {

// One row of the table: an error code and the texts expected for it. The name sits in the base,
// which is why each row gives it in inner braces. A line that is not empty must end in a newline,
// as the test takes its last character off to build the verbose form. An empty cause means that
// only the number is expected in the brackets.
struct LineCase : radiolet::test::NamedCase {
  DWORD error;
  const char* line;   // without --verbose
  const char* cause;  // what --verbose names when the platform noted none
};

class FailureLineTest : public ::testing::TestWithParam<LineCase> {};

// Asks for each row's line twice, plain and verbose, and derives the verbose text from the plain
// one, so a row states its wording only once.
TEST_P(FailureLineTest, SaysWhatHappenedInOneLine) {
  const LineCase& c = GetParam();
  EXPECT_EQ(FailureLine("cannot switch the radio on", c.error, false), c.line);
  // --verbose adds the cause and the number and nothing else; a line that said nothing says them alone.
  const std::string verbose = FailureLine("cannot switch the radio on", c.error, true);
  // The separator belongs to the cause and goes with it: the Busy row gives " (EBUSY; platform
  // error 170)", the Unknown row, with no cause, " (platform error 4242)".
  const std::string tail =
      " (" + std::string(c.cause) + (*c.cause ? "; " : "") + "platform error " + std::to_string(c.error) + ")\n";
  // Stops the case here if the text is shorter than the tail: the unsigned subtraction in the next
  // check would wrap round, and substr would throw instead of showing a mismatch.
  ASSERT_GE(verbose.size(), tail.size());
  EXPECT_EQ(verbose.substr(verbose.size() - tail.size()), tail) << verbose;
  // The plain line without its newline, followed by the tail, must be the whole verbose text, so
  // nothing can slip in between. An empty line has no newline to take off; for it, the check of
  // the ending stands alone.
  if (*c.line != '\0') {
    EXPECT_EQ(verbose, std::string(c.line).substr(0, std::string(c.line).size() - 1) + tail);
  }
}

// Each row becomes a test of its own, named after the case, so a new row needs a name that no
// other has. Codes may share a line and still differ in cause, as BadParameter (EINVAL) and
// BadHandle (EBADF) do. The Unknown row pins the fallback wording for a code without words of its
// own.
INSTANTIATE_TEST_SUITE_P(
    Errors, FailureLineTest,
    ::testing::Values(
        LineCase{{"HardwareSwitch"},
                 ERROR_ACCESS_DENIED,
                 "radiolet-radio: cannot switch the radio on: the radio is blocked by a hardware switch\n",
                 "rfkill: hard blocked"},
        LineCase{{"Blocked"},
                 ERROR_DEVICE_NOT_AVAILABLE,
                 "radiolet-radio: cannot switch the radio on: the radio is blocked (rfkill)\n",
                 "rfkill: blocked"},
        LineCase{{"MayNotUnblock"},
                 ERROR_PRIVILEGE_NOT_HELD,
                 "radiolet-radio: cannot switch the radio on: not allowed to unblock the radio\n",
                 "/dev/rfkill: not writable"},
        LineCase{{"NoAdapter"},
                 ERROR_DEVICE_NOT_CONNECTED,
                 "radiolet-radio: cannot switch the radio on: no Bluetooth adapter\n",
                 "no org.bluez.Adapter1"},
        LineCase{{"NoBluetoothd"},
                 ERROR_SERVICE_NOT_ACTIVE,
                 "radiolet-radio: cannot switch the radio on: the Bluetooth service (bluetoothd) is not running\n",
                 "org.bluez: no owner"},
        LineCase{{"SilentBus"},
                 ERROR_SERVICE_REQUEST_TIMEOUT,
                 "radiolet-radio: cannot switch the radio on: the system bus does not answer\n",
                 "system bus: no reply within the budget"},
        LineCase{{"BluetoothdStarting"},
                 ERROR_NOT_READY,
                 "radiolet-radio: cannot switch the radio on: the Bluetooth service (bluetoothd) is still starting\n",
                 "org.bluez: adapters not listed yet"},
        LineCase{{"Busy"},
                 ERROR_BUSY,
                 "radiolet-radio: cannot switch the radio on: the radio is busy with another change\n",
                 "EBUSY"},
        LineCase{{"NoAnswer"},
                 ERROR_TIMEOUT,
                 "radiolet-radio: cannot switch the radio on: the radio did not answer in time\n",
                 "ETIMEDOUT"},
        LineCase{{"CutShort"},
                 ERROR_OPERATION_ABORTED,
                 "radiolet-radio: cannot switch the radio on: the change was cut short\n",
                 "ECANCELED"},
        LineCase{{"Refused"},
                 ERROR_GEN_FAILURE,
                 "radiolet-radio: cannot switch the radio on: the radio refused the change\n",
                 ""},
        LineCase{{"MayNotWrite"},
                 ERROR_WRITE_PROTECT,
                 "radiolet-radio: cannot switch the radio on: not allowed to write the simulated radio's state\n",
                 "EACCES"},
        LineCase{{"ReadOnly"},
                 ERROR_FILE_READ_ONLY,
                 "radiolet-radio: cannot switch the radio on: the simulated radio's state is on a read-only file "
                 "system\n",
                 "EROFS"},
        LineCase{{"DiskFull"},
                 ERROR_DISK_FULL,
                 "radiolet-radio: cannot switch the radio on: no space left on the device\n",
                 "ENOSPC"},
        LineCase{{"NoMemory"},
                 ERROR_NOT_ENOUGH_MEMORY,
                 "radiolet-radio: cannot switch the radio on: out of memory\n",
                 "ENOMEM"},
        LineCase{{"OutOfMemory"},
                 ERROR_OUTOFMEMORY,
                 "radiolet-radio: cannot switch the radio on: out of memory\n",
                 "ENOMEM"},
        LineCase{{"TooManyFiles"},
                 ERROR_TOO_MANY_OPEN_FILES,
                 "radiolet-radio: cannot switch the radio on: too many open files\n",
                 "EMFILE"},
        LineCase{{"BadParameter"},
                 ERROR_INVALID_PARAMETER,
                 "radiolet-radio: cannot switch the radio on: the platform refused the request\n",
                 "EINVAL"},
        LineCase{{"BadHandle"},
                 ERROR_INVALID_HANDLE,
                 "radiolet-radio: cannot switch the radio on: the platform refused the request\n",
                 "EBADF"},
        LineCase{{"NotSupported"},
                 ERROR_NOT_SUPPORTED,
                 "radiolet-radio: cannot switch the radio on: not supported here\n",
                 "EOPNOTSUPP"},
        LineCase{{"Unknown"}, 4242, "radiolet-radio: cannot switch the radio on: it failed\n", ""},
        // No radio at all: the choice of radio has said why, in its own line; nothing is added to it.
        LineCase{{"NoRadioAtAll"}, ERROR_DEV_NOT_EXIST, "", ""}),
    radiolet::test::caseName);

// The platform's note of what Linux said wins over the general term: it tells causes apart that share a code.
TEST(FailureCauseTest, ANotedCauseIsNamedInsteadOfTheGeneralTerm) {
  // Here line is the full verbose text, and noted is handed to FailureLine as its fourth argument.
  struct Case {
    DWORD error;
    const char* noted;
    const char* line;
  };
  // The first two codes have a general term in the table above (ENOSPC, EBUSY), which the note
  // must replace; ERROR_GEN_FAILURE has none, so there the note fills an empty place. The numbers
  // are written out, which also pins the values of the constants.
  const Case cases[] = {
      {ERROR_DISK_FULL, "EDQUOT",
       "radiolet-radio: cannot switch the radio on: no space left on the device (EDQUOT; platform error 112)\n"},
      {ERROR_BUSY, "org.bluez.Error.InProgress",
       "radiolet-radio: cannot switch the radio on: the radio is busy with another change "
       "(org.bluez.Error.InProgress; platform error 170)\n"},
      {ERROR_GEN_FAILURE, "org.bluez.Error.Failed",
       "radiolet-radio: cannot switch the radio on: the radio refused the change (org.bluez.Error.Failed; platform "
       "error 31)\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureLine("cannot switch the radio on", c.error, true, c.noted), c.line);
    // The plain line is the verbose one cut at its first " (" with the newline put back: "no space
    // left on the device (EDQUOT; platform error 112)" becomes "no space left on the device". This
    // holds only for wording without a bracket of its own; a line such as "the radio is blocked
    // (rfkill)" would be cut too early, so such a code cannot be added here as it stands.
    EXPECT_EQ(FailureLine("cannot switch the radio on", c.error, false, c.noted),
              std::string(c.line).substr(0, std::string(c.line).find(" (")) + "\n")
        << "without --verbose the cause is not named";
  }
}

}  // namespace
