// A press of Enable on an rfkill soft-blocked radio to the window's new text, against the same press on
// a radio that is merely off; and how long the dialog's thread stays inside BthSetMode in each case.
//
// In one process: WinMain on the headless window backend, the bluez backend on the tests' BlueZ that
// answers as bluetoothd 5.66 does (bluez5_rfkill.py, power transitions of kTransitionMs, auto-enable
// on) with its fake rfkill device, on a private bus. Each round turns the radio off from outside (a soft
// block, or Powered false), waits for the window to show it, then presses Enable and times the press to
// "Bluetooth is enabled.". The time inside BthSetMode is measured around the backend's setMode, on the
// dialog's thread that calls it; also for three presses on a BlueZ that has stopped answering. Printed:
// medians and means, and the ratios; nothing passes or fails on a clock.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Deadline.h"
#include "HeadlessProgram.h"
#include "MockBluez.h"
#include "PrivateBus.h"
#include "Statistics.h"
#include "bluetooth/backends/bluez/BluezBackend.h"
#include "bluetooth/testing/Testing.h"
#include "platform/bluetooth.h"
#include "platform/window.h"
#include "resource.h"
#include "window/testing/HeadlessTesting.h"

namespace {

namespace hl = plat::window::headless;
using Clock = std::chrono::steady_clock;
using radiolet::test::kDeadline;
constexpr int kRounds = 15;
constexpr int kTransitionMs = 20;

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void fail(const char* what) {
  std::fprintf(stderr, "rfkill_enable_bench: %s\n", what);
  std::exit(1);
}

// The bluez backend with a stopwatch around setMode: the stack calls it on the caller's thread. It also
// tells when a switch is over: when the press's setMode has returned and the radio is in the mode asked
// for. The window shows the radio on as soon as it is powered, while the switch may still be making it
// discoverable; a round that ended at the text would leave that write in flight for the next one.
class TimedBackend : public plat::bluetooth::Backend {
 public:
  explicit TimedBackend(std::unique_ptr<Backend> inner) : m_inner(std::move(inner)) {}
  void start(PowerListener listener) override {
    m_inner->start([this, listener = std::move(listener)](bool on) {
      listener(on);
      // Every change of the adapters reaches the listener, Discoverable's too.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_changed.notify_all();
    });
  }
  int getMode(DWORD& mode) override { return m_inner->getMode(mode); }
  int setMode(DWORD mode) override {
    const auto start = Clock::now();
    const int result = m_inner->setMode(mode);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inside.push_back(milliseconds(Clock::now() - start));
    m_changed.notify_all();
    return result;
  }
  std::vector<double> takeInside() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::move(m_inside);
  }
  // Blocks until `presses` setMode calls have returned since the last takeInside and the radio is in
  // `mode`; false at the deadline.
  bool waitForSwitch(std::size_t presses, DWORD mode, std::chrono::milliseconds deadline) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, deadline, [&] {
      DWORD now = 0;
      return m_inside.size() >= presses && m_inner->getMode(now) == static_cast<int>(ERROR_SUCCESS) && now == mode;
    });
  }

 private:
  std::unique_ptr<Backend> m_inner;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<double> m_inside;
};

struct Figures {
  std::vector<double> pressToText;
  std::vector<double> insideSetMode;
};

}  // namespace

int main() {
  radiolet::testbus::PrivateBus bus;
  radiolet::testbus::MockBluez bluez(bus);
  setenv("RADIOLET_RFKILL_DEVICE", bluez.rfkillPath().c_str(), 1);
  radiolet::testbus::MockBluez::Bluetoothd setup;
  setup.delayMs = kTransitionMs;
  bluez.startLikeBluetoothd(setup);
  bluez.rfkillAdd(0, 2, "hci0");
  bluez.addAdapter("hci0");

  auto made = plat::bluetooth::bluez::create(plat::backends::Asked::Automatically);
  if (!made) {
    fail("the mock BlueZ was not taken for a radio");
  }
  auto timed = std::make_unique<TimedBackend>(std::move(made));
  TimedBackend* backend = timed.get();
  plat::bluetooth::testing::useBackend(std::move(timed));

  radiolet::bench::HeadlessProgram program("rfkill_enable_bench", kDeadline);
  HWND dialog = program.dialog();
  HWND text = hl::control(dialog, IDC_STATE_TEXT);

  auto measure = [&](bool blocked) {
    Figures figures;
    for (int k = 0; k < kRounds; ++k) {
      if (blocked) {
        bluez.rfkillSetBlocks(0, true, false);
      } else {
        bluez.setFromOutside("hci0", "Powered", "false");
      }
      if (!hl::waitForText(text, u"Bluetooth is disabled.", kDeadline)) {
        fail("the window did not show the radio off");
      }
      backend->takeInside();
      const auto start = Clock::now();
      if (!hl::clickButton(dialog, IDC_TOGGLE_BUTTON, kDeadline)) {
        fail("the press was not handled");
      }
      if (!hl::waitForText(text, u"Bluetooth is enabled.", kDeadline)) {
        fail("Enable did not bring the radio on");
      }
      figures.pressToText.push_back(milliseconds(Clock::now() - start));
      if (!backend->waitForSwitch(1, BTH_DISCOVERABLE, kDeadline)) {
        fail("Enable did not leave the radio discoverable");
      }
      for (double inside : backend->takeInside()) {
        figures.insideSetMode.push_back(inside);
      }
    }
    return figures;
  };
  const Figures unblocked = measure(false);
  const Figures blocked = measure(true);

  // A BlueZ that stops answering: the first press hands its switch on after the window thread's wait,
  // the presses after it join the switch in flight.
  bluez.freeze();
  backend->takeInside();
  for (int k = 0; k < 3; ++k) {
    if (!hl::clickButton(dialog, IDC_TOGGLE_BUTTON, kDeadline)) {
      fail("a press on a silent BlueZ was not handled");
    }
  }
  const std::vector<double> silent = backend->takeInside();
  bluez.thaw();

  program.close();
  plat::bluetooth::testing::useBackend(nullptr);

  using radiolet::bench::mean;
  using radiolet::bench::median;
  std::printf("Enable pressed to \"Bluetooth is enabled.\", %d rounds each, power transitions of %d ms\n", kRounds,
              kTransitionMs);
  std::printf("  soft-blocked  median %8.1f ms  mean %8.1f ms  (unblock, BlueZ sees it, auto-enable, discoverable)\n",
              median(blocked.pressToText), mean(blocked.pressToText));
  std::printf("  off           median %8.1f ms  mean %8.1f ms  (baseline: Powered, then Discoverable)\n",
              median(unblocked.pressToText), mean(unblocked.pressToText));
  std::printf("  ratio         median %8.2fx    mean %8.2fx\n",
              median(blocked.pressToText) / median(unblocked.pressToText),
              mean(blocked.pressToText) / mean(unblocked.pressToText));
  std::printf("dialog's thread inside BthSetMode per press (it waits at most 100 ms, then the switch goes on)\n");
  std::printf("  soft-blocked  median %8.1f ms  max %8.1f ms\n", median(blocked.insideSetMode),
              radiolet::bench::quantile(blocked.insideSetMode, 1.0));
  std::printf("  off           median %8.1f ms  max %8.1f ms\n", median(unblocked.insideSetMode),
              radiolet::bench::quantile(unblocked.insideSetMode, 1.0));
  if (silent.size() == 3) {
    std::printf("  silent BlueZ  first press %6.1f ms, then %.1f ms and %.1f ms  (its switch's budget is %lld ms)\n",
                silent[0], silent[1], silent[2],
                static_cast<long long>(plat::bluetooth::bluez::BluezBackend::kWindowSwitchBudget.count()));
  }
  return 0;
}
