#pragma once
// A thread that sleeps on inotify until the radio's directory or its mode file changes, and reports it. It
// watches the path, not only the directory first found there: the directory itself (its file, its mode,
// its removal), its parent (the name coming and going), or, while the parent is missing too, the nearest
// folder above that exists, and the folder over that one (its name going). A folder removed while
// something still holds it (a descriptor on the removed directory below it, a shell working in it) is
// told removed by its own watch only once the last holder lets go; its parent tells at once.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "kernel/Signal.h"

namespace plat::bluetooth::sim {

class DirectoryWatcher {
 public:
  // Starts watching at once, so no change made after this returns is missed (the thread that reports
  // them starts with start()). dir is normalised (SimPath.h). Check ok().
  DirectoryWatcher(const std::string& dir, std::string name);
  // Stops and joins the thread.
  ~DirectoryWatcher();
  DirectoryWatcher(const DirectoryWatcher&) = delete;
  DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

  // False with error() set when inotify, the stop signal or a first watch could not be had.
  bool ok() const { return m_stop && m_inotify >= 0 && m_aboveWatch >= 0; }
  const std::string& error() const { return m_error; }

  // Calls onChange on the watcher's own thread once for each batch of changes to the file (replaced,
  // written in place, removed) or to the directory (removed, made again, replaced, its mode changed),
  // and once when the kernel dropped events.
  void start(std::function<void()> onChange);

 private:
  void run();
  // Watches what the path names now: the directory when there is one, the folder above it and the one over
  // that. Looks again until nothing on the way changed while the watches were being put in place.
  void watchPath();
  // One try at it; false when the path changed under it, so that it must be looked at again.
  bool tryWatchPath();
  // Looks at one batch: whether it touches the radio, and whether the path may name something else now.
  void look(const char* buffer, std::size_t size, bool& changed, bool& moved) const;

  std::string m_dir;
  std::string m_name;
  std::string m_error;
  int m_inotify = -1;
  std::unique_ptr<kernel::Signal> m_stop;  // raised once, to end the thread
  int m_dirWatch = -1;                     // the directory's own watch; -1 while the path names no directory
  int m_aboveWatch = -1;                   // the parent's, or the nearest existing folder's above it
  int m_aboveError = 0;                    // why it could not be had, when it could not
  std::string m_below;                     // the component under the watched folder on the way to the directory
  int m_overWatch = -1;                    // the folder over the watched one; -1 when that one is /
  std::string m_aboveName;                 // the watched folder's own name in it
  std::function<void()> m_onChange;
  std::thread m_thread;
};

}  // namespace plat::bluetooth::sim
