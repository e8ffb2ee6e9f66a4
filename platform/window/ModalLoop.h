#pragma once
// The loop driver of one modal run: hands out the thread's posted messages until the run ends.
#include "Backend.h"
#include "PostedQueue.h"
#include "ThreadWindows.h"

namespace plat::window {

class ModalLoop : public LoopDriver {
 public:
  ModalLoop(ModalRun& run, PostedQueue& queue) : m_run(run), m_queue(queue) {}

  int wakeFd() const override { return m_queue.fd(); }
  // Hands out the messages that wait at this moment, oldest first, stopping early when the run
  // ends; messages posted meanwhile are left for the next call, so posting cannot starve input.
  void dispatch() override;
  bool done() const override { return m_run.ended; }

 private:
  ModalRun& m_run;
  PostedQueue& m_queue;
};

}  // namespace plat::window
