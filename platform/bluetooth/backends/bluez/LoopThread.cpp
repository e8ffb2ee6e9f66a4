/*
 * Runs a GLib main loop on its own thread and feeds it tasks from other threads. post() queues a
 * task under the mutex and attaches an idle source, whose dispatch drains the queue through
 * runPosted().
 */
#include "LoopThread.h"

namespace plat::bluetooth::bluez {

LoopThread::LoopThread() : m_context(g_main_context_new()), m_loop(g_main_loop_new(m_context, FALSE)) {}

LoopThread::~LoopThread() {
  stop();
  g_main_loop_unref(m_loop);
  g_main_context_unref(m_context);
}

void LoopThread::start(Task onStart, Task onStop) {
  m_thread = std::thread([this, onStart = std::move(onStart), onStop = std::move(onStop)]() mutable {
    run(std::move(onStart), std::move(onStop));
  });
}

void LoopThread::stop() {
  if (!m_thread.joinable()) {
    return;
  }
  // Quitting travels as a task because g_main_loop_quit before g_main_loop_run would be lost; the
  // queued source waits until the loop runs.
  post([this] { g_main_loop_quit(m_loop); });
  m_thread.join();
}

void LoopThread::post(Task task) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_tasks.push_back(std::move(task));
  if (m_wakeQueued) {
    return;
  }
  // One idle source carries every task posted until it runs; attaching it wakes the loop.
  m_wakeQueued = true;
  GSource* source = g_idle_source_new();
  // Idle sources default to a lower priority, which would let steady bus traffic hold tasks back.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, &LoopThread::dispatchPosted, this, nullptr);
  g_source_attach(source, m_context);
  g_source_unref(source);
}

bool LoopThread::onLoopThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

void LoopThread::run(Task onStart, Task onStop) {
  g_main_context_push_thread_default(m_context);
  onStart();
  g_main_loop_run(m_loop);
  // Tasks posted together with the quit still run: nobody waits for them in vain.
  runPosted();
  onStop();
  g_main_context_pop_thread_default(m_context);
}

gboolean LoopThread::dispatchPosted(gpointer self) {
  static_cast<LoopThread*>(self)->runPosted();
  return G_SOURCE_REMOVE;
}

void LoopThread::runPosted() {
  std::deque<Task> tasks;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Taking the queue and clearing the flag together lets a running task call post() without
    // deadlock: it attaches a fresh source.
    tasks.swap(m_tasks);
    m_wakeQueued = false;
  }
  for (Task& task : tasks) {
    task();
  }
}

}  // namespace plat::bluetooth::bluez
