// A stack event to the dialog's text, against a raw two-thread eventfd hand-off.
//
// Measured path, in one process on the headless window backend: the backend reports a power edge -> the
// stack writes a BTEVENT into the monitor's queue -> the worker wakes, reads it and calls PostRadioState
// -> PostMessageW wakes the dialog's modal loop -> the message map -> OnRadioStateChanged sets the
// texts -> the test side sees the new text. Each round starts when the previous text has been seen.
// Baseline, in the same run: a producer writes an eventfd, a consumer blocked in poll wakes, reads it,
// sets a string under a mutex and signals a condition variable the producer waits on.
// Printed: the median and mean round of each, and the ratios. Nothing here passes or fails on a clock.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "Deadline.h"
#include "DrivenBackend.h"
#include "HeadlessProgram.h"
#include "Statistics.h"
#include "bluetooth/testing/Testing.h"
#include "platform/window.h"
#include "resource.h"
#include "window/testing/HeadlessTesting.h"

namespace {

namespace hl = plat::window::headless;
using Clock = std::chrono::steady_clock;
constexpr int kRounds = 2000;
using radiolet::test::kDeadline;

struct Figures {
  double medianUs = 0, meanUs = 0;
};

Figures figuresOf(const std::vector<double>& us) { return {radiolet::bench::median(us), radiolet::bench::mean(us)}; }

double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void fail(const char* what) {
  std::fprintf(stderr, "dialog_text_bench: %s\n", what);
  std::exit(1);
}

Figures measureProgram() {
  auto radio = radiolet::test::useDrivenBackend(true, 2);
  radiolet::bench::HeadlessProgram program("dialog_text_bench", kDeadline);
  HWND dialog = program.dialog();
  HWND text = hl::control(dialog, IDC_STATE_TEXT);

  std::vector<double> rounds;
  rounds.reserve(kRounds);
  bool on = true;
  for (int k = 0; k < kRounds; ++k) {
    on = !on;
    const auto start = Clock::now();
    radio->report(on);
    if (!hl::waitForText(text, on ? u"Bluetooth is enabled." : u"Bluetooth is disabled.", kDeadline)) {
      fail("the text did not follow");
    }
    rounds.push_back(microseconds(Clock::now() - start));
  }
  program.close();
  plat::bluetooth::testing::useBackend(nullptr);
  return figuresOf(rounds);
}

Figures measureBaseline() {
  const int wake = eventfd(0, EFD_CLOEXEC);
  const int stop = eventfd(0, EFD_CLOEXEC);
  if (wake < 0 || stop < 0) {
    fail("eventfd");
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::string shown;
  std::thread consumer([&] {
    bool on = true;
    for (;;) {
      pollfd fds[2] = {{wake, POLLIN, 0}, {stop, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        fail("poll");
      }
      if (fds[1].revents) {
        return;
      }
      std::uint64_t count = 0;
      if (read(wake, &count, sizeof count) != sizeof count) {
        fail("read");
      }
      on = !on;
      std::lock_guard<std::mutex> lock(mutex);
      shown = on ? "Bluetooth is enabled." : "Bluetooth is disabled.";
      changed.notify_all();
    }
  });
  std::vector<double> rounds;
  rounds.reserve(kRounds);
  bool on = true;
  const std::uint64_t one = 1;
  for (int k = 0; k < kRounds; ++k) {
    on = !on;
    const std::string expected = on ? "Bluetooth is enabled." : "Bluetooth is disabled.";
    const auto start = Clock::now();
    if (write(wake, &one, sizeof one) != sizeof one) {
      fail("write");
    }
    std::unique_lock<std::mutex> lock(mutex);
    if (!changed.wait_for(lock, kDeadline, [&] { return shown == expected; })) {
      fail("the baseline stalled");
    }
    rounds.push_back(microseconds(Clock::now() - start));
  }
  if (write(stop, &one, sizeof one) != sizeof one) {
    fail("write");
  }
  consumer.join();
  close(wake);
  close(stop);
  return figuresOf(rounds);
}

}  // namespace

int main() {
  const Figures baseline = measureBaseline();
  const Figures program = measureProgram();
  std::printf("stack event to dialog text, %d rounds\n", kRounds);
  std::printf("  program  median %8.1f us  mean %8.1f us\n", program.medianUs, program.meanUs);
  std::printf("  baseline median %8.1f us  mean %8.1f us  (two threads, eventfd + poll, condition variable)\n",
              baseline.medianUs, baseline.meanUs);
  std::printf("  ratio    median %8.2fx    mean %8.2fx\n", program.medianUs / baseline.medianUs,
              program.meanUs / baseline.meanUs);
  return 0;
}
