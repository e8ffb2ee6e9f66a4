/*
 * Links the headless backend to a test in another process over two descriptors. Text changes go
 * out as lines written by the thread that made them, while a detached thread reads commands and
 * carries them out through the same calls an in-process test uses. The two sides meet at the hold,
 * where a thread that changed a text sleeps until the input thread releases it. One mutex keeps
 * the output lines whole and a second guards the release flag.
 */
#include "RemoteConsole.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

#include "HeadlessTesting.h"
#include "platform/window.h"
#include "window/TextCodes.h"

namespace plat::window::headless {
namespace {

// Applies separately to finding a dialog and to running the command in it, so one line can take up
// to twenty seconds.
constexpr Timeout kCommandTimeout{10000};

// A descriptor number from the environment, or -1.
int descriptorFrom(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    return -1;
  }
  char* end = nullptr;
  // The whole value must be a number in range: "7" gives 7, while "7x" and "70000" give -1.
  const long fd = std::strtol(value, &end, 10);
  return (*end == '\0' && fd >= 0 && fd < 65536) ? static_cast<int>(fd) : -1;
}

// The rest of the line after "word ", as a number, or -1.
long argumentOf(const std::string& command, const std::string& word) {
  // For the word "click", "click 12" gives 12, while "click 12x" and "key 12" give -1.
  if (command.compare(0, word.size() + 1, word + " ") != 0) {
    return -1;
  }
  char* end = nullptr;
  const long value = std::strtol(command.c_str() + word.size() + 1, &end, 10);
  return *end == '\0' ? value : -1;
}

}  // namespace

RemoteConsole* RemoteConsole::instance() {
  // Made once and never destroyed: its input thread may still be reading while the process exits.
  static RemoteConsole* console = []() -> RemoteConsole* {
    const int trace = descriptorFrom("RADIOLET_HEADLESS_TRACE");
    const int input = descriptorFrom("RADIOLET_HEADLESS_INPUT");
    if (trace < 0 || input < 0) {
      return nullptr;
    }
    const char* hold = std::getenv("RADIOLET_HEADLESS_HOLD_AFTER");
    // Without the variable this is 0, which no text line matches because they are counted from 1,
    // so nothing is held.
    const std::uint64_t holdAfter = hold != nullptr ? std::strtoull(hold, nullptr, 10) : 0;
    auto* made = new RemoteConsole(trace, input, holdAfter);
    std::thread([made] { made->readInput(); }).detach();
    return made;
  }();
  return console;
}

RemoteConsole::RemoteConsole(int trace, int input, std::uint64_t holdAfter)
    : m_trace(trace), m_input(input), m_holdAfter(holdAfter) {}

void RemoteConsole::textChanged(const WindowView& window) {
  std::uint64_t count = 0;
  {
    std::lock_guard<std::mutex> lock(m_writeMutex);
    count = ++m_texts;
  }
  writeLine("text " + std::to_string(window.kind == Kind::Dialog ? 0 : window.id) + " " + utf8Of(window.text));
  // Just one line triggers the hold: with 2, the first text passes, the second is written and
  // held, and the third passes again.
  if (count != m_holdAfter) {
    return;
  }
  writeLine("held");
  std::unique_lock<std::mutex> lock(m_holdMutex);
  // The flag stays set once given, so a release that arrives before the hold lets the thread
  // straight through.
  m_released.wait(lock, [this] { return m_release; });
}

void RemoteConsole::writeLine(const std::string& line) {
  // Held until the whole line is out, since one send may take only part of it and another thread's
  // line could slip in between.
  std::lock_guard<std::mutex> lock(m_writeMutex);
  const std::string whole = line + "\n";
  std::size_t done = 0;
  while (done < whole.size()) {
    // A socket takes MSG_NOSIGNAL, so a reader that went away costs the line, not the process.
    ssize_t n = ::send(m_trace, whole.data() + done, whole.size() - done, MSG_NOSIGNAL);
    // A descriptor that is not a socket, such as a pipe, refuses send and is written to instead.
    if (n < 0 && errno == ENOTSOCK) {
      n = ::write(m_trace, whole.data() + done, whole.size() - done);
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

void RemoteConsole::readInput() {
  std::string pending;
  char buffer[256];
  for (;;) {
    const ssize_t n = ::read(m_input, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    // A read may end anywhere in a line: "cli" and then "ck 5\nclo" runs "click 5" and keeps "clo"
    // for later. Commands run here one at a time, so the next line waits until this one has
    // finished or timed out.
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      const std::string command = pending.substr(0, end);
      pending.erase(0, end + 1);
      act(command);
    }
  }
  // Nobody is left to say "release": a held thread goes on rather than wait for ever.
  act("release");
}

void RemoteConsole::act(const std::string& command) {
  // Handled before looking for a dialog, since a release needs none and must not wait for one.
  if (command == "release") {
    std::lock_guard<std::mutex> lock(m_holdMutex);
    m_release = true;
    m_released.notify_all();
    return;
  }
  HWND dialog = waitForDialog(kCommandTimeout);
  bool done = false;
  if (const long id = argumentOf(command, "click"); id >= 0) {
    done = dialog != nullptr && clickButton(dialog, static_cast<int>(id), kCommandTimeout);
  } else if (const long key = argumentOf(command, "key"); key >= 0) {
    done = dialog != nullptr && pressKey(dialog, static_cast<int>(key), kCommandTimeout);
  } else if (command == "close") {
    done = dialog != nullptr && clickCloseBox(dialog, kCommandTimeout);
  }
  // Covers a missing dialog, a command that did not succeed in time and a line that is not
  // understood.
  if (!done) {
    writeLine("failed " + command);
  }
}

}  // namespace plat::window::headless
