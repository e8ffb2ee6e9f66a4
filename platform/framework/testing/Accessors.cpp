// What only tests ask of the framework's module objects: defined here so that the programs carry none
// of it.
#include "framework/ModuleObjects.h"

namespace plat::framework {

Module* ModuleObjects::processModule() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_module;
}

}  // namespace plat::framework
