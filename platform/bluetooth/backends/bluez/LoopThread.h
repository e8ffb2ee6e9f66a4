#pragma once
// A thread that runs its own GLib main context, and nothing else: the bus work of the backend happens
// there, never on the caller's (the window's) thread.
#include <glib.h>

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace plat::bluetooth::bluez {

class LoopThread {
 public:
  using Task = std::function<void()>;

  LoopThread();
  // Stops the loop (if running) and joins.
  ~LoopThread();
  LoopThread(const LoopThread&) = delete;
  LoopThread& operator=(const LoopThread&) = delete;

  // Starts the thread: onStart runs first with the context pushed as the thread default, then the loop
  // runs until stop(), then onStop runs, still on that thread with the context pushed.
  void start(Task onStart, Task onStop);
  // Quits the loop and joins; a no-op when not running. Must not be called from the loop thread.
  void stop();

  // Runs the task on the loop thread soon. Tasks posted before stop() run before onStop.
  void post(Task task);
  bool onLoopThread() const;
  // The loop's own context (never null), owned by this object.
  GMainContext* context() const { return m_context; }

 private:
  void run(Task onStart, Task onStop);
  void runPosted();
  static gboolean dispatchPosted(gpointer self);

  GMainContext* m_context;
  GMainLoop* m_loop;
  std::thread m_thread;
  // Tasks travel through our own mutex so that what they carry is ordered for every checker, GLib's
  // own locking aside.
  std::mutex m_mutex;
  std::deque<Task> m_tasks;
  bool m_wakeQueued = false;
};

}  // namespace plat::bluetooth::bluez
