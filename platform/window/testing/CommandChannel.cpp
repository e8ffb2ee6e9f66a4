/*
 * Queues commands for one thread and runs them from that thread's dialog loop, while each sender
 * waits on its command's completion. A command is settled when its action returns, when the action
 * starts a nested loop, or when its dialog is destroyed first. The first report counts and later
 * ones are ignored.
 */
#include "CommandChannel.h"

#include <deque>
#include <new>
#include <system_error>

#include "HeadlessWorld.h"

namespace plat::window::headless {

std::shared_ptr<CommandChannel> CommandChannel::forThisThread() {
  thread_local std::shared_ptr<CommandChannel> channel;
  if (!channel) {
    try {
      channel.reset(new CommandChannel);
    } catch (const std::system_error&) {
      // No descriptor left: the caller reports it; the next call tries again.
    }
  }
  return channel;
}

CommandChannel::CommandChannel() = default;

CommandChannel::~CommandChannel() = default;

void CommandChannel::push(Command command) {
  if (!m_commands.push(std::move(command))) {
    throw std::bad_alloc();
  }
}

void CommandChannel::runPending(const LoopDriver& driver) {
  // The count is taken up front, so a command pushed while these run waits for the next round.
  std::size_t waiting = m_commands.size();
  Command command;
  while (waiting-- > 0 && !driver.done() && m_commands.take(command)) {
    // An action may open a dialog whose loop calls this again on the same channel, so the outer
    // command is put back afterwards.
    std::shared_ptr<Completion> outer = m_running;
    m_running = command.completion;
    bool ok = command.action();
    complete(command.completion, ok);
    m_running = outer;
  }
}

void CommandChannel::loopEntered() {
  if (m_running) {
    complete(m_running, true);
  }
}

void CommandChannel::dropFor(HWND dialog) {
  std::deque<Command> dropped;
  m_commands.takeAll([dialog](const Command& command) { return command.dialog == dialog; },
                     [&dropped](Command&& command) { dropped.push_back(std::move(command)); });
  for (Command& command : dropped) {
    complete(command.completion, false);
  }
}

void complete(const std::shared_ptr<Completion>& completion, bool ok) {
  if (!completion) {
    return;
  }
  // Takes the world's lock, which is not recursive, so callers must not hold it.
  HeadlessWorld& world = HeadlessWorld::instance();
  {
    std::lock_guard<std::mutex> lock(world.mutex);
    if (completion->finished) {
      return;
    }
    completion->finished = true;
    completion->ok = ok;
  }
  world.changed.notify_all();
}

}  // namespace plat::window::headless
