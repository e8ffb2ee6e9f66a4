/*
 * Holds one process-wide backend and the text of the last failed choice, both behind one mutex.
 * Only a successful choice ends the search.
 */
#include "ProcessBackend.h"

#include <memory>
#include <mutex>

#include "BackendRegistry.h"

namespace plat::window {
namespace {

struct ProcessChoice {
  std::mutex mutex;
  std::unique_ptr<Backend> backend;
  std::string failure;
};

ProcessChoice& processChoice() {
  // Never destroyed: windows may still be torn down by static destructors.
  static ProcessChoice* choice = new ProcessChoice;
  return *choice;
}

}  // namespace

Backend* processBackend() {
  ProcessChoice& process = processChoice();
  // Held during the whole choice, so threads arriving together cannot each create a backend.
  std::lock_guard<std::mutex> lock(process.mutex);
  if (process.backend) {
    return process.backend.get();
  }
  backends::Choice<Backend> choice = backends::chooseFromEnvironment(kBackendArea, backendRegistry());
  process.backend = std::move(choice.backend);
  // Replaced on each attempt, so the text belongs to the latest choice.
  process.failure = std::move(choice.failure);
  return process.backend.get();
}

std::string lastBackendFailure() {
  ProcessChoice& process = processChoice();
  std::lock_guard<std::mutex> lock(process.mutex);
  return process.failure;
}

}  // namespace plat::window
