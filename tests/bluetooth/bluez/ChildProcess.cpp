/*
 * Forks and execs a command, sends its output to a log, a pipe or the parent's own streams, and
 * reaps it. The constructor sets m_pid and, when capturing, m_output; readLine fills m_buffered
 * from that pipe and cuts lines off it. Reaping sets m_pid to -1, which turns later signal, wait
 * and kill calls into no-ops.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace radiolet::testbus {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& logPath, bool captureOutput) {
  std::vector<char*> args;
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);

  // Everything the child needs is made here, before the fork: between fork and exec it may only make
  // async-signal-safe calls, as the test process has other threads.
  int pipeFds[2] = {-1, -1};
  if (captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
  }
  const int logFd = logPath.empty() ? -1 : open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const pid_t parent = getpid();
  m_pid = fork();
  if (m_pid == 0) {
    // A test that dies (aborted, killed at its time-out) takes its children with it instead of leaving a
    // bus and a mock running for ever.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died before prctl took effect sends no death signal; the changed parent id
    // gives that case away.
    if (getppid() != parent) {
      _exit(127);
    }
    // With both capture and a log, stdout goes to the pipe and stderr to the log. dup2 clears
    // close-on-exec on the copy, so only the standard streams survive the exec.
    if (captureOutput) {
      dup2(pipeFds[1], STDOUT_FILENO);
    } else if (logFd >= 0) {
      dup2(logFd, STDOUT_FILENO);
    }
    if (logFd >= 0) {
      dup2(logFd, STDERR_FILENO);
    }
    execvp(args[0], args.data());
    _exit(127);
  }
  const int forkError = errno;
  if (logFd >= 0) {
    close(logFd);
  }
  if (captureOutput) {
    // While the parent held a write end too, read would never report the end of the output.
    close(pipeFds[1]);
    m_output = pipeFds[0];
  }
  if (m_pid < 0) {
    m_pid = -1;
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(forkError));
  }
}

ChildProcess::~ChildProcess() {
  kill();
  if (m_output >= 0) {
    close(m_output);
  }
}

std::string ChildProcess::readLine(std::chrono::milliseconds deadline) {
  // One deadline covers the whole line, however many chunks it arrives in.
  const auto until = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    const auto newline = m_buffered.find('\n');
    if (newline != std::string::npos) {
      std::string line = m_buffered.substr(0, newline);
      // The rest waits for the next call: "a\nb\n" read at once gives "a" now and "b" later
      // without a read.
      m_buffered.erase(0, newline + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd fd{m_output, POLLIN, 0};
    if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
      throw std::runtime_error("no output line from the child in time");
    }
    char chunk[256];
    const ssize_t got = read(m_output, chunk, sizeof chunk);
    if (got <= 0) {
      throw std::runtime_error("the child closed its output without a line");
    }
    m_buffered.append(chunk, static_cast<std::size_t>(got));
  }
}

void ChildProcess::signal(int sig) {
  if (m_pid > 0) {
    ::kill(m_pid, sig);
  }
}

int ChildProcess::wait() {
  int status = 0;
  while (m_pid > 0 && waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The kernel may reuse a reaped id, so it must not be signalled again.
  m_pid = -1;
  return status;
}

void ChildProcess::kill() {
  if (m_pid > 0) {
    ::kill(m_pid, SIGKILL);
    wait();
  }
}

int runToEnd(const std::vector<std::string>& argv, const std::string& logPath) {
  ChildProcess child(argv, logPath);
  const int status = child.wait();
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  // A child killed by SIGKILL (9) gives 137.
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace radiolet::testbus
