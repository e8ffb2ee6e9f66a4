#pragma once
// The headless backend's windows, screen and work area, shared by the threads that run dialogs
// and the test threads that drive and read them. Every field is guarded by `mutex`; `changed`
// is signalled after every change, so readers wait for what they expect instead of polling.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "window/Backend.h"

namespace plat::window::headless {

class CommandChannel;

struct IconSeen {
  int width = 0;
  int height = 0;
};

struct ShownWindow {
  WindowView view;
  HWND dialog = nullptr;  // the dialog itself, or a control's dialog
  HWND focus = nullptr;   // a dialog's: the window the core last gave the focus
  IconSeen icons[2];      // a dialog's, by IconSize
  InputSink* input = nullptr;
  std::shared_ptr<CommandChannel> channel;  // of the thread that owns the window
  std::uint64_t order = 0;                  // creation order
  unsigned textWrites = 0;                  // times its text was set, the same text or not
};

class HeadlessWorld {
 public:
  static HeadlessWorld& instance();

  std::mutex mutex;
  std::condition_variable changed;

  Rect screen;
  Rect workArea;
  std::map<HWND, ShownWindow> windows;
  std::uint64_t created = 0;

  // With mutex held: the default screen, 1024 by 768, its whole area the work area.
  void resetScreen();
  // With mutex held: the window, or null.
  ShownWindow* find(HWND window);

 private:
  HeadlessWorld();
};

}  // namespace plat::window::headless
