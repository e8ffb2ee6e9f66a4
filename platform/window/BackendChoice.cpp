/*
 * Picks one backend from a table of rows and keeps it for the process. chooseBackend does the
 * picking and keeps nothing itself. processBackend runs it under the lock and stores both the
 * backend and the failure text in ProcessChoice, where lastBackendFailure reads the text.
 */
#include "BackendChoice.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "BackendRegistry.h"

namespace plat::window {
namespace {

std::string whyNot(const BackendEntry& row) {
  // A row may have no failure function, or one that gives null or an empty text; each case ends as
  // "gtk: cannot run here".
  const char* reason = row.failure ? row.failure() : nullptr;
  return std::string(row.name) + ": " + (reason && *reason ? reason : "cannot run here");
}

std::string known(const BackendEntry* rows, std::size_t count) {
  std::string names;
  for (std::size_t i = 0; i < count; ++i) {
    names += (i ? ", " : "") + std::string(rows[i].name);
  }
  return names.empty() ? "none" : names;
}

struct ProcessChoice {
  std::mutex lock;
  std::unique_ptr<Backend> backend;
  std::string failure;
};

ProcessChoice& processChoice() {
  // Never destroyed: windows may still be torn down by static destructors.
  static ProcessChoice* choice = new ProcessChoice;
  return *choice;
}

}  // namespace

BackendChoice chooseBackend(const char* named, const BackendEntry* rows, std::size_t count) {
  BackendChoice choice;
  if (named && *named) {
    for (std::size_t i = 0; i < count; ++i) {
      if (std::strcmp(rows[i].name, named) != 0) {
        continue;
      }
      // The first row of that name settles the matter, even if it is marked onlyWhenNamed.
      choice.backend = rows[i].create();
      if (!choice.backend) {
        choice.failure = whyNot(rows[i]);
      }
      return choice;
    }
    choice.failure = std::string("RADIOLET_WINDOW names no window backend of this build: \"") + named +
                     "\" (built: " + known(rows, count) + ")";
    return choice;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (rows[i].onlyWhenNamed) {
      continue;
    }
    choice.backend = rows[i].create();
    if (choice.backend) {
      // Reasons gathered from earlier rows are dropped, so that failure has text only when backend
      // is null.
      choice.failure.clear();
      return choice;
    }
    choice.failure += (choice.failure.empty() ? "" : "; ") + whyNot(rows[i]);
  }
  // Reached with no rows at all, or when every row is onlyWhenNamed and was skipped.
  if (choice.failure.empty()) {
    choice.failure = "no window backend is built into this program";
  }
  return choice;
}

Backend* processBackend() {
  ProcessChoice& process = processChoice();
  // Held while the backend is created, so two threads calling for the first time cannot make two.
  std::lock_guard<std::mutex> hold(process.lock);
  if (process.backend) {
    return process.backend.get();
  }
  std::size_t count = 0;
  const BackendEntry* rows = backendRegistry(&count);
  BackendChoice choice = chooseBackend(std::getenv("RADIOLET_WINDOW"), rows, count);
  process.backend = std::move(choice.backend);
  process.failure = std::move(choice.failure);
  return process.backend.get();
}

std::string lastBackendFailure() {
  ProcessChoice& process = processChoice();
  std::lock_guard<std::mutex> hold(process.lock);
  return process.failure;
}

}  // namespace plat::window
