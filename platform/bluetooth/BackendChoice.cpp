/*
 * Picks a radio backend from the rows and words the outcome for the user. A given name settles the
 * matter: only the first row of that name is asked, and its failure gives null instead of falling
 * through to the others. Without a name, rows are tried in order until one creates a backend.
 */
#include "BackendChoice.h"

#include <errno.h>

#include <cstring>
#include <string>

namespace plat::bluetooth {

namespace {

std::string namesOf(const std::vector<BackendEntry>& rows) {
  std::string names;
  for (const BackendEntry& row : rows) {
    names += names.empty() ? "" : ", ";
    names += row.name;
  }
  return names;
}

// The running program's own name, so that each line says whose it is (radiolet or radiolet-radio).
const char* program() { return program_invocation_short_name; }

// A row without a failure function reads as one with an empty reason, so callers use their general
// wording.
std::string failureOf(const BackendEntry& row) { return row.failure != nullptr ? row.failure() : std::string(); }

}  // namespace

std::unique_ptr<Backend> chooseBackend(const char* named, const std::vector<BackendEntry>& rows, std::string& err) {
  if (named != nullptr && *named != '\0') {
    for (const BackendEntry& row : rows) {
      if (std::strcmp(row.name, named) == 0) {
        // Rows without createNamed are made by create, as in the automatic choice.
        std::unique_ptr<Backend> backend = row.createNamed != nullptr ? row.createNamed() : row.create();
        if (!backend) {
          const std::string why = failureOf(row);
          if (why.empty()) {
            err += std::string(program()) + ": the " + named + " radio named by RADIOLET_RADIO cannot be used here\n";
          } else {
            err += std::string(program()) + ": " + why + "\n";
          }
        }
        return backend;
      }
    }
    err += std::string(program()) + ": RADIOLET_RADIO=" + named + " names no radio; known: " + namesOf(rows) + "\n";
    return nullptr;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::unique_ptr<Backend> backend = rows[i].create();
    if (backend) {
      // Success of row 0 adds nothing to err; with rows bluez, sim and only sim usable, i is 1 and
      // the line names both.
      if (i > 0) {
        err += std::string(program()) + ": no " + rows[0].name + " radio here, using the " + rows[i].name +
               " radio (RADIOLET_RADIO chooses one)\n";
      }
      return backend;
    }
  }
  // The last one tried is the one that should have worked everywhere: its reason is the one to give.
  const std::string why = rows.empty() ? std::string() : failureOf(rows.back());
  if (!why.empty()) {
    err += std::string(program()) + ": " + why + "\n";
  } else {
    err += std::string(program()) + ": no radio can be used here (tried " + namesOf(rows) + ")\n";
  }
  return nullptr;
}

}  // namespace plat::bluetooth
