#include "ServiceFiles.h"

#include <sys/stat.h>

namespace plat::bluetooth::bluez {

const std::vector<std::string>& systemServiceDirs() {
  // Never destroyed: the thread that chooses the radio may still be reading it while a leaving process
  // runs its static destructors (the exit waits for that thread only briefly).
  static const auto* dirs = new std::vector<std::string>{
      "/usr/local/share/dbus-1/system-services", "/usr/share/dbus-1/system-services", "/lib/dbus-1/system-services"};
  return *dirs;
}

bool serviceFileIn(const std::vector<std::string>& dirs, const std::string& name) {
  for (const std::string& dir : dirs) {
    struct stat info {};
    if (::stat((dir + "/" + name + ".service").c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      return true;
    }
  }
  return false;
}

}  // namespace plat::bluetooth::bluez
