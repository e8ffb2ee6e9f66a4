#include "ErrorCause.h"

#include <mutex>

#include "platform/errorcause.h"

namespace plat::kernel {
namespace {

// One for the process: the cause is noted on whichever thread met it (a backend's own, often) and asked
// for on the caller's.
std::mutex g_mutex;
DWORD g_code = ERROR_SUCCESS;
std::string g_name;

}  // namespace

void noteErrorCause(DWORD code, const std::string& name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_code = code;
  g_name = name;
}

void clearErrorCause() { noteErrorCause(ERROR_SUCCESS, {}); }

std::string errorCauseOf(DWORD code) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return code == g_code ? g_name : std::string();
}

}  // namespace plat::kernel

const char* GetErrorCauseName(DWORD error) {
  thread_local std::string name;
  name = plat::kernel::errorCauseOf(error);
  return name.c_str();
}
