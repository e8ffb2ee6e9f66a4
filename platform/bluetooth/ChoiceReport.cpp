#include "ChoiceReport.h"

#include <errno.h>

namespace plat::bluetooth {

void reportChoice(const BackendChoice& choice, std::string& note) {
  // The running program's own name, so that the line says whose it is (radiolet or radiolet-radio).
  const std::string program = program_invocation_short_name;
  const std::string variable = kBackendArea.variable;
  if (choice.backend) {
    if (!choice.refused.empty()) {
      note += program + ": no " + choice.refused.front().name + " radio here, using the " + choice.name + " radio (" +
              variable + " chooses one)\n";
    }
    return;
  }
  if (choice.unknownName) {
    note += program + ": " + variable + "=" + choice.named + " names no radio; known: " + choice.built + "\n";
    return;
  }
  // The last one asked is the named one, or the one that should have worked everywhere: its reason is the
  // one to give.
  const std::string why = choice.refused.empty() ? std::string() : choice.refused.back().why;
  if (!why.empty()) {
    note += program + ": " + why + "\n";
  } else if (choice.named) {
    note += program + ": the " + choice.named + " radio named by " + variable + " cannot be used here\n";
  } else {
    note += program + ": no radio can be used here (tried " + choice.built + ")\n";
  }
}

}  // namespace plat::bluetooth
