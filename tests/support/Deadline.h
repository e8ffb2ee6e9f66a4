#pragma once
// The one deadline of every wait in a test: a wait that ought to end ends long before it, and reaching it
// fails the test instead of hanging it.
#include <chrono>

#include "platform/types.h"

namespace radiolet::test {

constexpr std::chrono::milliseconds kDeadline{10000};
// The same deadline in the DWORD milliseconds that the platform's waits take.
constexpr DWORD kDeadlineMs = static_cast<DWORD>(kDeadline.count());

// A moment that a series of waits shares: each wait takes what is left of it.
class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Deadline(std::chrono::milliseconds from = kDeadline) : m_at(Clock::now() + from) {}

  Clock::time_point at() const { return m_at; }
  bool passed() const { return Clock::now() >= m_at; }
  // What is left, never below zero.
  std::chrono::milliseconds left() const {
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(m_at - Clock::now());
    return rest.count() < 0 ? std::chrono::milliseconds(0) : rest;
  }
  // What is left as a poll(2) time-out.
  int leftMs() const { return static_cast<int>(left().count()); }

 private:
  Clock::time_point m_at;
};

}  // namespace radiolet::test
