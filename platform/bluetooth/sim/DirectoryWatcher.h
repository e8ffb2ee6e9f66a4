#pragma once
// A thread that sleeps on inotify until a file of one directory changes, and reports it.
#include <functional>
#include <string>
#include <thread>

namespace plat::bluetooth::sim {

class DirectoryWatcher {
 public:
  // Starts watching `name` in the directory at once, so no change made after this returns is missed
  // (the thread that reports them starts with start()). Check ok().
  DirectoryWatcher(const std::string& dir, std::string name);
  // Stops and joins the thread.
  ~DirectoryWatcher();
  DirectoryWatcher(const DirectoryWatcher&) = delete;
  DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

  // False with error() set when inotify or the stop descriptor could not be had.
  bool ok() const { return m_inotify >= 0 && m_stop >= 0 && m_watch >= 0; }
  const std::string& error() const { return m_error; }

  // Calls onChange on the watcher's own thread once for each batch of changes to the file (replaced,
  // written, removed), and once when the directory itself goes or the kernel dropped events.
  void start(std::function<void()> onChange);

 private:
  void run();
  // True when the batch of events in buffer touches the watched file.
  bool relevant(const char* buffer, std::size_t size) const;

  std::string m_name;
  std::string m_error;
  int m_inotify = -1;
  int m_stop = -1;
  int m_watch = -1;
  std::function<void()> m_onChange;
  std::thread m_thread;
};

}  // namespace plat::bluetooth::sim
