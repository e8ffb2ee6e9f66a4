#pragma once
// A child process that a test starts and always ends: killed and reaped at the latest when this goes.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace radiolet::testbus {

class ChildProcess {
 public:
  // Starts argv[0] (looked up on PATH) with the test's environment. Output goes to logPath when given
  // (appended), else to a pipe readable through readLine when captureOutput, else is inherited. The child
  // is killed when the thread that made it ends, so make it on the test's own thread.
  ChildProcess(const std::vector<std::string>& argv, const std::string& logPath, bool captureOutput = false);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The child's process id, or -1 once it has been reaped.
  pid_t pid() const { return m_pid; }
  // One line of the child's captured output without its newline; throws when none comes by the deadline.
  std::string readLine(std::chrono::milliseconds deadline);
  void signal(int sig);
  // Blocks until the child has ended; its exit status as waitpid reports it.
  int wait();
  // SIGKILL and reap; a no-op when it has already been reaped.
  void kill();

 private:
  pid_t m_pid = -1;
  int m_output = -1;
  std::string m_buffered;
};

// Runs the command to its end and returns its exit code (128 + signal when killed). Output to logPath.
int runToEnd(const std::vector<std::string>& argv, const std::string& logPath);

}  // namespace radiolet::testbus
