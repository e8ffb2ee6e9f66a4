#pragma once
// A child process with its standard output and error on pipes, and waits that end at a deadline.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace radiolet::test {

class Subprocess {
 public:
  using Deadline = std::chrono::steady_clock::time_point;

  // Starts argv[0] with the environment of this process plus `env` (overriding). ADD_FAILURE when it
  // cannot be started. The child is killed when the thread that made it ends, so make it on the test's
  // own thread.
  Subprocess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env);
  // Kills the child if it still runs and reaps it.
  ~Subprocess();
  Subprocess(const Subprocess&) = delete;
  Subprocess& operator=(const Subprocess&) = delete;

  // The next whole line of standard output (without its newline), or nullopt when the output ended or
  // the deadline passed first.
  std::optional<std::string> readStdoutLine(Deadline deadline);
  // The same for standard error.
  std::optional<std::string> readStderrLine(Deadline deadline);
  // Reads standard error up to the first line containing `text`; false at end or deadline.
  bool waitForStderr(const std::string& text, Deadline deadline);

  void signal(int sig);
  // The exit code (or 128 + the signal that ended it), or nullopt when it still runs at the deadline.
  std::optional<int> wait(Deadline deadline);

  // All the output read so far plus what is left, once the child has ended.
  std::string remainingStdout(Deadline deadline);
  std::string remainingStderr(Deadline deadline);

 private:
  struct Stream {
    int fd = -1;
    std::string buffer;
    bool ended = false;
  };
  // Reads more from the stream until the deadline; false when nothing more came.
  bool fill(Stream& stream, Deadline deadline);
  std::optional<std::string> readLine(Stream& stream, Deadline deadline);
  std::string readAll(Stream& stream, Deadline deadline);

  pid_t m_pid = -1;
  int m_pidfd = -1;
  std::optional<int> m_status;
  Stream m_out;
  Stream m_err;
};

// A deadline `seconds` from now.
Subprocess::Deadline deadlineIn(double seconds);

}  // namespace radiolet::test
