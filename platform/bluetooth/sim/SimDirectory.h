#pragma once
// The directory the user's simulated radio lives in, opened only when it is private to the user.
#include <string>

namespace plat::bluetooth::sim {

class SimDirectory {
 public:
  // $RADIOLET_SIM_DIR, else $XDG_RUNTIME_DIR/radiolet, else /tmp/radiolet-<uid> (where no runtime
  // directory is set, as in a bare container).
  static std::string defaultPath();

  SimDirectory() = default;
  ~SimDirectory();
  SimDirectory(const SimDirectory&) = delete;
  SimDirectory& operator=(const SimDirectory&) = delete;

  // Opens the directory, making it (0700) when it is missing. False with a sentence in reason when it
  // cannot be made or is refused: not a directory, a symbolic link, not the user's own, or open to the
  // group or to others. Anyone who can write there could switch the radio or plant links.
  bool open(const std::string& path, std::string& reason);

  // The open directory's descriptor, or -1.
  int fd() const { return m_fd; }
  const std::string& path() const { return m_path; }

 private:
  int m_fd = -1;
  std::string m_path;
};

}  // namespace plat::bluetooth::sim
