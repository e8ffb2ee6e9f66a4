#pragma once
// One BthSetMode call as both threads see it: the caller blocks on it (or, on a window's thread, only
// briefly), the loop thread completes it.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/types.h"

namespace plat::bluetooth::bluez {

class ModeRequest {
 public:
  using Clock = std::chrono::steady_clock;

  ModeRequest(DWORD mode, Clock::time_point deadline) : m_mode(mode), m_started(Clock::now()), m_deadline(deadline) {}

  // The mode asked for (0, 1 or 2).
  DWORD mode() const { return m_mode; }
  // When the caller stops waiting; every write must be answered by then.
  Clock::time_point deadline() const;

  // BlueZ (or the kernel) has shown that it is at work on this switch: a write answered or taken in, a
  // Busy answer, a power transition, an rfkill block lifted. From then on, running out of time means
  // "still switching" (ERROR_IO_PENDING), not "did not answer" (ERROR_TIMEOUT).
  void markProgress();
  bool progressed() const;
  // When the request was made.
  Clock::time_point started() const { return m_started; }

  // Runs `then` with the outcome once the request completes, on the completing thread, outside any lock
  // of the request. Set it before the request can complete.
  void onComplete(std::function<void(int result)> then) { m_then = std::move(then); }

  // Records the outcome; only the first one counts. ERROR_TIMEOUT after progress is ERROR_IO_PENDING.
  void complete(int result);
  // Whether an outcome has been recorded. Its caller may already be on its way when onComplete's `then`
  // has yet to run.
  bool completed() const;
  // The outcome, or once the deadline passes without one, ERROR_IO_PENDING after progress and
  // ERROR_TIMEOUT before it.
  int wait();
  // The outcome if it comes by `until`, else nothing; the request goes on either way.
  std::optional<int> waitUntil(Clock::time_point until);

 private:
  // What running out of time means, by whether progress was seen.
  int outOfTimeLocked() const;

  const DWORD m_mode;
  const Clock::time_point m_started;
  std::function<void(int)> m_then;
  mutable std::mutex m_mutex;
  Clock::time_point m_deadline;
  std::condition_variable m_done;
  bool m_completed = false;
  bool m_progressed = false;
  int m_result = 0;
};

}  // namespace plat::bluetooth::bluez
