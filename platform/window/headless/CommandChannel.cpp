/*
 * Hands commands to a thread through a locked queue, with m_waiting raised while the queue holds
 * something. A command's completion is finished once, under HeadlessWorld's lock, whether its
 * action returned, it entered a loop or it was dropped; the first result stands.
 */
#include "CommandChannel.h"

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

CommandChannel::CommandChannel() : m_waiting(false) {}

CommandChannel::~CommandChannel() = default;

void CommandChannel::push(Command command) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_commands.push_back(std::move(command));
  // Only the step from empty to non-empty raises it; later pushes find it already up.
  if (m_commands.size() == 1) {
    m_waiting.raise();
  }
}

bool CommandChannel::take(Command& command) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_commands.empty()) {
    return false;
  }
  command = std::move(m_commands.front());
  m_commands.pop_front();
  if (m_commands.empty()) {
    m_waiting.clear();
  }
  return true;
}

void CommandChannel::runPending(const LoopDriver& driver) {
  // At most as many commands run as were queued at entry, so actions that push more cannot keep
  // this call going.
  std::size_t waiting = 0;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    waiting = m_commands.size();
  }
  Command command;
  while (waiting-- > 0 && !driver.done() && take(command)) {
    // An action may run a nested loop that comes back here, so the outer completion is kept and
    // restored afterwards.
    std::shared_ptr<Completion> outer = m_running;
    m_running = command.completion;
    bool ok = command.action();
    complete(command.completion, ok);
    m_running = outer;
  }
}

// An action that enters a loop returns only after that loop ends, so its completion succeeds now;
// the later complete() in runPending() then changes nothing.
void CommandChannel::loopEntered() {
  if (m_running) {
    complete(m_running, true);
  }
}

void CommandChannel::dropFor(HWND dialog) {
  std::deque<Command> dropped;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto it = m_commands.begin(); it != m_commands.end();) {
      if (it->dialog == dialog) {
        dropped.push_back(std::move(*it));
        it = m_commands.erase(it);
      } else {
        ++it;
      }
    }
    if (!dropped.empty() && m_commands.empty()) {
      m_waiting.clear();
    }
  }
  // Done after m_lock is released, so the world's lock is not taken inside it.
  for (Command& command : dropped) {
    complete(command.completion, false);
  }
}

void complete(const std::shared_ptr<Completion>& completion, bool ok) {
  if (!completion) {
    return;
  }
  HeadlessWorld& world = HeadlessWorld::instance();
  {
    std::lock_guard<std::mutex> hold(world.lock);
    if (completion->finished) {
      return;
    }
    completion->finished = true;
    completion->ok = ok;
  }
  world.changed.notify_all();
}

}  // namespace plat::window::headless
