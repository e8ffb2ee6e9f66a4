// The walk over a message map's rows: first matching row whose handler keeps the handled flag decides;
// a handler that clears it passes the message on; command rows match on the control id only.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "NamedCase.h"
#include "platform/framework/MessageMap.h"

namespace plat::framework {
namespace {

// Lies in the 0xC000 to 0xFFFF range used for registered window messages, so it cannot coincide
// with any WM_ constant in the table.
constexpr UINT kRegistered = 0xC123;
constexpr WORD kButton = 1002;

// Handlers that note what ran, with results that tell the rows apart.
class Recorder {
 public:
  // Names of the handlers that ran, in order and joined by commas, so a test sees both which rows
  // matched and in what sequence.
  std::string calls;
  WORD seenCode = 0, seenId = 0;
  HWND seenControl = nullptr;

  // Leaves the flag alone, which must count as handled. After Declines has cleared the flag,
  // Second does not set it either, yet the walk is expected to report TRUE, so the flag has to be
  // set again before each handler.
  LRESULT First(UINT, WPARAM, LPARAM, BOOL&) { return note("first", 11); }
  LRESULT Declines(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    return note("declines", 22);
  }
  LRESULT Second(UINT, WPARAM, LPARAM, BOOL&) { return note("second", 33); }
  LRESULT Registered(UINT, WPARAM, LPARAM, BOOL&) { return note("registered", 44); }
  LRESULT Failed(UINT, WPARAM, LPARAM, BOOL&) { return note("failed-registration", 55); }
  LRESULT Button(WORD code, WORD id, HWND control, BOOL&) {
    seenCode = code, seenId = id, seenControl = control;
    return note("button", 66);
  }
  LRESULT Cancel(WORD, WORD, HWND, BOOL&) { return note("cancel", 77); }

  BOOL Map(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    using Rows = MessageRows<Recorder>;
    // The order of the two WM_DESTROY rows matters: Declines runs and passes on, then Second
    // decides with 33. WM_CLOSE has only the declining row, so its walk ends unhandled with 22 in
    // the result. The registered row with number 0 shares its value with WM_NULL and must match
    // nothing.
    const Rows::Row rows[] = {
        Rows::Message(WM_INITDIALOG, &Recorder::First),
        Rows::Message(WM_DESTROY, &Recorder::Declines),
        Rows::Message(WM_DESTROY, &Recorder::Second),
        Rows::Message(WM_CLOSE, &Recorder::Declines),
        Rows::Registered(kRegistered, &Recorder::Registered),
        Rows::Registered(0, &Recorder::Failed),
        Rows::Command(kButton, &Recorder::Button),
        Rows::Command(2, &Recorder::Cancel),
    };
    return Rows::Walk(*this, rows, message, wParam, lParam, result);
  }

 private:
  LRESULT note(const char* name, LRESULT result) {
    if (!calls.empty()) {
      calls += ",";
    }
    calls += name;
    return result;
  }
};

struct WalkCase : radiolet::test::NamedCase {
  UINT message;
  WPARAM wParam;
  BOOL handled;
  LRESULT result;  // -1: left as it was
  const char* calls;
};

class MessageRowsTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(MessageRowsTest, WalksTheRowsInOrder) {
  const WalkCase& c = GetParam();
  Recorder recorder;
  // No handler returns -1, so finding it afterwards proves that the walk did not write a result.
  LRESULT result = -1;
  EXPECT_EQ(recorder.Map(c.message, c.wParam, 0, result), c.handled) << c.name;
  EXPECT_EQ(result, c.result) << c.name;
  EXPECT_EQ(recorder.calls, c.calls) << c.name;
}

// MAKEWPARAM(0, kButton) puts 1002 in the high word and leaves the id 0, so no row matches. The
// shift by 40 sets a bit above the 32 that MAKEWPARAM fills; the low word is still 1002 and the
// button row must match.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageRowsTest,
    ::testing::Values(
        WalkCase{"a message row", WM_INITDIALOG, 0, TRUE, 11, "first"},
        WalkCase{"a cleared flag passes on to the next matching row", WM_DESTROY, 0, TRUE, 33, "declines,second"},
        WalkCase{"cleared with no row after it: unhandled, but its result is kept", WM_CLOSE, 0, FALSE, 22, "declines"},
        WalkCase{"a registered message", kRegistered, 0, TRUE, 44, "registered"},
        WalkCase{"a failed registration does not take WM_NULL", WM_NULL, 0, FALSE, -1, ""},
        WalkCase{"a command by its id", WM_COMMAND, MAKEWPARAM(kButton, BN_CLICKED), TRUE, 66, "button"},
        WalkCase{"any notification code", WM_COMMAND, MAKEWPARAM(kButton, 0xFFFF), TRUE, 66, "button"},
        WalkCase{"IDCANCEL", WM_COMMAND, MAKEWPARAM(2, 0), TRUE, 77, "cancel"},
        WalkCase{"IDOK has no row", WM_COMMAND, MAKEWPARAM(1, 0), FALSE, -1, ""},
        WalkCase{"the id is the low word only", WM_COMMAND, MAKEWPARAM(kButton + 0, 0) | (WPARAM{1} << 40), TRUE, 66,
                 "button"},
        WalkCase{"an id in the high word is no match", WM_COMMAND, MAKEWPARAM(0, kButton), FALSE, -1, ""},
        WalkCase{"a message without a row", WM_SETTEXT, 0, FALSE, -1, ""}));

TEST(MessageRows, HandsCommandHandlersTheSplitParameters) {
  Recorder recorder;
  LRESULT result = 0;
  // Only the address is used, as a distinctive handle value to compare with; Recorder never uses
  // it as a window.
  int control = 0;
  ASSERT_TRUE(recorder.Map(WM_COMMAND, MAKEWPARAM(kButton, 0x1234), reinterpret_cast<LPARAM>(&control), result));
  EXPECT_EQ(recorder.seenCode, 0x1234);
  EXPECT_EQ(recorder.seenId, kButton);
  EXPECT_EQ(recorder.seenControl, reinterpret_cast<HWND>(&control));
}

}  // namespace
}  // namespace plat::framework
