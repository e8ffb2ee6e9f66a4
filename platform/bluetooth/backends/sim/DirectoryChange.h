#pragma once
// A short-lived watch on one directory, for a reader that found a file in it in a state no writer leaves
// it in for long (emptied by a truncate, its content still to come) and waits for the writer's next step.
#include <chrono>

namespace plat::bluetooth::sim {

class DirectoryChange {
 public:
  using Clock = std::chrono::steady_clock;

  // Watches the directory open at dirFd, from now on; not owned. Without inotify (or /proc, through which
  // the very directory of dirFd is named), ok() is false and next() returns false at once.
  explicit DirectoryChange(int dirFd);
  ~DirectoryChange();
  DirectoryChange(const DirectoryChange&) = delete;
  DirectoryChange& operator=(const DirectoryChange&) = delete;

  bool ok() const { return m_inotify >= 0; }
  // True once anything in the directory was written, closed after writing, made, removed or renamed since
  // the watch began or the last next(); false when the deadline came first. Takes the events it saw.
  bool next(Clock::time_point deadline);

 private:
  int m_inotify = -1;
};

}  // namespace plat::bluetooth::sim
