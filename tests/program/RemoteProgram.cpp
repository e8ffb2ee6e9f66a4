#include "RemoteProgram.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace radiolet::test {

std::string stateLine(bool on) { return on ? "text 1000 Bluetooth is enabled." : "text 1000 Bluetooth is disabled."; }
std::string buttonLine(bool on) { return on ? "text 1002 Disable" : "text 1002 Enable"; }

RemoteProgram::RemoteProgram(const std::string& simDir, std::uint64_t holdAfter, const Launch& launch) {
  int trace[2] = {-1, -1};
  int input[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, trace) != 0 ||
      ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) {
    ADD_FAILURE() << "socketpair: " << std::strerror(errno);
    return;
  }
  m_trace = trace[0];
  m_input = input[0];
  std::vector<std::string> argv = launch.before;
  argv.push_back(launch.program);
  std::map<std::string, std::string> env{
      {"RADIOLET_WINDOW", "headless"},  {"RADIOLET_RADIO", "sim"},
      {"RADIOLET_SIM_DIR", simDir},     {"RADIOLET_HEADLESS_TRACE", "3"},
      {"RADIOLET_HEADLESS_INPUT", "4"}, {"RADIOLET_HEADLESS_HOLD_AFTER", std::to_string(holdAfter)}};
  for (const auto& [name, value] : launch.env) {
    env[name] = value;
  }
  m_child.emplace(argv, env, ChildOutput{"", false, true}, std::vector<int>{trace[1], input[1]});
  // The child holds its own copies now: an end of ours would keep its input open after we go.
  ::close(trace[1]);
  ::close(input[1]);
}

RemoteProgram::~RemoteProgram() {
  // Input ended first: a held program goes on, and one still running is killed with the child.
  if (m_input >= 0) {
    ::close(m_input);
  }
  m_child.reset();
  if (m_trace >= 0) {
    ::close(m_trace);
  }
}

std::optional<std::string> RemoteProgram::nextLine(const Deadline& deadline) {
  for (;;) {
    const std::size_t end = m_buffer.find('\n', m_read);
    if (end != std::string::npos) {
      std::string line = m_buffer.substr(m_read, end - m_read);
      m_read = end + 1;
      return line;
    }
    // Only what is not yet read is kept: a burst is hundreds of thousands of lines.
    m_buffer.erase(0, m_read);
    m_read = 0;
    pollfd p{m_trace, POLLIN, 0};
    const int ready = ::poll(&p, 1, deadline.leftMs());
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready <= 0) {
      return std::nullopt;
    }
    char chunk[65536];
    const ssize_t n = ::read(m_trace, chunk, sizeof(chunk));
    if (n <= 0) {
      return std::nullopt;
    }
    m_buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

void RemoteProgram::send(const std::string& command) {
  const std::string line = command + "\n";
  ASSERT_EQ(::send(m_input, line.data(), line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(line.size()))
      << "the program's input is closed";
}

}  // namespace radiolet::test
