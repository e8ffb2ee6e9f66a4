#include "ErrorText.h"

namespace {

struct Words {
  DWORD error;
  const char* text;
};

constexpr Words kWords[] = {
    {ERROR_ACCESS_DENIED, "the radio is blocked by a hardware switch"},
    {ERROR_DEVICE_NOT_AVAILABLE, "the radio is blocked (rfkill)"},
    {ERROR_PRIVILEGE_NOT_HELD, "not allowed to unblock the radio"},
    {ERROR_DEVICE_NOT_CONNECTED, "no Bluetooth adapter"},
    {ERROR_SERVICE_NOT_ACTIVE, "the Bluetooth service (bluetoothd) is not running"},
    {ERROR_NOT_READY, "the Bluetooth service (bluetoothd) is still starting"},
    {ERROR_BUSY, "the radio is busy with another change"},
    {ERROR_TIMEOUT, "the radio did not answer in time"},
    {ERROR_OPERATION_ABORTED, "the change was cut short"},
    {ERROR_GEN_FAILURE, "the radio refused the change"},
    {ERROR_WRITE_PROTECT, "the simulated radio's state cannot be written here"},
    {ERROR_NOT_ENOUGH_MEMORY, "out of memory"},
    {ERROR_OUTOFMEMORY, "out of memory"},
    {ERROR_TOO_MANY_OPEN_FILES, "too many open files"},
    {ERROR_INVALID_PARAMETER, "the platform refused the request"},
    {ERROR_INVALID_HANDLE, "the platform refused the request"},
    {ERROR_NOT_SUPPORTED, "not supported here"},
    {ERROR_DEV_NOT_EXIST, "there is no radio"},
};

}  // namespace

std::string ErrorText(DWORD error) {
  for (const Words& words : kWords) {
    if (words.error == error) {
      return words.text;
    }
  }
  return "it failed";
}

std::string FailureLine(const std::string& doing, DWORD error, bool verbose) {
  if (error == ERROR_DEV_NOT_EXIST && !verbose) {
    return {};
  }
  std::string line = "radiolet-radio: " + doing + ": " + ErrorText(error);
  if (verbose) {
    line += " (error " + std::to_string(error) + ")";
  }
  return line + "\n";
}
