// What the framework offers a dialog on the real window core (headless backend): binding members to
// controls by id, and centring on a visible owner or else on the work area.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "NamedCase.h"
#include "ProbeDialog.h"

namespace plat::framework::probe {
namespace {

// The calls run inside WM_INITDIALOG, where the controls exist; each result is noted with both
// members' handles and compared after the run.
TEST_F(DialogTest, BindingTakesEachControlOnceAndLeavesBoundMembersAlone) {
  ProgramProbe dialog;
  HWND button = nullptr, text = nullptr;
  struct Step {
    const char* what;
    BOOL result;
    HWND first, second;
  };
  std::vector<Step> steps;
  dialog.onInit = [&](ProgramProbe& d) {
    // Looked up directly, so the expected handles do not depend on the binding under test.
    button = ::GetDlgItem(d.Handle(), kButton);
    text = ::GetDlgItem(d.Handle(), kStatic);
    const auto note = [&](const char* what, BOOL result) {
      steps.push_back({what, result, d.first.Handle(), d.second.Handle()});
    };
    note("back to the controls: nothing to do", d.BindBoth(TRUE, kAllControls));
    // Only the row with this id is taken: second gets the button and first stays empty.
    note("one id only", d.BindBoth(FALSE, kButton));
    note("every row", d.BindBoth(FALSE, kAllControls));
    // Puts the button where the static was, so a binding that overwrote members would show as
    // first going back to the static.
    d.first.Attach(button);  // a member that has a window keeps it
    note("again, with a member already bound elsewhere", d.BindBoth(FALSE, kAllControls));
    // Empties first, so a missing control has a free member to fill; it must stay null, and the
    // call still returns TRUE.
    d.first.Detach();
    note("a control that is not there", d.BindMissing());
    d.EndDialog(1);
  };
  ThreadRun run([&] { return dialog.DoModal(nullptr); });
  // Waits for the dialog's thread to finish, after which steps and the handles can be read here.
  ASSERT_EQ(run.result(), INT_PTR{1});
  ASSERT_NE(button, nullptr);
  ASSERT_NE(text, nullptr);
  // One row for each note above, in the same order: result, first, second.
  const std::vector<std::tuple<BOOL, HWND, HWND>> expected = {{TRUE, nullptr, nullptr},
                                                              {TRUE, nullptr, button},
                                                              {TRUE, text, button},
                                                              {TRUE, button, button},
                                                              {TRUE, nullptr, button}};
  ASSERT_EQ(steps.size(), expected.size());
  for (std::size_t k = 0; k < steps.size(); ++k) {
    EXPECT_EQ(std::make_tuple(steps[k].result, steps[k].first, steps[k].second), expected[k]) << steps[k].what;
  }
}

// The outer dialog exists in every case; withOwner says whether the inner one is given it as
// owner.
struct OwnerCase : radiolet::test::NamedCase {
  bool withOwner;
  bool ownerVisible;
  bool aroundOwner;  // else on the work area
};

class CentringOnOwnerTest : public DialogTest, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(CentringOnOwnerTest, CentresOnAVisibleOwnerElseOnTheWorkArea) {
  const OwnerCase& c = GetParam();
  // A work area 1000 by 700, with its centre at (600, 400).
  const plat::window::Rect work{100, 50, 1100, 750};
  hl::setScreen({0, 0, 1200, 800}, work);
  ProgramProbe outer, inner;
  // The owner sits off-centre, so centring on it and on the work area put the dialog apart.
  outer.onInit = [](ProgramProbe& d) { SetWindowPos(d.Handle(), nullptr, 150, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER); };
  inner.onInit = [](ProgramProbe& d) { d.Center(); };
  inner.takeFinalMessage = false;
  INT_PTR innerResult = 0;
  outer.onNested = [&](ProgramProbe& d) {
    if (!c.ownerVisible) {
      // Hidden only now, since the test first has to find the outer dialog on screen.
      ShowWindow(d.Handle(), SW_HIDE);
    }
    innerResult = inner.DoModal(c.withOwner ? d.Handle() : nullptr);
  };
  ThreadRun run([&] { return outer.DoModal(nullptr); });
  HWND outerWindow = hl::waitForDialog(kDeadline);
  ASSERT_NE(outerWindow, nullptr);
  const plat::window::Rect ownerRect = hl::state(outerWindow)->rect;
  // Posted, not sent: the handler returns only when the inner dialog has closed, and this thread
  // is the one that closes it.
  ASSERT_TRUE(PostMessageW(outerWindow, kRunNested, 0, 0));
  HWND innerWindow = hl::waitForDialog(kDeadline, outerWindow);
  ASSERT_NE(innerWindow, nullptr);
  const plat::window::Rect r = hl::state(innerWindow)->rect;
  const plat::window::Rect around = c.aroundOwner ? ownerRect : work;
  // Half of each extent is taken separately, as whole numbers. There is no pulling back in here,
  // so the owner's place must leave the inner dialog within the work area.
  EXPECT_EQ(r.left, around.left + around.width() / 2 - r.width() / 2) << c.name;
  EXPECT_EQ(r.top, around.top + around.height() / 2 - r.height() / 2) << c.name;
  EXPECT_TRUE(hl::pressKey(innerWindow, VK_ESCAPE, kDeadline));
  // The outer handler is still inside the inner run, so the inner dialog must go first.
  ASSERT_TRUE(hl::waitUntilGone(innerWindow, kDeadline));
  // Nothing shows a hidden owner again, so it is closed by its close box instead of a key; both
  // ways end in IDCANCEL.
  if (c.ownerVisible) {
    EXPECT_TRUE(hl::pressKey(outerWindow, VK_ESCAPE, kDeadline));
  } else {
    EXPECT_TRUE(hl::clickCloseBox(outerWindow, kDeadline));
  }
  EXPECT_EQ(run.result(), INT_PTR{IDCANCEL});
  EXPECT_EQ(innerResult, IDCANCEL);
}

// In NoOwner the outer dialog stays visible but is not passed, so being on screen alone must not
// make it the reference.
INSTANTIATE_TEST_SUITE_P(Cases, CentringOnOwnerTest,
                         ::testing::Values(OwnerCase{"VisibleOwner", true, true, true},
                                           OwnerCase{"HiddenOwner", true, false, false},
                                           OwnerCase{"NoOwner", false, true, false}),
                         radiolet::test::caseName);

}  // namespace
}  // namespace plat::framework::probe
