#include "FontConfigLoad.h"

#include <fontconfig/fontconfig.h>

namespace plat::window::gtk {

// fontconfig keeps one configuration per process and makes it at most once for all threads, so Pango's
// own reading later finds this one done.
FontConfigLoad::FontConfigLoad() : m_thread([] { FcInit(); }) {}

FontConfigLoad::~FontConfigLoad() { wait(); }

void FontConfigLoad::wait() {
  if (m_thread.joinable()) {
    m_thread.join();
  }
}

}  // namespace plat::window::gtk
