// The start routine: by the time main runs, static construction is done; WinMain's result becomes the
// process's exit code (so -1 leaves as 255).
#include <malloc.h>

#include <exception>
#include <string>

#include "bluetooth/ProcessStack.h"
#include "platform/kernel.h"
#include "platform/start.h"
#include "start/CommandLine.h"
#include "start/FailureReport.h"
#include "start/Options.h"

int main(int argc, char** argv) {
  const char* program = plat::start::programName(argc > 0 ? argv[0] : nullptr);
  // --help and --version are answered before anything starts: no radio is looked for, no window opened.
  const plat::start::Options options = plat::start::readOptions(argc, argv);
  if (options.answer != plat::start::Options::Answer::OpenWindow) {
    return plat::start::answerOptions(options, program);
  }
  // One malloc arena for the process: each thread that allocates (fontconfig's, the stack's,
  // GDBus's) would otherwise get one of its own, dirtying pages of memory for a few small blocks.
  // Set before the first thread starts.
  mallopt(M_ARENA_MAX, 1);
  // On the device the Bluetooth stack is up before any program starts. Here it is made now, on a thread
  // of its own, so that choosing the radio and reading it overlap the window system's start-up instead
  // of following it.
  plat::bluetooth::startProcessStack();
  try {
    // The program ignores its command line, but it is given one all the same, as on the device.
    std::u16string commandLine = plat::start::commandLineFrom(argc, argv);
    const int result = WinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
    if (result == -1) {
      plat::start::reportShowFailure(program, GetLastError());
    }
    return result;
  } catch (const std::exception& error) {
    plat::start::reportException(program, error.what());
  } catch (...) {
    plat::start::reportException(program, nullptr);
  }
  return plat::start::kExitOnException;
}
