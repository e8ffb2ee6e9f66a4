#pragma once
// The directory the user's simulated radio lives in, used only while it is private to the user. It is
// looked up by its path for every use, so a directory removed and made again (by another process of the
// user, say) is the one used from then on, checked as the first one was.
#include <sys/types.h>

#include <memory>
#include <string>

namespace plat::bluetooth::sim {

// One opened directory, for one read or switch; the descriptor lives as long as the last user holds it.
// Nothing keeps it beyond that: a directory held open is one whose removal the kernel tells its watchers
// only once it is let go.
class OpenDirectory {
 public:
  explicit OpenDirectory(int fd) : m_fd(fd) {}
  ~OpenDirectory();
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;

  int fd() const { return m_fd; }

 private:
  int m_fd;
};

class SimDirectory {
 public:
  // $RADIOLET_SIM_DIR, else $XDG_RUNTIME_DIR/radiolet, else /tmp/radiolet-<uid> (where no runtime
  // directory is set, as in a bare container).
  static std::string defaultPath();

  SimDirectory() = default;
  SimDirectory(const SimDirectory&) = delete;
  SimDirectory& operator=(const SimDirectory&) = delete;

  // Takes the path (normalised, see SimPath.h) and opens the directory, making it (0700) when it is
  // missing. False with a sentence in reason when it cannot be made or is refused: not a directory, a
  // symbolic link, not the user's own, or open to the group or to others. Anyone who can write there
  // could switch the radio or plant links.
  bool open(const std::string& path, std::string& reason);

  // The directory the path names now, opened afresh and checked again every time. Null when it is missing
  // (reason empty; made first when `make`), or when it is refused or cannot be read (reason says why).
  // Thread-safe once open() has returned.
  std::shared_ptr<OpenDirectory> current(bool make, std::string& reason) const;

  // The normalised path.
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

}  // namespace plat::bluetooth::sim
