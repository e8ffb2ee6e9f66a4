#include "ModeFileWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace radiolet::test {

ModeFileWriter::ModeFileWriter(std::string dir) : m_dir(std::move(dir)) {
  m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_inotify < 0 || ::inotify_add_watch(m_inotify, m_dir.c_str(), IN_CLOSE_NOWRITE) < 0) {
    ADD_FAILURE() << "cannot watch " << m_dir << ": " << std::strerror(errno);
  }
}

ModeFileWriter::~ModeFileWriter() {
  if (m_inotify >= 0) {
    ::close(m_inotify);
  }
}

void ModeFileWriter::write(const std::string& content) {
  const std::string temp = m_dir + "/.writer";
  const std::string mode = m_dir + "/mode";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  ASSERT_EQ(::close(fd), 0);
  // Reads of the old file are forgotten: the first read seen from now on is of the new one. Its event may
  // even come before the rename's own, since the kernel tells the program's inotify and ours one after
  // the other, and the program may read in between.
  alignas(inotify_event) char buffer[4096];
  while (::read(m_inotify, buffer, sizeof(buffer)) > 0) {
  }
  ASSERT_EQ(::rename(temp.c_str(), mode.c_str()), 0) << std::strerror(errno);
}

bool ModeFileWriter::waitUntilRead(const Deadline& deadline) {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(m_inotify, buffer, sizeof(buffer));
    if (n < 0 && errno == EAGAIN) {
      pollfd p{m_inotify, POLLIN, 0};
      if (::poll(&p, 1, deadline.leftMs()) <= 0) {
        return false;
      }
      continue;
    }
    if (n <= 0) {
      return false;
    }
    for (ssize_t offset = 0; offset < n;) {
      inotify_event event;
      std::memcpy(&event, buffer + offset, sizeof(event));
      const char* name = buffer + offset + sizeof(inotify_event);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
      if (event.len > 0 && std::strcmp(name, "mode") == 0) {
        return true;
      }
    }
  }
}

void ModeFileWriter::writeAndWaitUntilRead(const std::string& content) {
  write(content);
  ASSERT_TRUE(waitUntilRead()) << "the program never read the mode file after it was written";
}

}  // namespace radiolet::test
