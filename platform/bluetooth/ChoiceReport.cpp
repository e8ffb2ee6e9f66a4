#include "ChoiceReport.h"

#include <errno.h>

namespace plat::bluetooth {

void reportChoice(const BackendChoice& choice, std::string& note) {
  // The running program's own name, so that the line says whose it is (radiolet or radiolet-radio).
  const std::string program = program_invocation_short_name;
  const std::string variable = kBackendArea.variable;
  // A radio taken is nothing to tell: no other stands in for one that is missing, so none was passed over.
  if (choice.backend) {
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
    std::string tried;
    for (const backends::Refusal& refusal : choice.refused) {
      tried += (tried.empty() ? "" : ", ") + std::string(refusal.name);
    }
    note += program + ": no radio can be used here (tried " + (tried.empty() ? "none" : tried) + ")\n";
  }
}

}  // namespace plat::bluetooth
