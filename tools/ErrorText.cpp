/*
 * Turns a platform error number into the line a user reads. One table pairs each known error with
 * plain words and a Linux name; ErrorText takes the first, LinuxCause the second unless the
 * platform noted a cause of its own. FailureLine puts them together, and adds the cause and number
 * only when verbose. Nothing here writes output or keeps state.
 */
#include "ErrorText.h"

namespace {

struct Words {
  DWORD error;
  const char* text;
  // What Linux calls the condition when the platform found it itself, with no errno or D-Bus error of
  // Linux's own to name: the words of rfkill(8), of the bus, or the errno that means it.
  const char* linux;
};

// Searched from the top, and the first match wins, so an error needs one row only. An empty Linux
// name means there is none to give: the verbose line then shows the noted cause, or the number
// alone.
constexpr Words kWords[] = {
    {ERROR_ACCESS_DENIED, "the radio is blocked by a hardware switch", "rfkill: hard blocked"},
    {ERROR_DEVICE_NOT_AVAILABLE, "the radio is blocked (rfkill)", "rfkill: blocked"},
    {ERROR_PRIVILEGE_NOT_HELD, "not allowed to unblock the radio", "/dev/rfkill: not writable"},
    {ERROR_DEVICE_NOT_CONNECTED, "no Bluetooth adapter", "no org.bluez.Adapter1"},
    {ERROR_SERVICE_NOT_ACTIVE, "the Bluetooth service (bluetoothd) is not running", "org.bluez: no owner"},
    {ERROR_SERVICE_REQUEST_TIMEOUT, "the system bus does not answer", "system bus: no reply within the budget"},
    {ERROR_NOT_READY, "the Bluetooth service (bluetoothd) is still starting", "org.bluez: adapters not listed yet"},
    {ERROR_BUSY, "the radio is busy with another change", "EBUSY"},
    {ERROR_TIMEOUT, "the radio did not answer in time", "ETIMEDOUT"},
    {ERROR_OPERATION_ABORTED, "the change was cut short", "ECANCELED"},
    {ERROR_GEN_FAILURE, "the radio refused the change", ""},
    {ERROR_WRITE_PROTECT, "not allowed to write the simulated radio's state", "EACCES"},
    {ERROR_FILE_READ_ONLY, "the simulated radio's state is on a read-only file system", "EROFS"},
    {ERROR_DISK_FULL, "no space left on the device", "ENOSPC"},
    {ERROR_NOT_ENOUGH_MEMORY, "out of memory", "ENOMEM"},
    {ERROR_OUTOFMEMORY, "out of memory", "ENOMEM"},
    {ERROR_TOO_MANY_OPEN_FILES, "too many open files", "EMFILE"},
    {ERROR_INVALID_PARAMETER, "the platform refused the request", "EINVAL"},
    {ERROR_INVALID_HANDLE, "the platform refused the request", "EBADF"},
    {ERROR_NOT_SUPPORTED, "not supported here", "EOPNOTSUPP"},
    // The choice of radio has said why there is none, in its own line.
    {ERROR_DEV_NOT_EXIST, "there is no radio", ""},
};

// The pointer leads into the constant table, so it stays valid and the caller frees nothing. Null
// means the error is not listed, which both callers must handle.
const Words* WordsFor(DWORD error) {
  for (const Words& words : kWords) {
    if (words.error == error) {
      return &words;
    }
  }
  return nullptr;
}

}  // namespace

std::string ErrorText(DWORD error) {
  const Words* words = WordsFor(error);
  return words != nullptr ? words->text : "it failed";
}

std::string LinuxCause(DWORD error, const std::string& noted) {
  // A noted cause is closer to what happened than the table's general name for the condition, so
  // it goes first.
  if (!noted.empty()) {
    return noted;
  }
  const Words* words = WordsFor(error);
  return words != nullptr ? words->linux : "";
}

std::string FailureLine(const std::string& doing, DWORD error, bool verbose, const std::string& cause) {
  // Callers must expect an empty line, which has no newline either.
  if (error == ERROR_DEV_NOT_EXIST && !verbose) {
    return {};
  }
  std::string line = "radiolet-radio: " + doing + ": " + ErrorText(error);
  if (verbose) {
    const std::string linux = LinuxCause(error, cause);
    // ERROR_BUSY with no noted cause ends in "(EBUSY; platform error N)"; ERROR_GEN_FAILURE ends
    // in "(platform error N)", without a stray semicolon.
    line += " (" + (linux.empty() ? std::string() : linux + "; ") + "platform error " + std::to_string(error) + ")";
  }
  return line + "\n";
}
