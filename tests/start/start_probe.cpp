// A program for the start routine's tests: its WinMain does what its command line says, so the tests
// see what main hands over, what main makes of the result, and the Bluetooth stack main began.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/bluetooth.h"
#include "platform/kernel.h"
#include "platform/start.h"

namespace {

bool startsWith(const std::u16string& line, const char16_t* word) { return line.rfind(word, 0) == 0; }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
  const std::u16string line = commandLine ? commandLine : u"<null>";
  if (startsWith(line, u"throw-other")) {
    throw 42;
  }
  if (startsWith(line, u"throw")) {
    throw std::runtime_error("the probe threw");
  }
  if (startsWith(line, u"fail-show")) {
    SetLastError(ERROR_INVALID_DATA);
    return -1;
  }
  if (startsWith(line, u"radio")) {
    // Reads the radio twice, as the dialog does when it opens and again at a press.
    for (int i = 0; i < 2; ++i) {
      DWORD mode = 99;
      const int result = BthGetMode(&mode);
      std::printf("result=%d mode=%u\n", result, static_cast<unsigned>(mode));
    }
    return 0;
  }
  if (startsWith(line, u"return ")) {
    return std::stoi(std::string(line.begin() + 7, line.end()));
  }
  // Anything else: what WinMain was given, the line as UTF-16 code units in hex.
  std::printf("instance=%s previous=%s show=%d line=", instance == GetModuleHandleW(nullptr) ? "module" : "other",
              previous ? "set" : "null", showCommand);
  for (char16_t unit : line) {
    std::printf("%04x ", static_cast<unsigned>(unit));
  }
  std::printf("\n");
  return 0;
}
