#include "start/FailureReport.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "window/ProcessBackend.h"

namespace plat::start {

const char* programName(const char* argv0) {
  if (!argv0 || !*argv0) {
    return "radiolet";
  }
  const char* slash = std::strrchr(argv0, '/');
  const char* name = slash ? slash + 1 : argv0;
  return *name ? name : "radiolet";
}

void reportShowFailure(const char* program, DWORD lastError) {
  // The window layer's reason says most (which display could not be opened); without one the last
  // error is all there is. Neither: -1 was a result the dialog was ended with, which is no failure.
  const std::string why = plat::window::lastBackendFailure();
  if (!why.empty()) {
    std::fprintf(stderr, "%s: cannot show the dialog: %s\n", program, why.c_str());
  } else if (lastError != ERROR_SUCCESS) {
    std::fprintf(stderr, "%s: cannot show the dialog: platform error %u\n", program, static_cast<unsigned>(lastError));
  }
}

void reportException(const char* program, const char* what) {
  if (what) {
    std::fprintf(stderr, "%s: stopped by an unhandled exception: %s\n", program, what);
  } else {
    std::fprintf(stderr, "%s: stopped by an unhandled exception of unknown type\n", program);
  }
}

}  // namespace plat::start
