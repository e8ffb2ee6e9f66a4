// The window's texts once a silent BlueZ answers: WinMain on the headless window backend, started (as the
// program starts) while BlueZ holds its name and does not answer, shows the radio off at once; BlueZ's
// first answer (the stand-in let go with SIGCONT) is timed to "Bluetooth is enabled.". The baseline,
// measured on the same window afterwards: an outside switch of the adapter (a Set sent to the stand-in)
// to the window's text, the road every change takes. Printed: the figure, the baseline's median and the
// ratio; nothing passes or fails on a clock.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Deadline.h"
#include "HeadlessProgram.h"
#include "MockBluez.h"
#include "PrivateBus.h"
#include "Statistics.h"
#include "bluetooth/ProcessStack.h"
#include "bluetooth/testing/Testing.h"
#include "platform/bluetooth.h"
#include "resource.h"
#include "window/testing/HeadlessTesting.h"

namespace {

namespace hl = plat::window::headless;
using Clock = std::chrono::steady_clock;
using radiolet::test::kDeadline;
constexpr int kRounds = 15;

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void fail(const char* what) {
  std::fprintf(stderr, "silent_bluez_text_bench: %s\n", what);
  std::exit(1);
}

}  // namespace

int main() {
  radiolet::testbus::PrivateBus bus;
  radiolet::testbus::MockBluez bluez(bus);
  setenv("RADIOLET_RFKILL_DEVICE", bluez.rfkillPath().c_str(), 1);
  setenv("RADIOLET_RADIO", "bluez", 1);
  bluez.start();
  bluez.addAdapter("hci0");
  bluez.freeze();

  // As the program's main does: the stack begins before the window, and BlueZ has not answered.
  plat::bluetooth::startProcessStack();
  radiolet::bench::HeadlessProgram program("silent_bluez_text_bench", kDeadline);
  HWND dialog = program.dialog();
  HWND text = hl::control(dialog, IDC_STATE_TEXT);
  if (!hl::waitForText(text, u"Bluetooth is disabled.", kDeadline)) {
    fail("the window did not show the radio off while BlueZ was silent");
  }
  const auto answered = Clock::now();
  bluez.thaw();
  if (!hl::waitForText(text, u"Bluetooth is enabled.", kDeadline)) {
    fail("the window never followed BlueZ once it answered");
  }
  const double firstAnswer = milliseconds(Clock::now() - answered);

  std::vector<double> outside;
  for (int k = 0; k < kRounds; ++k) {
    for (const bool on : {false, true}) {
      const auto start = Clock::now();
      bluez.queueSet("hci0", "Powered", on);
      if (!hl::waitForText(text, on ? u"Bluetooth is enabled." : u"Bluetooth is disabled.", kDeadline)) {
        fail("the window did not follow an outside switch");
      }
      outside.push_back(milliseconds(Clock::now() - start));
    }
  }
  program.close();

  const double baseline = radiolet::bench::median(outside);
  std::printf("silent BlueZ's first answer to \"Bluetooth is enabled.\": %.1f ms (goal: at most 100 ms)\n",
              firstAnswer);
  std::printf("baseline, an outside switch to the window's text: median %.1f ms of %zu; ratio %.2fx\n", baseline,
              outside.size(), firstAnswer / baseline);
  return 0;
}
