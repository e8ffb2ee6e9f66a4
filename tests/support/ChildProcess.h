#pragma once
// A child process that a test starts and always ends: its standard output and error on pipes (or in a
// log file), every wait on it ending at a deadline, and killed and reaped at the latest when this goes.
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Deadline.h"

namespace radiolet::test {

// Where a child's standard output and error go.
struct ChildOutput {
  // Takes (appended) the streams that are not piped; with none, they are the test's own.
  std::string logPath;
  bool pipeStdout = true;
  bool pipeStderr = true;

  // Both streams appended to the file.
  static ChildOutput logged(std::string path) { return ChildOutput{std::move(path), false, false}; }
};

class ChildProcess {
 public:
  // Starts argv[0] (looked up on PATH when it names no folder) with the test's environment plus `env`
  // (replacing what it holds under the same names), standard input /dev/null. A child that cannot be
  // started fails the test, and then reads as ended with no output. The child is killed when the thread
  // that made it ends, so make it on the test's own thread.
  // passFds: descriptors of the test that the child gets as 3, 4, ... in this order.
  explicit ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
                        const ChildOutput& output = ChildOutput(), const std::vector<int>& passFds = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The child's process id; -1 when it never started or has been reaped.
  pid_t pid() const { return m_status ? -1 : m_pid; }

  // The next whole line of a piped stream, without its newline; nothing when the stream ended or the
  // deadline passed first.
  std::optional<std::string> readStdoutLine(const Deadline& deadline = Deadline());
  std::optional<std::string> readStderrLine(const Deadline& deadline = Deadline());
  // Reads standard error up to the first line containing `text`; false at its end or the deadline.
  bool waitForStderr(const std::string& text, const Deadline& deadline = Deadline());
  // What is left of a piped stream, to its end (the child's) or the deadline.
  std::string remainingStdout(const Deadline& deadline = Deadline());
  std::string remainingStderr(const Deadline& deadline = Deadline());

  void signal(int sig);
  // The exit code (128 + the signal that ended it), or nothing while it still runs at the deadline.
  std::optional<int> wait(const Deadline& deadline = Deadline());
  // SIGKILL and reap; nothing when it has ended already.
  void kill();

 private:
  struct Stream {
    int fd = -1;
    std::string buffer;
    bool ended = false;
  };
  // Reads more of the stream; false when nothing more came by the deadline.
  bool fill(Stream& stream, const Deadline& deadline);
  std::optional<std::string> readLine(Stream& stream, const Deadline& deadline);
  std::string readAll(Stream& stream, const Deadline& deadline);

  pid_t m_pid = -1;
  int m_pidfd = -1;
  std::optional<int> m_status;
  Stream m_out;
  Stream m_err;
};

// Runs the command to its end, both streams into logPath; its exit code, or -1 (killed) when it still
// ran at the deadline.
int runToEnd(const std::vector<std::string>& argv, const std::string& logPath, const Deadline& deadline = Deadline());

}  // namespace radiolet::test
