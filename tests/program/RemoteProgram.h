#pragma once
// The program's test build (build/radiolet-driven: the program with the testing libraries) as a child
// process on the headless window backend and the simulated radio in a directory of the test's: its texts
// read line by line as they change, keys and clicks sent to it, and its dialog's thread held after a given
// text line until the test lets it go.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Deadline.h"

namespace radiolet::test {

// How the program is started, beyond the usual: a command in front of it (a script that runs it),
// variables over the usual environment (RADIOLET_RADIO "" leaves the radio unnamed), and which build of
// the program it is.
struct Launch {
  std::vector<std::string> before;
  std::map<std::string, std::string> env;
  std::string program = RADIOLET_PROGRAM;
};

class RemoteProgram {
 public:
  // Starts the program on the radio in simDir. holdAfter > 0: the dialog's thread stops after the
  // holdAfter-th text line (the trace then says "held") until release().
  RemoteProgram(const std::string& simDir, std::uint64_t holdAfter = 0, const Launch& launch = {});
  ~RemoteProgram();
  RemoteProgram(const RemoteProgram&) = delete;
  RemoteProgram& operator=(const RemoteProgram&) = delete;

  // The next line of the trace ("text <id> <text>", "held"), or nothing at its end or the deadline.
  std::optional<std::string> nextLine(const Deadline& deadline = Deadline());
  // Sends one command: "click <id>", "key <virtual key>", "close", "release".
  void send(const std::string& command);
  void release() { send("release"); }
  // The program's exit code, or nothing while it runs at the deadline.
  std::optional<int> wait(const Deadline& deadline = Deadline()) { return m_child->wait(deadline); }
  std::string stderrText(const Deadline& deadline = Deadline()) { return m_child->remainingStderr(deadline); }

 private:
  int m_trace = -1;  // the test's ends
  int m_input = -1;
  std::string m_buffer;
  std::size_t m_read = 0;  // how much of m_buffer is handed out
  std::optional<ChildProcess> m_child;
};

// The trace lines of the dialog's two texts for a radio that is on or off, in the order it sets them.
std::string stateLine(bool on);
std::string buttonLine(bool on);

}  // namespace radiolet::test
