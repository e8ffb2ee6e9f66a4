/*
 * Turns a path into a checked descriptor of the radio's private directory. open() fixes the
 * normalised path, and current() looks that path up anew for each use, caching nothing between
 * calls. A lookup runs lstat, mkdir if asked, check, open, fstat and check again, so the
 * descriptor handed out belongs to the directory that passed.
 */
#include "SimDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SimPath.h"

namespace plat::bluetooth::sim {

namespace {

// The mask drops the file type bits that st_mode also carries: 040755 prints as 0755.
std::string octal(mode_t mode) {
  char text[16];
  std::snprintf(text, sizeof text, "0%o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Empty when the directory at path, described by st, may hold the radio, else why not, as a line for
// the user.
std::string refusal(const std::string& path, const struct stat& st) {
  const std::string refusing = "refusing " + path + " as the simulated radio's directory: ";
  // This can only match on a result of lstat, since stat would describe the link's target.
  if (S_ISLNK(st.st_mode)) {
    return refusing + "it is a symbolic link";
  }
  if (!S_ISDIR(st.st_mode)) {
    return refusing + "it is not a directory";
  }
  if (st.st_uid != geteuid()) {
    return refusing + "it belongs to uid " + std::to_string(st.st_uid) + ", not to you (uid " +
           std::to_string(geteuid()) + ")";
  }
  // One group or other bit is enough to refuse: 0750 & 077 leaves 050, while 0700 leaves 0.
  if ((st.st_mode & 077) != 0) {
    return "the simulated radio's directory " + path + " is open to other users (mode " + octal(st.st_mode) +
           ", must be 0700)";
  }
  return {};
}

}  // namespace

OpenDirectory::~OpenDirectory() { ::close(m_fd); }

std::string SimDirectory::defaultPath() {
  // A variable set to an empty string counts as unset here and below.
  if (const char* dir = std::getenv("RADIOLET_SIM_DIR"); dir != nullptr && *dir != '\0') {
    return dir;
  }
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    return std::string(runtime) + "/radiolet";
  }
  return "/tmp/radiolet-" + std::to_string(geteuid());
}

bool SimDirectory::open(const std::string& path, std::string& reason) {
  m_path = normalisedPath(path);
  if (m_path.empty()) {
    reason = "refusing " + path + " as the simulated radio's directory: it names no directory of its own";
    return false;
  }
  if (current(true, reason) != nullptr) {
    return true;
  }
  if (reason.empty()) {
    reason = "cannot make the simulated radio's directory " + m_path + ": it went while being made";
  }
  return false;
}

std::shared_ptr<OpenDirectory> SimDirectory::current(bool make, std::string& reason) const {
  reason.clear();
  struct stat before {};
  if (::lstat(m_path.c_str(), &before) != 0) {
    if (errno != ENOENT) {
      reason = "cannot read the simulated radio's directory " + m_path + ": " + std::strerror(errno);
      return nullptr;
    }
    if (!make) {
      return nullptr;
    }
    // EEXIST means another process made something here after the lstat above. That is no failure:
    // the second lstat reads what is there now, and it must pass the same checks.
    if (::mkdir(m_path.c_str(), 0700) != 0 && errno != EEXIST) {
      reason = "cannot make the simulated radio's directory " + m_path + ": " + std::strerror(errno);
      return nullptr;
    }
    if (::lstat(m_path.c_str(), &before) != 0) {
      reason = "cannot read the simulated radio's directory " + m_path + ": " + std::strerror(errno);
      return nullptr;
    }
  }
  // Checked every time: the same directory may have been opened to others since.
  if (std::string why = refusal(m_path, before); !why.empty()) {
    reason = why;
    return nullptr;
  }
  // O_NOFOLLOW and the same inode as checked: the directory cannot be swapped for a link in between.
  const int fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat opened {};
  // Inode numbers repeat across file systems, so the device has to match as well.
  if (fd < 0 || ::fstat(fd, &opened) != 0 || opened.st_dev != before.st_dev || opened.st_ino != before.st_ino) {
    reason = "refusing " + m_path + " as the simulated radio's directory: it changed while being opened";
    if (fd >= 0) {
      ::close(fd);
    }
    return nullptr;
  }
  // The same inode may have had its mode or owner changed since the lstat, so the opened directory
  // is judged too. No OpenDirectory owns fd yet, hence the explicit close.
  if (std::string why = refusal(m_path, opened); !why.empty()) {
    ::close(fd);
    reason = why;
    return nullptr;
  }
  return std::make_shared<OpenDirectory>(fd);
}

}  // namespace plat::bluetooth::sim
