#pragma once
// Whether the machine's own system bus has a service file for a name: the sign that the service is
// installed even while the bus cannot be asked, or will not say.
#include <string>
#include <vector>

namespace plat::bluetooth::bluez {

// The folders where the system bus looks for its service files, as dbus-daemon's standard
// configuration names them.
const std::vector<std::string>& systemServiceDirs();

// True when one of dirs holds a regular file (or a link to one) named "<name>.service"; the system bus
// requires a service's file to carry its name.
bool serviceFileIn(const std::vector<std::string>& dirs, const std::string& name);

}  // namespace plat::bluetooth::bluez
