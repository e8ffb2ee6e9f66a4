#pragma once
// The desktop's font configuration, read on a thread of its own while GTK starts.
#include <thread>

namespace plat::window::gtk {

class FontConfigLoad {
 public:
  // Starts reading the font configuration (fontconfig's FcInit) at once.
  FontConfigLoad();
  // Waits for the reading, if not done yet.
  ~FontConfigLoad();
  FontConfigLoad(const FontConfigLoad&) = delete;
  FontConfigLoad& operator=(const FontConfigLoad&) = delete;

  // Blocks until the configuration is read; anyone using fonts after this finds it ready.
  void wait();

 private:
  std::thread m_thread;
};

}  // namespace plat::window::gtk
