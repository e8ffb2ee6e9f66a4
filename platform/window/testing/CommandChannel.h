#pragma once
// Test commands (press, key, close) handed from any thread to the thread that owns a dialog,
// which runs them inside its loop. Its signal is readable exactly while commands wait.
#include <functional>
#include <memory>

#include "kernel/SignalledDeque.h"
#include "window/Backend.h"

namespace plat::window::headless {

// Whether a command has run, and whether it found its window; guarded by the world's lock.
struct Completion {
  bool finished = false;
  bool ok = false;
};

struct Command {
  HWND dialog = nullptr;
  std::function<bool()> action;  // false when its window is not there
  std::shared_ptr<Completion> completion;
};

class CommandChannel {
 public:
  // The calling thread's channel, made on first use; null when its signal cannot be made.
  static std::shared_ptr<CommandChannel> forThisThread();
  ~CommandChannel();
  CommandChannel(const CommandChannel&) = delete;
  CommandChannel& operator=(const CommandChannel&) = delete;

  int fd() const { return m_commands.fd(); }
  void push(Command command);
  // Runs the commands waiting now, oldest first, stopping early when the loop is done.
  void runPending(const LoopDriver& driver);
  // A loop starts inside the command that is running (it opened a nested dialog): that command
  // counts as done, or its sender would wait for the nested dialog to end.
  void loopEntered();
  // Fails the waiting commands for a dialog that is going.
  void dropFor(HWND dialog);

 private:
  CommandChannel();

  kernel::SignalledDeque<Command> m_commands;
  std::shared_ptr<Completion> m_running;  // touched by the owning thread only
};

// Marks the completion finished (once) and wakes every waiter.
void complete(const std::shared_ptr<Completion>& completion, bool ok);

}  // namespace plat::window::headless
