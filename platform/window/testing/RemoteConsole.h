#pragma once
// The headless backend driven from another process: a test starts the real program with
// RADIOLET_WINDOW=headless and two inherited descriptors, and reads and drives its dialog through them.
//
//   RADIOLET_HEADLESS_TRACE=<fd>  the program writes one line per change of a window's text:
//                                 "text <control id> <text in UTF-8>" (id 0 for a dialog's caption)
//   RADIOLET_HEADLESS_INPUT=<fd>  the program reads lines, each acted on in its newest dialog:
//                                 "click <control id>", "key <virtual key>", "close", "release"
//   RADIOLET_HEADLESS_HOLD_AFTER=<n>  after writing the n-th text line, the thread that changed the
//                                 text writes "held" and waits, as a busy handler would, until the
//                                 input says "release" (or ends)
//
// Nothing of this runs unless both descriptors are named. The trace is written as it happens and
// blocks when its reader lags, so the reader sees every change in order.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "window/Backend.h"

namespace plat::window::headless {

class RemoteConsole {
 public:
  // The process's console, started on first call when the environment names both descriptors; else null.
  static RemoteConsole* instance();

  // Called on the window's thread after its text changed (outside the world's lock).
  void textChanged(const WindowView& window);

 private:
  RemoteConsole(int trace, int input, std::uint64_t holdAfter);
  void writeLine(const std::string& line);
  // The input thread's body: reads commands until the input ends.
  void readInput();
  void act(const std::string& command);

  int m_trace;
  int m_input;
  std::uint64_t m_holdAfter;
  std::mutex m_writeMutex;  // one line at a time, from any thread
  std::uint64_t m_texts = 0;
  std::mutex m_holdMutex;
  std::condition_variable m_released;
  bool m_release = false;
};

}  // namespace plat::window::headless
