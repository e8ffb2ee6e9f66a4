/*
 * Runs WinMain on a second thread with headless windows and a simulated radio whose power reports
 * pass through a RadioGate. Each test gets a fresh gated backend, sets the radio, starts the
 * program and then waits for its texts and its worker before acting. The hook that notices the
 * worker is set before the program's thread starts, and at the end the program goes first, then
 * the hook, then the radio.
 */
#include "ProgramTest.h"

#include "HeadlessWindows.h"
#include "SimRadio.h"
#include "bluetooth/testing/Testing.h"
#include "kernel/testing/Testing.h"
#include "platform/bluetooth.h"
#include "platform/start.h"
#include "resource.h"
#include "window/testing/HeadlessTesting.h"

namespace radiolet::test {

namespace bt = plat::bluetooth::testing;
namespace hl = plat::window::headless;
namespace kt = plat::kernel::testing;

const char16_t* stateText(bool on) { return on ? u"Bluetooth is enabled." : u"Bluetooth is disabled."; }
const char16_t* buttonText(bool on) { return on ? u"Disable" : u"Enable"; }

void ProgramTest::SetUpTestSuite() { useHeadlessWindows(); }

void ProgramTest::SetUp() {
  std::unique_ptr<plat::bluetooth::Backend> sim = bt::simBackendIn(m_dir.c_str());
  ASSERT_TRUE(sim) << "no simulated radio in " << m_dir;
  // The fixture, the backend and the listener given to the radio share the gate, so it lasts until
  // the last of them is gone.
  m_gate = std::make_shared<RadioGate>();
  bt::useBackend(std::make_unique<GatedRadio>(std::move(sim), m_gate));
}

void ProgramTest::TearDown() {
  // Its end is waited for (with the deadline) before the radio it uses goes.
  m_program.reset();
  // The hook captures this fixture and opens its latch, so it must not outlive them.
  kt::onWaitBlocks(nullptr);
  bt::useBackend(nullptr);
  hl::resetScreen();
}

void ProgramTest::setRadio(DWORD mode) {
  ASSERT_EQ(BthSetMode(mode), 0);
  ASSERT_TRUE(m_gate->waitForPower(mode != BTH_POWER_OFF));
  // The gate knows only on and off: going from BTH_DISCOVERABLE to BTH_CONNECTABLE, its wait is
  // met at once, and only this comparison tells the modes apart.
  ASSERT_EQ(radioMode(), mode);
}

DWORD ProgramTest::radioMode() {
  DWORD mode = 99;
  EXPECT_EQ(BthGetMode(&mode), 0);
  return mode;
}

std::unique_ptr<ThreadRun> ProgramTest::startProgram(const char16_t* commandLine, int showCommand) {
  // WinMain may keep the pointer for as long as it runs, so the text lives in the fixture.
  m_commandLine = commandLine ? commandLine : u"";
  // Set before the thread exists, or the worker's first blocking wait could pass unseen.
  watchForWorker();
  LPWSTR line = commandLine ? m_commandLine.data() : nullptr;
  return std::make_unique<ThreadRun>(
      [line, showCommand] { return WinMain(GetModuleHandleW(nullptr), nullptr, line, showCommand); });
}

HWND ProgramTest::waitForDialog() {
  HWND dialog = hl::waitForDialog(kDeadline);
  EXPECT_NE(dialog, nullptr) << "no dialog shown";
  return dialog;
}

HWND ProgramTest::openDialog(DWORD mode) {
  setRadio(mode);
  m_program = startProgram();
  HWND dialog = waitForDialog();
  if (dialog == nullptr) {
    return nullptr;
  }
  const bool on = mode != BTH_POWER_OFF;
  if (!waitForTexts(dialog, on) || !waitForWorker()) {
    ADD_FAILURE() << "the dialog never showed the radio " << (on ? "on" : "off") << " with its worker listening";
    return nullptr;
  }
  return dialog;
}

void ProgramTest::closeDialog(HWND dialog) {
  EXPECT_TRUE(hl::pressKey(dialog, VK_ESCAPE, kDeadline));
  ASSERT_TRUE(m_program);
  EXPECT_EQ(m_program->result(), INT_PTR{IDCANCEL});
  m_program.reset();
}

void ProgramTest::watchForWorker() {
  // The worker blocks in its wait only once its queue is registered: the first wait that blocks with a
  // queue registered says it is listening.
  m_listening.close();
  kt::onWaitBlocks([this](DWORD) {
    if (bt::registeredQueueCount() > 0) {
      m_listening.open();
    }
  });
}

bool ProgramTest::waitForWorker() { return m_listening.wait(kDeadline); }

std::u16string ProgramTest::text(HWND dialog, int id) {
  std::optional<hl::WindowState> state = hl::state(hl::control(dialog, id));
  return state ? state->text : u"<no control>";
}

bool ProgramTest::waitForTexts(HWND dialog, bool on) {
  // Each wait has its own deadline, so a failure can take up to twice kDeadline.
  return hl::waitForText(hl::control(dialog, IDC_STATE_TEXT), stateText(on), kDeadline) &&
         hl::waitForText(hl::control(dialog, IDC_TOGGLE_BUTTON), buttonText(on), kDeadline);
}

}  // namespace radiolet::test
