#include "ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace radiolet::test {

namespace {

// The environment of this process with the overrides, as execve takes it.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& overrides) {
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq != nullptr) {
      merged[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
    }
  }
  for (const auto& [key, value] : overrides) {
    merged[key] = value;
  }
  std::vector<std::string> strings;
  for (const auto& [key, value] : merged) {
    strings.push_back(key + "=" + value);
  }
  return strings;
}

// The program's path, looked up on PATH here: between fork and exec only async-signal-safe calls may be
// made, as the test process has other threads.
std::string resolve(const std::string& program) {
  if (program.find('/') != std::string::npos) {
    return program;
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t begin = 0;
  while (begin <= dirs.size()) {
    const std::size_t end = dirs.find(':', begin);
    const std::string dir = dirs.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (end == std::string::npos) {
      break;
    }
    begin = end + 1;
  }
  return program;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) {
    result.push_back(s.data());
  }
  result.push_back(nullptr);
  return result;
}

// Waits for fd to become readable; false at the deadline.
bool readable(int fd, const Deadline& deadline) {
  pollfd p{fd, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, deadline.leftMs());
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                           const ChildOutput& output, const std::vector<int>& passFds) {
  // Until it runs, it reads as a child that could not be executed.
  m_status = 127;
  std::vector<std::string> args = argv;
  if (args.empty()) {
    ADD_FAILURE() << "no program to start";
    return;
  }
  args[0] = resolve(args[0]);
  // Checked here, since a failed exec in the child could only show as its exit code.
  if (::access(args[0].c_str(), X_OK) != 0) {
    ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(errno);
    return;
  }
  std::vector<std::string> envStrings = mergedEnvironment(env);
  std::vector<char*> argp = pointers(args);
  std::vector<char*> envp = pointers(envStrings);

  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  if ((output.pipeStdout && ::pipe2(out, O_CLOEXEC) != 0) || (output.pipeStderr && ::pipe2(err, O_CLOEXEC) != 0)) {
    ADD_FAILURE() << "pipe2: " << std::strerror(errno);
    for (int fd : {out[0], out[1], err[0], err[1]}) {
      if (fd >= 0) {
        ::close(fd);
      }
    }
    return;
  }
  const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int logFd =
      output.logPath.empty() ? -1 : ::open(output.logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const pid_t parent = ::getpid();
  m_pid = ::fork();
  if (m_pid == 0) {
    // A test that dies (aborted, killed at its time-out) takes the child with it instead of leaving, say,
    // a bus or a watch running for ever.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
      ::_exit(127);
    }
    const int stdoutFd = out[1] >= 0 ? out[1] : logFd;
    const int stderrFd = err[1] >= 0 ? err[1] : logFd;
    if (stdoutFd >= 0) {
      ::dup2(stdoutFd, STDOUT_FILENO);
    }
    if (stderrFd >= 0) {
      ::dup2(stderrFd, STDERR_FILENO);
    }
    if (devNull >= 0) {
      ::dup2(devNull, STDIN_FILENO);
    }
    // Out of the way first, so that no passed descriptor is overwritten by another's new number.
    int moved[16];
    const std::size_t passing = passFds.size() < 16 ? passFds.size() : 16;
    for (std::size_t i = 0; i < passing; ++i) {
      moved[i] = ::fcntl(passFds[i], F_DUPFD_CLOEXEC, 64);
    }
    for (std::size_t i = 0; i < passing; ++i) {
      ::dup2(moved[i], 3 + static_cast<int>(i));
    }
    // The child starts with no signal blocked, whatever this test process blocks.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(argp[0], argp.data(), envp.data());
    ::_exit(127);
  }
  const int forkError = errno;
  for (int fd : {devNull, logFd, out[1], err[1]}) {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  m_out.fd = out[0];
  m_err.fd = err[0];
  if (m_pid < 0) {
    ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(forkError);
    m_pid = -1;
    return;
  }
  m_status.reset();
  // Readable when the child ends: its end is waited for by blocking on it, with the deadline.
  m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
  if (m_pidfd < 0) {
    ADD_FAILURE() << "pidfd_open: " << std::strerror(errno);
  }
}

ChildProcess::~ChildProcess() {
  kill();
  for (int fd : {m_out.fd, m_err.fd, m_pidfd}) {
    if (fd >= 0) {
      ::close(fd);
    }
  }
}

bool ChildProcess::fill(Stream& stream, const Deadline& deadline) {
  if (stream.ended || stream.fd < 0 || !readable(stream.fd, deadline)) {
    return false;
  }
  char chunk[4096];
  const ssize_t n = ::read(stream.fd, chunk, sizeof(chunk));
  if (n <= 0) {
    stream.ended = true;
    return false;
  }
  stream.buffer.append(chunk, static_cast<std::size_t>(n));
  return true;
}

std::optional<std::string> ChildProcess::readLine(Stream& stream, const Deadline& deadline) {
  for (;;) {
    const std::size_t newline = stream.buffer.find('\n');
    if (newline != std::string::npos) {
      std::string line = stream.buffer.substr(0, newline);
      stream.buffer.erase(0, newline + 1);
      return line;
    }
    if (!fill(stream, deadline)) {
      return std::nullopt;
    }
  }
}

std::string ChildProcess::readAll(Stream& stream, const Deadline& deadline) {
  while (fill(stream, deadline)) {
  }
  std::string all = std::move(stream.buffer);
  stream.buffer.clear();
  return all;
}

std::optional<std::string> ChildProcess::readStdoutLine(const Deadline& deadline) { return readLine(m_out, deadline); }
std::optional<std::string> ChildProcess::readStderrLine(const Deadline& deadline) { return readLine(m_err, deadline); }

bool ChildProcess::waitForStderr(const std::string& text, const Deadline& deadline) {
  while (std::optional<std::string> line = readStderrLine(deadline)) {
    if (line->find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::string ChildProcess::remainingStdout(const Deadline& deadline) { return readAll(m_out, deadline); }
std::string ChildProcess::remainingStderr(const Deadline& deadline) { return readAll(m_err, deadline); }

void ChildProcess::signal(int sig) {
  if (m_pid > 0 && !m_status) {
    ::kill(m_pid, sig);
  }
}

std::optional<int> ChildProcess::wait(const Deadline& deadline) {
  if (m_status || m_pid <= 0) {
    return m_status;
  }
  if (m_pidfd >= 0 && !readable(m_pidfd, deadline)) {
    return std::nullopt;
  }
  int status = 0;
  pid_t reaped;
  do {
    reaped = ::waitpid(m_pid, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  if (reaped != m_pid) {
    return std::nullopt;
  }
  m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return m_status;
}

void ChildProcess::kill() {
  if (m_pid <= 0 || m_status) {
    return;
  }
  ::kill(m_pid, SIGKILL);
  // SIGKILL cannot be caught: the child is gone at once, so this reaps without waiting long.
  if (!wait(Deadline())) {
    ADD_FAILURE() << "process " << m_pid << " outlived SIGKILL";
  }
}

int runToEnd(const std::vector<std::string>& argv, const std::string& logPath, const Deadline& deadline) {
  ChildProcess child(argv, {}, ChildOutput::logged(logPath));
  const std::optional<int> code = child.wait(deadline);
  if (!code) {
    ADD_FAILURE() << argv[0] << " still ran at the deadline";
    return -1;
  }
  return *code;
}

}  // namespace radiolet::test
