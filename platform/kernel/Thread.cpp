#include "Thread.h"

#include <pthread.h>

#include <algorithm>
#include <system_error>

namespace plat::kernel {

namespace {

std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

DWORD newThreadId() { return g_nextThreadId.fetch_add(1, std::memory_order_relaxed); }

// What the new thread is given; it owns this and so its own reference to the thread object.
struct Launch {
  std::shared_ptr<Thread> thread;
  LPTHREAD_START_ROUTINE routine;
  LPVOID parameter;
};

// Sanitizers and the routine's own frames need more than the smallest stack pthreads would accept.
constexpr std::size_t kMinimumStack = 256 * 1024;

}  // namespace

DWORD currentThreadId() {
  if (t_threadId == 0) {
    t_threadId = newThreadId();
  }
  return t_threadId;
}

Thread::Thread() : m_id(newThreadId()) {}

void Thread::start(const std::shared_ptr<Thread>& thread, LPTHREAD_START_ROUTINE routine, LPVOID parameter,
                   std::size_t stackSize) {
  auto launch = std::make_unique<Launch>(Launch{thread, routine, parameter});

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (stackSize != 0) {
    pthread_attr_setstacksize(&attributes, std::max(stackSize, kMinimumStack));
  }
  pthread_t id;
  const int error = pthread_create(&id, &attributes, &Thread::run, launch.get());
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    throw std::system_error(error, std::generic_category(), "pthread_create");
  }
  launch.release();  // the new thread owns it now
}

void* Thread::run(void* raw) {
  std::unique_ptr<Launch> launch(static_cast<Launch*>(raw));
  t_threadId = launch->thread->m_id;
  const DWORD result = launch->routine(launch->parameter);
  Thread& self = *launch->thread;
  self.m_exitCode.store(result, std::memory_order_release);
  // Signalled last, so that whoever the wait wakes sees the exit code.
  self.m_ended.raise();
  return nullptr;
}

}  // namespace plat::kernel
