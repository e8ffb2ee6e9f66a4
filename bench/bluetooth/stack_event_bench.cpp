// Stack events to the monitor's callback, against the same hand-off done by hand.
//
// Measured path: a power edge reported by the backend -> the stack writes a BTEVENT into the registered
// queue -> CRadioStateMonitor's worker wakes from WaitForMultipleObjects, reads it, calls the callback.
// Once with a backend that reports edges directly (the core and kernel alone), once on the simulated
// radio through BthSetMode (plus its file write and rename).
// Baseline, in the same run: two threads, a mutex-guarded std::deque of BTEVENTs and an eventfd counter;
// the consumer polls {eventfd, stop fd}, reads the counter, takes every waiting record and calls the
// same sink for each (the monitor instead waits once per record, as its design says). Printed: throughput and one-way
// latency of each, and the ratios. Nothing here passes or fails on a clock.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/bind/bind.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RadioStateMonitor.h"
#include "Statistics.h"
#include "TempDir.h"
#include "bluetooth/Backend.h"
#include "bluetooth/testing/Testing.h"
#include "kernel/testing/Testing.h"
#include "platform/bluetooth.h"

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void signalFd(int fd) {
  const std::uint64_t one = 1;
  if (::write(fd, &one, sizeof(one)) != sizeof(one)) {
    std::abort();
  }
}

void waitFd(int fd) {
  std::uint64_t value = 0;
  if (::read(fd, &value, sizeof(value)) != sizeof(value)) {
    std::abort();
  }
}

// Where both paths end: counts events and, in latency mode, times each one from its emission.
class Sink {
 public:
  Sink() : m_done(eventfd(0, EFD_CLOEXEC)) {}
  ~Sink() { ::close(m_done); }

  // Throughput: the done fd is signalled once `target` events have arrived.
  void expect(std::uint64_t target, bool timeEach) {
    m_count = 0;
    m_target = target;
    m_timeEach = timeEach;
    m_latencies.clear();
    m_latencies.reserve(timeEach ? target : 0);
  }
  void markEmitted() { m_emittedNs.store(nowNs(), std::memory_order_release); }
  void OnRadioState(bool) {
    if (m_timeEach) {
      m_latencies.push_back(nowNs() - m_emittedNs.load(std::memory_order_acquire));
      signalFd(m_done);
      return;
    }
    if (++m_count == m_target) {
      signalFd(m_done);
    }
  }
  void waitDone() { waitFd(m_done); }
  // Only once the consumer is done with the run.
  std::vector<std::int64_t>& latencies() { return m_latencies; }

 private:
  int m_done;
  std::uint64_t m_count = 0;
  std::uint64_t m_target = 0;
  bool m_timeEach = false;
  std::atomic<std::int64_t> m_emittedNs{0};
  std::vector<std::int64_t> m_latencies;
};

struct Figures {
  double eventsPerSecond = 0;
  double medianUs = 0;
  double p99Us = 0;
};

// One path under measurement: how to emit one event (alternating up and down).
using Emit = std::function<void(std::uint64_t i)>;

Figures measure(Sink& sink, const Emit& emit, std::uint64_t throughputEvents, std::uint64_t latencyEvents) {
  Figures f;
  sink.expect(throughputEvents, false);
  const auto start = Clock::now();
  for (std::uint64_t i = 0; i < throughputEvents; ++i) {
    emit(i);
  }
  sink.waitDone();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  f.eventsPerSecond = static_cast<double>(throughputEvents) / seconds;

  // Latency: one event in flight at a time; the next goes once the sink has it.
  sink.expect(latencyEvents, true);
  for (std::uint64_t i = 0; i < latencyEvents; ++i) {
    sink.markEmitted();
    emit(throughputEvents + i);
    sink.waitDone();
  }
  const std::vector<double> us(sink.latencies().begin(), sink.latencies().end());
  f.medianUs = radiolet::bench::median(us) / 1000.0;
  f.p99Us = radiolet::bench::quantile(us, 0.99) / 1000.0;
  return f;
}

// The baseline: the same hand-off written directly on an eventfd and a deque.
class RawHandoff {
 public:
  explicit RawHandoff(Sink& sink) : m_sink(sink), m_ready(eventfd(0, EFD_CLOEXEC)), m_stop(eventfd(0, EFD_CLOEXEC)) {
    m_consumer = std::thread([this] { consume(); });
  }
  ~RawHandoff() {
    signalFd(m_stop);
    m_consumer.join();
    ::close(m_ready);
    ::close(m_stop);
  }
  void emit(std::uint64_t i) {
    BTEVENT event{};
    event.dwEventId = i % 2 == 0 ? BTE_STACK_UP : BTE_STACK_DOWN;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_queue.push_back(event);
    }
    signalFd(m_ready);
  }

 private:
  void consume() {
    pollfd fds[2] = {{m_ready, POLLIN, 0}, {m_stop, POLLIN, 0}};
    for (;;) {
      ::poll(fds, 2, -1);
      if ((fds[0].revents & POLLIN) == 0) {
        return;
      }
      waitFd(m_ready);
      std::deque<BTEVENT> batch;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        batch.swap(m_queue);
      }
      for (const BTEVENT& event : batch) {
        m_sink.OnRadioState(event.dwEventId == BTE_STACK_UP);
      }
    }
  }

  Sink& m_sink;
  int m_ready;
  int m_stop;
  std::mutex m_mutex;
  std::deque<BTEVENT> m_queue;
  std::thread m_consumer;
};

// A backend whose edges the benchmark reports itself.
class EdgeBackend : public plat::bluetooth::Backend {
 public:
  void start(PowerListener listener) override {
    m_listener = std::move(listener);
    m_listener(false);
  }
  int getMode(DWORD& mode) override {
    mode = 0;
    return 0;
  }
  int setMode(DWORD) override { return 0; }
  void report(bool on) { m_listener(on); }

 private:
  PowerListener m_listener;
};

// Starts the monitor on sink and returns once its worker waits on its registered queue.
void startListening(CRadioStateMonitor& monitor, Sink& sink) {
  std::mutex mutex;
  std::condition_variable parked;
  bool isParked = false;
  const DWORD self = GetCurrentThreadId();
  plat::kernel::testing::onWaitBlocks([&](DWORD thread) {
    if (thread != self) {
      std::lock_guard<std::mutex> lock(mutex);
      isParked = true;
      parked.notify_all();
    }
  });
  monitor.Start(boost::bind(&Sink::OnRadioState, &sink, boost::placeholders::_1));
  {
    std::unique_lock<std::mutex> lock(mutex);
    parked.wait(lock, [&] { return isParked; });
  }
  plat::kernel::testing::onWaitBlocks(nullptr);
}

void print(const char* name, const Figures& f, const Figures& base) {
  std::printf(
      "  %-34s %12.0f ev/s  median %7.2f us  p99 %7.2f us   raw/this: throughput %5.2fx, median latency %5.2fx\n", name,
      f.eventsPerSecond, f.medianUs, f.p99Us, base.eventsPerSecond / f.eventsPerSecond, f.medianUs / base.medianUs);
}

}  // namespace

int main() {
  constexpr std::uint64_t kThroughputEvents = 200000;
  constexpr std::uint64_t kLatencyEvents = 20000;
  constexpr std::uint64_t kSimThroughputEvents = 5000;
  constexpr std::uint64_t kSimLatencyEvents = 2000;

  Sink sink;
  Figures raw;
  {
    RawHandoff handoff(sink);
    raw = measure(
        sink, [&](std::uint64_t i) { handoff.emit(i); }, kThroughputEvents, kLatencyEvents);
  }

  Figures core;
  {
    auto owned = std::make_unique<EdgeBackend>();
    EdgeBackend* backend = owned.get();
    plat::bluetooth::testing::useBackend(std::move(owned));
    CRadioStateMonitor monitor;
    startListening(monitor, sink);
    core = measure(
        sink, [&](std::uint64_t i) { backend->report(i % 2 == 0); }, kThroughputEvents, kLatencyEvents);
    monitor.Stop();
  }

  Figures sim;
  radiolet::test::TempDir simDir;
  const std::string& dir = simDir.path();
  if (dir.empty()) {
    return 1;
  }
  {
    plat::bluetooth::testing::useBackend(plat::bluetooth::testing::simBackendIn(dir.c_str()));
    BthSetMode(BTH_POWER_OFF);
    CRadioStateMonitor monitor;
    startListening(monitor, sink);
    sim = measure(
        sink, [&](std::uint64_t i) { BthSetMode(i % 2 == 0 ? BTH_DISCOVERABLE : BTH_POWER_OFF); }, kSimThroughputEvents,
        kSimLatencyEvents);
    monitor.Stop();
    plat::bluetooth::testing::useBackend(nullptr);
  }

  std::printf("stack event -> callback: CRadioStateMonitor against a raw eventfd + deque hand-off (same run)\n");
  std::printf("  %-34s %12.0f ev/s  median %7.2f us  p99 %7.2f us\n", "raw eventfd + deque (baseline)",
              raw.eventsPerSecond, raw.medianUs, raw.p99Us);
  print("monitor, core (backend edges)", core, raw);
  print("monitor, sim backend (BthSetMode)", sim, raw);
  return 0;
}
