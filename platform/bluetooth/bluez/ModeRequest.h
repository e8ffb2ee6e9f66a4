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

  ModeRequest(DWORD mode, Clock::time_point deadline) : m_mode(mode), m_deadline(deadline) {}

  // The mode asked for (0, 1 or 2).
  DWORD mode() const { return m_mode; }
  // When the caller stops waiting; every write must be answered by then.
  Clock::time_point deadline() const;
  // Gives the request until `later` (never less time than it had): a switch that first has to lift an
  // rfkill block needs longer than the writes alone.
  void extendDeadline(Clock::time_point later);

  // Runs `then` with the outcome once the request completes, on the completing thread, outside any lock
  // of the request. Set it before the request can complete.
  void onComplete(std::function<void(int result)> then) { m_then = std::move(then); }

  // Records the outcome; only the first one counts.
  void complete(int result);
  // Whether an outcome has been recorded. Its caller may already be on its way when onComplete's `then`
  // has yet to run.
  bool completed() const;
  // The outcome, or ERROR_TIMEOUT once the deadline passes without one.
  int wait();
  // The outcome if it comes by `until`, else nothing; the request goes on either way.
  std::optional<int> waitUntil(Clock::time_point until);

 private:
  const DWORD m_mode;
  std::function<void(int)> m_then;
  mutable std::mutex m_mutex;
  Clock::time_point m_deadline;
  std::condition_variable m_done;
  bool m_completed = false;
  int m_result = 0;
};

}  // namespace plat::bluetooth::bluez
