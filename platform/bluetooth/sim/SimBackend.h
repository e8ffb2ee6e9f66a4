#pragma once
// A simulated radio shared by every process of the user: its mode is a file in a private directory, and
// every process watches that directory, so a switch made anywhere is a stack event everywhere.
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "DirectoryWatcher.h"
#include "ModeFile.h"
#include "SimDirectory.h"
#include "bluetooth/Backend.h"

namespace plat::bluetooth::sim {

class SimBackend : public Backend {
 public:
  // The radio kept in dir, or null with one line on err saying why it cannot be used.
  static std::unique_ptr<SimBackend> create(const std::string& dir, std::ostream& err);

  void start(PowerListener listener) override;
  int getMode(DWORD& mode) override;
  int setMode(DWORD mode) override;

 private:
  SimBackend() = default;
  // Reads the file and tells the listener; under m_mutex, so reports reach the stack in file order.
  void report();

  SimDirectory m_directory;
  std::unique_ptr<ModeFile> m_file;
  std::mutex m_mutex;
  PowerListener m_listener;
  // Last: its thread, which calls report(), is joined before anything else goes.
  std::unique_ptr<DirectoryWatcher> m_watcher;
};

}  // namespace plat::bluetooth::sim

namespace plat::bluetooth {

// The registry's row: the radio in SimDirectory::defaultPath(), or null (reason on standard error).
std::unique_ptr<Backend> createSimBackend();

}  // namespace plat::bluetooth
