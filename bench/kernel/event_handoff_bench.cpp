// Latency of handing a signal from one thread to a thread blocked in a wait: EventModify(EVENT_SET) to
// WaitForMultipleObjects returning, against the same hand-off done directly with eventfd and poll.
// Both sides do the same work: a wait on two objects (the worker's queue/stop-event shape), the first an
// auto-reset signal that the wait consumes, and an acknowledgement back by the same mechanism.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "Statistics.h"
#include "platform/kernel.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 20000;
constexpr int kBlock = 1000;  // the two ways alternate in blocks, so drift of the machine hits both alike

// One way of handing over: signal(), wait() on the other thread, acknowledge back.
struct PlatformWay {
  HANDLE go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE idle = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // never set: the second wait entry
  HANDLE ack = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ~PlatformWay() {
    CloseHandle(go);
    CloseHandle(idle);
    CloseHandle(ack);
  }
  void signal() { EventModify(go, EVENT_SET); }
  bool wait() {
    const HANDLE list[2] = {go, idle};
    return WaitForMultipleObjects(2, list, FALSE, INFINITE) == WAIT_OBJECT_0;
  }
  void acknowledge() { EventModify(ack, EVENT_SET); }
  void waitAcknowledged() { WaitForSingleObject(ack, INFINITE); }
};

struct RawWay {
  int go = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  int idle = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  int ack = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  ~RawWay() {
    close(go);
    close(idle);
    close(ack);
  }
  static void raise(int fd) {
    const std::uint64_t one = 1;
    (void)!write(fd, &one, sizeof one);
  }
  static bool take(int fd) {
    std::uint64_t value = 0;
    return read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
  }
  void signal() { raise(go); }
  bool wait() {
    pollfd fds[2] = {{go, POLLIN, 0}, {idle, POLLIN, 0}};
    for (;;) {
      if (poll(fds, 2, -1) > 0 && (fds[0].revents & POLLIN) != 0 && take(go)) {
        return true;
      }
    }
  }
  void acknowledge() { raise(ack); }
  void waitAcknowledged() {
    pollfd fd{ack, POLLIN, 0};
    while (!(poll(&fd, 1, -1) > 0 && take(ack))) {
    }
  }
};

// Runs `rounds` hand-offs and appends each latency in nanoseconds.
template <class Way>
void measure(Way& way, int rounds, std::vector<double>& out) {
  std::vector<Clock::time_point> sent(rounds);
  std::vector<Clock::time_point> woke(rounds);
  std::thread waiter([&] {
    for (int i = 0; i < rounds; ++i) {
      way.wait();
      woke[i] = Clock::now();
      way.acknowledge();
    }
  });
  for (int i = 0; i < rounds; ++i) {
    sent[i] = Clock::now();
    way.signal();
    way.waitAcknowledged();
  }
  waiter.join();
  for (int i = 0; i < rounds; ++i) {
    out.push_back(std::chrono::duration<double, std::nano>(woke[i] - sent[i]).count());
  }
}

}  // namespace

int main() {
  PlatformWay platform;
  RawWay raw;
  std::vector<double> platformNs, rawNs;
  // A short warm-up of each, not counted.
  std::vector<double> discard;
  measure(platform, 200, discard);
  measure(raw, 200, discard);
  for (int done = 0; done < kRounds; done += kBlock) {
    measure(platform, kBlock, platformNs);
    measure(raw, kBlock, rawNs);
  }
  using radiolet::bench::quantile;
  const double pm = quantile(platformNs, 0.5), p99 = quantile(platformNs, 0.99);
  const double rm = quantile(rawNs, 0.5), r99 = quantile(rawNs, 0.99);
  std::printf("event hand-off, set on one thread to the waiting thread's return, %d rounds each\n", kRounds);
  std::printf("  EventModify -> WaitForMultipleObjects: median %.1f us  p99 %.1f us\n", pm / 1000, p99 / 1000);
  std::printf("  baseline raw eventfd -> poll:           median %.1f us  p99 %.1f us\n", rm / 1000, r99 / 1000);
  std::printf("  ratio platform/baseline:                median %.2f    p99 %.2f    (aim: at most 1.30)\n", pm / rm,
              p99 / r99);
  return 0;
}
