#pragma once
// A thread that sleeps on inotify until the radio's directory or its mode file changes, and reports it. It
// follows the path, not only the directory first found there, and wakes for nothing else beside it: every
// folder on the way is watched by its own inode for its move and its removal, the directory for its
// mode file, its mode and its own going; only while a name on the way is missing (or not a directory, or
// a link) is the folder holding that name watched for names made and gone in it. A folder removed while
// something still holds it (a shell working in it) is told removed by the kernel only once the last
// holder lets go, so the radio keeps no descriptor of its directory open between uses.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

  // False with error() set when inotify, the stop signal, or the watch that sees the radio (the
  // directory's own, or the one on the folder where it is missing) could not be had.
  bool ok() const { return m_stop && m_inotify >= 0 && m_watchError == 0; }
  const std::string& error() const { return m_error; }

  // Calls onChange on the watcher's own thread once for each batch of changes to the file (replaced,
  // written in place, removed) or to the path (the directory or a folder above it removed, made again,
  // moved, replaced; the directory's mode changed), and once when the kernel dropped events.
  void start(std::function<void()> onChange);

 private:
  // One watched folder. The same folder met twice on the way (through a link) is one watch.
  struct Watch {
    int wd;
    std::string path;
    std::uint32_t mask;
    std::vector<std::string> names;  // the entries in it whose coming and going matter
  };

  void run();
  // Watches what the path names now. Looks again until nothing on the way changed while the watches were
  // being put in place; then drops the watches that are no longer needed.
  void watchPath();
  // One try at it, into `watches`; false when the path changed under it, so that it must be looked at
  // again.
  bool tryWatchPath(std::vector<Watch>& watches, int& dirWatch);
  // Adds path to watches with mask (and name, when given); the watch descriptor, or -1 with errno set.
  int add(std::vector<Watch>& watches, const std::string& path, std::uint32_t mask, const std::string& name);
  // Looks at one batch: whether it touches the radio, and whether the path may name something else now.
  void look(const char* buffer, std::size_t size, bool& changed, bool& moved) const;

  std::string m_dir;
  std::string m_name;
  std::string m_error;
  int m_inotify = -1;
  std::unique_ptr<kernel::Signal> m_stop;  // raised once, to end the thread
  std::vector<Watch> m_watches;            // what the last look at the path put in place
  int m_dirWatch = -1;                     // the directory's own watch; -1 while the path names no directory
  int m_watchError = 0;                    // why the watch that sees the radio could not be had
  std::function<void()> m_onChange;
  std::thread m_thread;
};

}  // namespace plat::bluetooth::sim
