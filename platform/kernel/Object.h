#pragma once
// The base of everything a handle can refer to.
#include <optional>

namespace plat::kernel {

class Object {
 public:
  virtual ~Object() = default;

  // The descriptor that polls readable while the object is signalled, or -1 when nothing can wait on it.
  virtual int waitFd() const { return -1; }
  // Called by a wait that saw waitFd() readable. Objects whose signal is consumed by a wait (auto-reset
  // events) take it here; false means another waiter took it first and the wait must go on.
  virtual bool acquire() { return true; }
  // Whether the object is signalled now, when it can tell without a system call; nothing when only a poll
  // of waitFd() can tell.
  virtual std::optional<bool> signalledNow() const { return std::nullopt; }
};

}  // namespace plat::kernel
