#include "ErrorText.h"

namespace {

const char* PhraseOf(DWORD error) {
  switch (error) {
    case ERROR_SERVICE_NOT_ACTIVE:
      return "no radio service";
    case ERROR_DEVICE_NOT_CONNECTED:
      return "no adapter";
    case ERROR_NOT_FOUND:
      return "not found";
    case ERROR_NOT_READY:
      return "the radio is not ready";
    case ERROR_ACCESS_DENIED:
      return "refused (the radio may be blocked)";
    case ERROR_BUSY:
      return "the radio is busy";
    case ERROR_TIMEOUT:
      return "no answer in time";
    case ERROR_INVALID_PARAMETER:
      return "invalid parameter";
    case ERROR_INVALID_HANDLE:
      return "invalid handle";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return "out of memory";
    case ERROR_NOT_SUPPORTED:
      return "not supported";
    default:
      return "failed";
  }
}

}  // namespace

std::string ErrorText(DWORD error) { return std::string(PhraseOf(error)) + " (error " + std::to_string(error) + ")"; }
