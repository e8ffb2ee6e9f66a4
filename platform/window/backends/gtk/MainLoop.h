#pragma once
// The thread's message loop on GLib's default main context.
#include "window/Backend.h"

namespace plat::window::gtk {

// Blocks in GLib's main loop, handing GTK its events and the core its posted messages (each
// time driver.wakeFd() is readable), until driver.done().
void runMainLoop(LoopDriver& driver);

}  // namespace plat::window::gtk
