#pragma once
// A dialog of the framework for tests: its map notes every message and the handle the object held
// then, answers a few test messages, and runs what the test gives it on the dialog's own thread.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "HeadlessWindows.h"
#include "ThreadRun.h"
#include "framework/testing/Testing.h"
#include "platform/framework/ControlBinding.h"
#include "platform/framework/ModalDialog.h"
#include "window/testing/HeadlessTesting.h"

namespace plat::framework::probe {

namespace hl = plat::window::headless;
using radiolet::test::kDeadline;
using radiolet::test::ThreadRun;

// The program's dialog template (linked into this test): a button 1002 and a static 1000.
constexpr UINT kProgramTemplate = 129;
constexpr int kButton = 1002;
constexpr int kStatic = 1000;

constexpr UINT kEcho = WM_USER + 10;     // handled, result twice wParam
constexpr UINT kDecline = WM_USER + 11;  // unhandled, though the map set a result
constexpr UINT kRunNested = WM_USER + 12;

struct Seen {
  HWND window;
  UINT message;
  LPARAM lParam;
  HWND attachedAs;  // the object's handle when the map saw the message
};

template <UINT Id>
class Probe : public ModalDialog<Probe<Id>>, public ControlBinding<Probe<Id>> {
 public:
  static const UINT TemplateId = Id;
  using Binding = ControlBinding<Probe<Id>>;
  using Rows = typename Binding::Row;

  bool takeFinalMessage = false;
  LRESULT initAnswer = TRUE;
  std::function<void(Probe&)> onInit;  // on the dialog's thread, inside WM_INITDIALOG
  std::function<void(Probe&)> onNested;
  std::vector<Seen> seen;                         // read by the test once the run has returned
  std::vector<std::pair<HWND, HWND>> finalHooks;  // (window, handle at that moment)

  Window first, second;

  BOOL BindBoth(BOOL toControls, UINT id) {
    static const Rows rows[] = {{kStatic, &Probe::first}, {kButton, &Probe::second}};
    return this->BindRows(rows, toControls, id);
  }
  BOOL BindMissing() {
    static const Rows rows[] = {{999, &Probe::first}};
    return this->BindRows(rows, FALSE, kAllControls);
  }

  BOOL MapMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD mapId) override {
    seen.push_back({window, message, lParam, this->Handle()});
    if (mapId != 0) {
      return FALSE;
    }
    switch (message) {
      case WM_INITDIALOG:
        if (onInit) {
          onInit(*this);
        }
        result = initAnswer;
        return TRUE;
      case kEcho:
        result = static_cast<LRESULT>(wParam) * 2;
        return TRUE;
      case kDecline:
        result = 99;
        return FALSE;
      case kRunNested:
        if (onNested) {
          onNested(*this);
        }
        result = 0;
        return TRUE;
      case WM_COMMAND:
        if (LOWORD(wParam) != IDCANCEL) {
          return FALSE;
        }
        this->EndDialog(IDCANCEL);
        result = 0;
        return TRUE;
      case kFinalMessage:
        return takeFinalMessage ? TRUE : FALSE;
      default:
        return FALSE;
    }
  }

  void AfterFinalMessage(HWND window) override { finalHooks.emplace_back(window, this->Handle()); }
};
using ProgramProbe = Probe<kProgramTemplate>;

class DialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { radiolet::test::useHeadlessWindows(); }
  void TearDown() override {
    testing::onCreationRecorded(nullptr);
    hl::resetScreen();
  }

  // Runs the dialog with the owner on a thread, waits for it to show and closes it with Esc.
  static INT_PTR runAndCancel(ProgramProbe& dialog, LPARAM initParam) {
    ThreadRun run([&] { return dialog.DoModal(nullptr, initParam); });
    HWND shown = hl::waitForDialog(kDeadline);
    EXPECT_NE(shown, nullptr);
    EXPECT_TRUE(hl::pressKey(shown, VK_ESCAPE, kDeadline));
    return run.result().value_or(-100);
  }
};

}  // namespace plat::framework::probe
