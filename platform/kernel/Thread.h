#pragma once
// A thread object: signalled once its start routine has returned, for ever after.
#include <atomic>
#include <cstddef>
#include <memory>

#include "Object.h"
#include "Signal.h"
#include "platform/kernel.h"

namespace plat::kernel {

class Thread : public Object {
 public:
  // A thread object that has not started yet, with its id. Throws std::system_error when no eventfd
  // can be made.
  Thread();

  // Starts a detached pthread running routine(parameter) at once; it holds its own reference to the object.
  // Throws std::system_error when no thread can be had, std::bad_alloc when memory runs out; nothing has
  // started then.
  static void start(const std::shared_ptr<Thread>& thread, LPTHREAD_START_ROUTINE routine, LPVOID parameter,
                    std::size_t stackSize);

  DWORD id() const { return m_id; }
  // STILL_ACTIVE until the routine has returned, then its result.
  DWORD exitCode() const { return m_exitCode.load(std::memory_order_acquire); }

  int waitFd() const override { return m_ended.fd(); }
  bool acquire() override {
    m_ended.observe();
    return true;
  }
  std::optional<bool> signalledNow() const override { return m_ended.raised(); }

 private:
  static void* run(void* launch);

  const DWORD m_id;
  std::atomic<DWORD> m_exitCode{STILL_ACTIVE};
  Signal m_ended{false};
};

// The calling thread's id; ids are handed out once, in order, starting at 1.
DWORD currentThreadId();

}  // namespace plat::kernel
