/*
 * Runs a program as a child process whose output a test can read line by line, and which it can
 * signal and wait for. The constructor prepares arguments and environment, forks and execs; the
 * parent keeps the read ends of two pipes and a pidfd. Reading goes through fill, which polls one
 * stream and appends to its buffer, from which lines are cut. Once wait has reaped the child,
 * m_status holds the result and keeps later calls from touching a pid the system may have given to
 * another process.
 */
#include "Subprocess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace radiolet::test {

namespace {

// Clamped at zero because poll takes a negative time-out as no limit. A deadline already past
// therefore still polls once and picks up what is ready.
int remainingMs(Subprocess::Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

Subprocess::Deadline deadlineIn(double seconds) {
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

Subprocess::Subprocess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    // Split at the first '=' only, so "A=b=c" gives key A and value "b=c"; an entry without one is
    // dropped.
    const char* eq = std::strchr(*e, '=');
    if (eq != nullptr) {
      merged[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
    }
  }
  for (const auto& [key, value] : env) {
    // Applied after the inherited variables, so the caller's value wins and each key appears once.
    merged[key] = value;
  }
  std::vector<std::string> envStrings;
  for (const auto& [key, value] : merged) {
    envStrings.push_back(key + "=" + value);
  }
  // Pointers are taken only when envStrings is complete, since growing it could move the strings.
  // execve needs the closing null.
  std::vector<char*> envp;
  for (std::string& s : envStrings) {
    envp.push_back(s.data());
  }
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& s : args) {
    argp.push_back(s.data());
  }
  argp.push_back(nullptr);

  // Checked here, since a failed exec in the child could only show as its exit code.
  if (::access(argp[0], X_OK) != 0) {
    ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(errno);
    return;
  }
  int out[2];
  int err[2];
  // Close-on-exec keeps the original pipe ends out of the new program; the dup2 copies on 1 and 2
  // lack the flag and survive.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe2: " << std::strerror(errno);
    return;
  }
  // Everything the child needs is made above, before the fork: between fork and exec it may only make
  // async-signal-safe calls, as the test process has other threads.
  const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t parent = ::getpid();
  m_pid = ::fork();
  if (m_pid == 0) {
    // A test that dies (aborted, killed at its time-out) takes the child with it instead of leaving, say,
    // a watch running for ever.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would ever come, so the child
    // checks for a new parent itself.
    if (::getppid() != parent) {
      ::_exit(127);
    }
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    if (devNull >= 0) {
      ::dup2(devNull, 0);
    }
    // The child starts with no signal blocked, whatever this test process blocks.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(argp[0], argp.data(), envp.data());
    ::_exit(127);
  }
  // Saved at once, as the close calls below may overwrite errno.
  const int forkError = errno;
  if (devNull >= 0) {
    ::close(devNull);
  }
  ::close(out[1]);
  ::close(err[1]);
  // With the parent's write ends closed, end of file arrives once the child's side has closed its
  // own.
  m_out.fd = out[0];
  m_err.fd = err[0];
  if (m_pid < 0) {
    ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(forkError);
    m_pid = -1;
    return;
  }
  m_pidfd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
  if (m_pidfd < 0) {
    ADD_FAILURE() << "pidfd_open: " << std::strerror(errno);
  }
}

Subprocess::~Subprocess() {
  if (m_pid > 0 && !m_status) {
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
  }
  for (int fd : {m_out.fd, m_err.fd, m_pidfd}) {
    if (fd >= 0) {
      ::close(fd);
    }
  }
}

bool Subprocess::fill(Stream& stream, Deadline deadline) {
  if (stream.ended || stream.fd < 0) {
    return false;
  }
  pollfd p{stream.fd, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, remainingMs(deadline));
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) {
    return false;
  }
  char chunk[4096];
  const ssize_t n = ::read(stream.fd, chunk, sizeof(chunk));
  // Zero means that no write end is open any more; an error ends the stream as well. Later calls
  // then return at once.
  if (n <= 0) {
    stream.ended = true;
    return false;
  }
  stream.buffer.append(chunk, static_cast<std::size_t>(n));
  return true;
}

// Looks in the buffer before reading, so lines already received are returned even after the
// deadline. With "ab\ncd" buffered it returns "ab" and keeps "cd", which stays for a later read.
std::optional<std::string> Subprocess::readLine(Stream& stream, Deadline deadline) {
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

std::string Subprocess::readAll(Stream& stream, Deadline deadline) {
  while (fill(stream, deadline)) {
  }
  std::string all = std::move(stream.buffer);
  // A moved-from string has unspecified content, so it is emptied explicitly.
  stream.buffer.clear();
  return all;
}

std::optional<std::string> Subprocess::readStdoutLine(Deadline deadline) { return readLine(m_out, deadline); }
std::optional<std::string> Subprocess::readStderrLine(Deadline deadline) { return readLine(m_err, deadline); }

bool Subprocess::waitForStderr(const std::string& text, Deadline deadline) {
  // Each line read is used up, the matching one too; text in a last line without a newline is not
  // found here.
  while (std::optional<std::string> line = readStderrLine(deadline)) {
    if (line->find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::string Subprocess::remainingStdout(Deadline deadline) { return readAll(m_out, deadline); }
std::string Subprocess::remainingStderr(Deadline deadline) { return readAll(m_err, deadline); }

void Subprocess::signal(int sig) {
  if (m_pid > 0 && !m_status) {
    ::kill(m_pid, sig);
  }
}

std::optional<int> Subprocess::wait(Deadline deadline) {
  // A repeated call gets the stored status, and a child that never started gives nullopt.
  if (m_status || m_pid <= 0) {
    return m_status;
  }
  // The pidfd becomes readable when the child ends: a blocking wait with a deadline, no polling loop.
  pollfd p{m_pidfd, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, remainingMs(deadline));
  } while (ready < 0 && errno == EINTR);
  // On time-out the child is left running, so the caller may signal it and wait again.
  if (ready <= 0) {
    return std::nullopt;
  }
  int status = 0;
  if (::waitpid(m_pid, &status, 0) != m_pid) {
    return std::nullopt;
  }
  // A child ended by SIGKILL (9) gives 137; one that exits with 3 gives 3.
  m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return m_status;
}

}  // namespace radiolet::test
