/*
 * Checks environment variables and standard streams for the backends it knows by name, returning
 * the first obstacle found; other names pass with an empty string.
 */
#include "ModuleConditions.h"

#include <unistd.h>

#include <cstdlib>

namespace plat::window {
namespace {

bool isSet(const char* variable) {
  const char* value = std::getenv(variable);
  // A variable set to an empty string counts as unset.
  return value && *value;
}

}  // namespace

std::string missingForModule(const std::string& name) {
  // Either display variable is enough.
  if (name == "gtk" && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
    return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  }
  if (name == "terminal") {
    if (!isatty(STDIN_FILENO)) {
      return "standard input is not a terminal";
    }
    if (!isatty(STDOUT_FILENO)) {
      return "standard output is not a terminal";
    }
    if (!isSet("TERM")) {
      return "TERM is not set";
    }
  }
  return std::string();
}

}  // namespace plat::window
