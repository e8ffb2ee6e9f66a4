#pragma once
// What a window backend module needs of the session, asked before the module is opened: a backend
// that cannot run here then costs no loading of its toolkit (GTK's seventy libraries in a terminal
// session, say). The module still makes its own, fuller checks once opened.
#include <string>

namespace plat::window {

// Why the named backend cannot run in this session, in the backend's own words ("no display:
// ..."); empty when nothing here rules it out.
std::string missingForModule(const std::string& name);

}  // namespace plat::window
