#include "SimBackend.h"

#include <errno.h>

#include <cstdio>
#include <mutex>

#include "backend_choice/FailureText.h"

namespace plat::bluetooth::sim {

std::unique_ptr<SimBackend> SimBackend::create(const std::string& dir, std::string& why) {
  std::unique_ptr<SimBackend> backend(new SimBackend);
  if (!backend->m_directory.open(dir, why)) {
    return nullptr;
  }
  // Watching starts before the first read (in start), so no change falls between the two.
  backend->m_watcher = std::make_unique<DirectoryWatcher>(backend->m_directory.path(), ModeFile::kName);
  if (!backend->m_watcher->ok()) {
    why = "the simulated radio cannot be watched: " + backend->m_watcher->error();
    return nullptr;
  }
  return backend;
}

void SimBackend::start(PowerListener listener) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listener = std::move(listener);
  }
  report();
  m_watcher->start([this] { report(); });
}

int SimBackend::read(DWORD& mode) {
  // Always the file in the directory the path names now, not a copy: another process may have switched
  // the radio, or made its directory again, a moment ago.
  std::string reason;
  const std::shared_ptr<OpenDirectory> dir = m_directory.current(false, reason);
  tellRefusal(reason);
  if (dir == nullptr) {
    if (!reason.empty()) {
      return static_cast<int>(ERROR_DEV_NOT_EXIST);
    }
    mode = ModeFile::kFreshMode;
    return static_cast<int>(ERROR_SUCCESS);
  }
  bool garbled = false;
  mode = ModeFile(dir->fd()).read(&garbled);
  tellGarbled(garbled);
  return static_cast<int>(ERROR_SUCCESS);
}

int SimBackend::getMode(DWORD& mode) { return read(mode); }

int SimBackend::setMode(DWORD mode) {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::string reason;
  const std::shared_ptr<OpenDirectory> dir = m_directory.current(true, reason);
  tellRefusal(reason);
  if (dir == nullptr) {
    return static_cast<int>(ERROR_DEV_NOT_EXIST);
  }
  const int result = ModeFile(dir->fd()).write(mode);
  // This process's own switch is its event at once, before the call returns; the watcher's later report
  // of the same change is no edge. The file is read again rather than trusted to hold `mode`: another
  // process may have written after us.
  if (result == static_cast<int>(ERROR_SUCCESS) && m_listener) {
    DWORD now = 0;
    m_listener(read(now) == static_cast<int>(ERROR_SUCCESS) && now != 0);
  }
  return result;
}

void SimBackend::report() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_listener) {
    DWORD mode = 0;
    // A refused directory is a radio that is down, as a stack whose service went away.
    m_listener(read(mode) == static_cast<int>(ERROR_SUCCESS) && mode != 0);
  }
}

void SimBackend::tellRefusal(const std::string& reason) {
  std::lock_guard<std::mutex> lock(m_refusalMutex);
  if (reason != m_refusal && !reason.empty()) {
    // Told by the running program (radiolet or radiolet-radio), as the choice of radio tells its reasons.
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, reason.c_str());
  }
  m_refusal = reason;
}

void SimBackend::tellGarbled(bool garbled) {
  std::lock_guard<std::mutex> lock(m_refusalMutex);
  if (garbled && !m_garbledTold) {
    std::fprintf(stderr, "%s: the simulated radio's mode file %s/%s is garbled; it reads as a fresh radio (on)\n",
                 program_invocation_short_name, m_directory.path().c_str(), ModeFile::kName);
  }
  m_garbledTold = garbled;
}

namespace {

struct SimFailure;

std::string& failure() { return backends::failureText<SimFailure>(); }

}  // namespace

std::unique_ptr<bluetooth::Backend> create(backends::Asked) {
  failure().clear();
  return SimBackend::create(SimDirectory::defaultPath(), failure());
}

const char* whyNot() { return failure().c_str(); }

}  // namespace plat::bluetooth::sim
