#include "BackendModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ModuleConditions.h"
#include "backend_choice/FailureText.h"

namespace plat::window {
namespace {

struct ModuleFailure;

std::string& failure() { return backends::failureText<ModuleFailure>(); }

// The folder the program was started from, with a slash; empty when /proc cannot tell.
std::string programFolder() {
  std::vector<char> path(4096);
  ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) {
    return std::string();
  }
  std::string program(path.data(), static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/') + 1);
}

// Where the module may be, in the order tried: the installed tree's private library folder,
// relative to the program's folder (RADIOLET_MODULE_DIR, from the configured install paths), then
// the program's own folder, where a build tree keeps its modules beside its programs.
std::vector<std::string> candidates(const std::string& file) {
  std::string folder = programFolder();
  return {folder + RADIOLET_MODULE_DIR + "/" + file, folder + file};
}

struct Opened {
  ModuleCreate create = nullptr;
  ModuleWhyNot whyNot = nullptr;
  std::string problem;  // why it could not be used, when create is null
};

// Each module is opened once per process and never closed: its backend's code stays in use to the
// end, static destructors included.
Opened open(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, Opened>* opened = new std::map<std::string, Opened>;
  std::lock_guard<std::mutex> lock(mutex);
  auto known = opened->find(name);
  if (known != opened->end()) {
    return known->second;
  }
  Opened result;
  std::string file = "window-" + name + ".so";
  std::vector<std::string> paths = candidates(file);
  void* module = nullptr;
  for (const std::string& path : paths) {
    if (access(path.c_str(), F_OK) != 0) {
      continue;
    }
    // Lazily bound, as the program's own libraries are: binding every function of the toolkit's
    // seventy libraries at once cost a fifth more start-up time to the first frame.
    module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
      const char* why = dlerror();
      result.problem = "the module " + path + " cannot be loaded: " + (why ? why : "no reason given");
      break;
    }
    result.create = reinterpret_cast<ModuleCreate>(dlsym(module, kModuleCreateSymbol));
    result.whyNot = reinterpret_cast<ModuleWhyNot>(dlsym(module, kModuleWhyNotSymbol));
    if (!result.create || !result.whyNot) {
      result.create = nullptr;
      result.problem = "the module " + path + " is not a window backend (no " + kModuleCreateSymbol + ")";
    }
    break;
  }
  if (!module && result.problem.empty()) {
    result.problem =
        "the module " + file + " is not installed (looked in " + paths.front() + " and " + paths.back() + ")";
  }
  if (!result.create) {
    // Said at once, whatever the chooser goes on to: a broken installation is worth a line even
    // when another backend runs.
    std::fprintf(stderr, "%s: the %s window backend: %s\n", program_invocation_short_name, name.c_str(),
                 result.problem.c_str());
  }
  (*opened)[name] = result;
  return result;
}

}  // namespace

std::unique_ptr<Backend> moduleBackend(const char* name, backends::Asked how) {
  std::string missing = missingForModule(name);
  if (!missing.empty()) {
    failure() = missing;
    return nullptr;
  }
  Opened module = open(name);
  if (!module.create) {
    failure() = module.problem;
    return nullptr;
  }
  std::unique_ptr<Backend> backend(module.create(how));
  failure() = backend ? "" : module.whyNot();
  return backend;
}

const char* moduleWhyNot() { return failure().c_str(); }

}  // namespace plat::window
