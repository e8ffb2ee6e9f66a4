#pragma once
// The loop driver of one modal run: hands out the thread's posted messages until the run ends.
#include <chrono>

#include "Backend.h"
#include "PostedQueue.h"
#include "ThreadWindows.h"

namespace plat::window {

class ModalLoop : public LoopDriver {
 public:
  ModalLoop(ModalRun& run, PostedQueue& queue) : m_run(run), m_queue(queue) {}

  int wakeFd() const override { return m_queue.fd(); }
  // Hands out the messages that wait at this moment, oldest first, for at most kSlice, stopping
  // early when the run ends; messages posted meanwhile, and those the slice had no time for, are left
  // for the next call (the queue's descriptor stays readable), so a storm of posts never holds the
  // thread's loop: input, drawing and the desktop's pings come between two slices.
  void dispatch() override;
  static constexpr std::chrono::milliseconds kSlice{5};
  bool done() const override { return m_run.ended; }

 private:
  ModalRun& m_run;
  PostedQueue& m_queue;
};

}  // namespace plat::window
