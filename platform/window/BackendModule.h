#pragma once
// Window backends that come as modules of their own (gtk, terminal): each is a shared object in
// the program's private library folder, linked with its toolkit, and opened only when the chooser
// asks its row. The program itself then links no toolkit, so a session in a terminal never loads
// GTK, and one on a desktop never loads ncurses.
#include <memory>

#include "Backend.h"

namespace plat::window {

// The C names a module exports, looked up once it is opened.
inline constexpr char kModuleCreateSymbol[] = "radiolet_window_backend_create";
inline constexpr char kModuleWhyNotSymbol[] = "radiolet_window_backend_why_not";
// Their types: the module's create (null when the backend cannot run here, or on a failure the
// module's whyNot then tells) and whyNot. The backend belongs to the caller; the module stays
// loaded for the rest of the process.
using ModuleCreate = Backend* (*)(backends::Asked how);
using ModuleWhyNot = const char* (*)();

// The named backend's module opened and asked for its backend. A module that is missing or
// broken is one line on standard error naming it, and null: the chooser goes on to the next row.
std::unique_ptr<Backend> moduleBackend(const char* name, backends::Asked how);
// Why the last moduleBackend() on this thread gave null; "" when it did not.
const char* moduleWhyNot();

}  // namespace plat::window
