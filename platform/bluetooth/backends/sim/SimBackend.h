#pragma once
// A simulated radio shared by every process of the user: its mode is a file in a private directory, and
// every process watches that directory, so a switch made anywhere is a stack event everywhere.
#include <memory>
#include <mutex>
#include <string>

#include "DirectoryWatcher.h"
#include "ModeFile.h"
#include "SimDirectory.h"
#include "bluetooth/Backend.h"

namespace plat::bluetooth::sim {

class SimBackend : public Backend {
 public:
  // The radio kept in dir, or null with why set to one line saying why it cannot be used. Later refusals
  // of the directory (made again open to others, say) are told on standard error, once each.
  static std::unique_ptr<SimBackend> create(const std::string& dir, std::string& why);

  void start(PowerListener listener) override;
  // While the directory is missing the radio reads as a new one would (ModeFile::kFreshMode); while it
  // is refused, ERROR_DEV_NOT_EXIST (no radio there; the reason has been told on standard error).
  int getMode(DWORD& mode) override;
  // Makes the directory again when it is missing; ERROR_DEV_NOT_EXIST while it is refused.
  int setMode(DWORD mode) override;

 private:
  SimBackend() = default;
  // The mode now, as getMode answers it.
  int read(DWORD& mode);
  // Reads the radio and tells the listener; under m_mutex, so reports reach the stack in file order.
  void report();
  // Says why the directory is refused, once for each new reason.
  void tellRefusal(const std::string& reason);
  // Says once that the mode file is garbled, until it reads well again.
  void tellGarbled(bool garbled);

  SimDirectory m_directory;
  std::mutex m_mutex;
  PowerListener m_listener;
  std::mutex m_refusalMutex;
  std::string m_refusal;       // the reason last told, empty while the directory is fine
  bool m_garbledTold = false;  // under m_refusalMutex
  // Last: its thread, which calls report(), is joined before anything else goes.
  std::unique_ptr<DirectoryWatcher> m_watcher;
};

// The registry's row: the radio in SimDirectory::defaultPath(), or null; then whyNot() says why.
std::unique_ptr<bluetooth::Backend> create(backends::Asked how);
const char* whyNot();

}  // namespace plat::bluetooth::sim
