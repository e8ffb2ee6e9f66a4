#include "StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The errno of the first failed write, or 0; the first is the cause, later ones only follow from it.
int g_writeError = 0;

bool noteFailure() {
  if (g_writeError == 0) {
    g_writeError = errno != 0 ? errno : EIO;
  }
  return false;
}

}  // namespace

bool PrintLine(const std::string& text) {
  if (g_writeError != 0) {
    return false;
  }
  errno = 0;
  if (std::fputs(text.c_str(), stdout) < 0 || std::fputc('\n', stdout) == EOF) {
    return noteFailure();
  }
  return true;
}

bool PrintLineNow(const std::string& text) {
  if (!PrintLine(text)) {
    return false;
  }
  errno = 0;
  return std::fflush(stdout) == 0 || noteFailure();
}

int FinishOutput(int exitCode) {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    noteFailure();
  }
  if (g_writeError == 0) {
    return exitCode;
  }
  std::fprintf(stderr, "radiolet-radio: write error: %s\n", std::strerror(g_writeError));
  return 1;
}
