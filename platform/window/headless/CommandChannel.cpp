#include "CommandChannel.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "HeadlessWorld.h"

namespace plat::window::headless {

std::shared_ptr<CommandChannel> CommandChannel::forThisThread() {
  thread_local std::shared_ptr<CommandChannel> channel;
  if (!channel) {
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd >= 0) channel.reset(new CommandChannel(fd));
  }
  return channel;
}

CommandChannel::CommandChannel(int fd) : fd_(fd) {}

CommandChannel::~CommandChannel() { close(fd_); }

void CommandChannel::push(Command command) {
  std::lock_guard<std::mutex> hold(lock_);
  commands_.push_back(std::move(command));
  if (commands_.size() == 1) {
    std::uint64_t one = 1;
    ssize_t written = write(fd_, &one, sizeof one);
    (void)written;
  }
}

bool CommandChannel::take(Command& command) {
  std::lock_guard<std::mutex> hold(lock_);
  if (commands_.empty()) return false;
  command = std::move(commands_.front());
  commands_.pop_front();
  if (commands_.empty()) {
    std::uint64_t count = 0;
    ssize_t got = read(fd_, &count, sizeof count);
    (void)got;
  }
  return true;
}

void CommandChannel::runPending(const LoopDriver& driver) {
  std::size_t waiting = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    waiting = commands_.size();
  }
  Command command;
  while (waiting-- > 0 && !driver.done() && take(command)) {
    std::shared_ptr<Completion> outer = running_;
    running_ = command.completion;
    bool ok = command.action();
    complete(command.completion, ok);
    running_ = outer;
  }
}

void CommandChannel::loopEntered() {
  if (running_) complete(running_, true);
}

void CommandChannel::dropFor(HWND dialog) {
  std::deque<Command> dropped;
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto it = commands_.begin(); it != commands_.end();) {
      if (it->dialog == dialog) {
        dropped.push_back(std::move(*it));
        it = commands_.erase(it);
      } else {
        ++it;
      }
    }
    if (!dropped.empty() && commands_.empty()) {
      std::uint64_t count = 0;
      ssize_t got = read(fd_, &count, sizeof count);
      (void)got;
    }
  }
  for (Command& command : dropped) complete(command.completion, false);
}

void complete(const std::shared_ptr<Completion>& completion, bool ok) {
  if (!completion) return;
  HeadlessWorld& world = HeadlessWorld::instance();
  {
    std::lock_guard<std::mutex> hold(world.lock);
    if (completion->finished) return;
    completion->finished = true;
    completion->ok = ok;
  }
  world.changed.notify_all();
}

}  // namespace plat::window::headless
