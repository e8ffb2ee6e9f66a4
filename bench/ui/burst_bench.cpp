// A burst of 10^5 stack events while the dialog's thread is busy, then let go: the time from the last
// event to the right text, against the same burst drained through a raw eventfd hand-off; and the memory
// the burst held at its peak.
//
// Measured path, in one process on the headless window backend: WinMain's dialog, its thread held inside
// its loop (as a slow handler holds it); the backend reports 10^5 alternating power edges -> the stack
// writes a BTEVENT for each into the monitor's queue -> the worker posts each to the dialog, where they
// wait. Once the last is posted the dialog's thread is let go; the time runs from the last event to the
// moment the dialog has handled every report (its texts then the last one's).
// Baseline, in the same run: a producer pushes the same number of MSGs into a mutex-guarded deque and
// raises an eventfd, while the consumer is held; let go, the consumer drains the deque, setting a string
// for each. Memory: resident set growth from just before the burst to the moment all of it waits.
// Printed: the median of the rounds of each, the ratio, and the memory. Nothing passes or fails on a clock.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DrivenBackend.h"
#include "HeadlessProgram.h"
#include "Latch.h"
#include "PostedQueue.h"
#include "Statistics.h"
#include "WindowTable.h"
#include "bluetooth/testing/Testing.h"
#include "kernel/testing/Testing.h"
#include "platform/window.h"
#include "resource.h"
#include "window/testing/HeadlessTesting.h"

namespace {

namespace hl = plat::window::headless;
using Clock = std::chrono::steady_clock;
constexpr std::size_t kBurst = 100000;
constexpr int kRounds = 5;
constexpr std::chrono::milliseconds kDeadline{60000};

void fail(const char* what) {
  std::fprintf(stderr, "burst_bench: %s\n", what);
  std::exit(1);
}

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Round {
  double ms = 0;
  long heldKiB = 0;
  double postedMs = 0;  // of ms: until the worker had posted the last report
};

// The dialog's posted messages waiting now.
std::size_t waitingFor(HWND dialog) {
  std::shared_ptr<plat::window::PostedQueue> queue;
  plat::window::WindowTable::instance().with(dialog, [&](plat::window::Window& w) { queue = w.queue; });
  return queue ? queue->size() : 0;
}

std::vector<Round> measureProgram() {
  auto radio = radiolet::test::useDrivenBackend(true, 2);
  radiolet::bench::HeadlessProgram program("burst_bench", kDeadline);
  HWND dialog = program.dialog();
  HWND text = hl::control(dialog, IDC_STATE_TEXT);

  std::vector<Round> rounds;
  bool on = true;
  for (int r = 0; r < kRounds; ++r) {
    radiolet::test::Latch held, letGo, allPosted;
    std::thread holder([&] {
      hl::runOnDialogThread(
          dialog,
          [&] {
            held.open();
            letGo.wait(kDeadline);
          },
          kDeadline);
    });
    if (!held.wait(kDeadline)) {
      fail("the dialog's thread was never held");
    }
    // The worker blocks in its wait each time it has posted all it read: the last time, all is posted.
    plat::kernel::testing::onWaitBlocks([&](DWORD) {
      if (waitingFor(dialog) >= kBurst) {
        allPosted.open();
      }
    });
    const long before = residentKiB();
    const unsigned writesBefore = hl::state(text) ? hl::state(text)->textWrites : 0;
    for (std::size_t k = 0; k < kBurst; ++k) {
      on = !on;
      radio->report(on);
    }
    const auto last = Clock::now();
    if (!allPosted.wait(kDeadline)) {
      fail("the worker never posted the whole burst");
    }
    const auto posted = Clock::now();
    const long peak = residentKiB();
    plat::kernel::testing::onWaitBlocks(nullptr);
    letGo.open();
    holder.join();
    // Every report sets the state line once: its last write is the last report handled.
    if (!hl::waitForTextWrites(text, writesBefore + static_cast<unsigned>(kBurst), kDeadline)) {
      fail("the dialog did not handle every report");
    }
    const auto shown = Clock::now();
    std::optional<hl::WindowState> state = hl::state(text);
    if (!state || state->text != (on ? u"Bluetooth is enabled." : u"Bluetooth is disabled.")) {
      fail("the text is not the last report's");
    }
    rounds.push_back({milliseconds(shown - last), peak - before, milliseconds(posted - last)});
  }
  program.close();
  plat::bluetooth::testing::useBackend(nullptr);
  return rounds;
}

std::vector<Round> measureBaseline() {
  std::vector<Round> rounds;
  for (int r = 0; r < kRounds; ++r) {
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
      fail("eventfd");
    }
    std::mutex mutex;
    std::deque<MSG> waiting;
    std::u16string shown;
    radiolet::test::Latch letGo;
    std::thread consumer([&] {
      letGo.wait(kDeadline);
      std::size_t handled = 0;
      while (handled < kBurst) {
        pollfd p{wake, POLLIN, 0};
        if (poll(&p, 1, -1) < 0) {
          fail("poll");
        }
        std::uint64_t count = 0;
        (void)!read(wake, &count, sizeof count);
        for (;;) {
          MSG m;
          {
            std::lock_guard<std::mutex> lock(mutex);
            if (waiting.empty()) {
              break;
            }
            m = waiting.front();
            waiting.pop_front();
          }
          shown = m.wParam ? u"Bluetooth is enabled." : u"Bluetooth is disabled.";
          ++handled;
        }
      }
    });
    const long before = residentKiB();
    bool on = true;
    const std::uint64_t one = 1;
    for (std::size_t k = 0; k < kBurst; ++k) {
      on = !on;
      MSG m{};
      m.wParam = on ? 1 : 0;
      {
        std::lock_guard<std::mutex> lock(mutex);
        waiting.push_back(m);
      }
      (void)!write(wake, &one, sizeof one);
    }
    const auto last = Clock::now();
    const long peak = residentKiB();
    letGo.open();
    consumer.join();
    const auto done = Clock::now();
    if (shown != (on ? u"Bluetooth is enabled." : u"Bluetooth is disabled.")) {
      fail("the baseline lost its last item");
    }
    close(wake);
    rounds.push_back({milliseconds(done - last), peak - before});
  }
  return rounds;
}

std::vector<double> times(const std::vector<Round>& rounds, double Round::*field = &Round::ms) {
  std::vector<double> ms;
  for (const Round& r : rounds) {
    ms.push_back(r.*field);
  }
  return ms;
}

}  // namespace

int main() {
  const std::vector<Round> baseline = measureBaseline();
  const std::vector<Round> program = measureProgram();
  const double programMs = radiolet::bench::median(times(program));
  const double baselineMs = radiolet::bench::median(times(baseline));
  std::printf("a burst of %zu stack events while the dialog's thread is held, then let go (%d rounds)\n", kBurst,
              kRounds);
  std::printf("  program  last event to right text  median %9.2f ms\n", programMs);
  std::printf("    of which the worker posting what it had still to read  %9.2f ms\n",
              radiolet::bench::median(times(program, &Round::postedMs)));
  std::printf("  baseline drained through eventfd   median %9.2f ms  (two threads, mutex deque + eventfd)\n",
              baselineMs);
  std::printf("  ratio                                     %9.2fx\n", programMs / baselineMs);
  // The first round's: later rounds reuse what the allocator kept.
  std::printf(
      "  held at peak: program %ld KiB (%.1f bytes an event), baseline %ld KiB, ratio %.2fx\n", program.front().heldKiB,
      1024.0 * static_cast<double>(program.front().heldKiB) / kBurst, baseline.front().heldKiB,
      baseline.front().heldKiB > 0 ? static_cast<double>(program.front().heldKiB) / baseline.front().heldKiB : 0.0);
  std::printf("  (a waiting message is sizeof(MSG) = %zu bytes)\n", sizeof(MSG));
  return 0;
}
