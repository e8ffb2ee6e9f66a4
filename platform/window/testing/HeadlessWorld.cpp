#include "HeadlessWorld.h"

namespace plat::window::headless {

HeadlessWorld& HeadlessWorld::instance() {
  // Never destroyed: a dialog may still be torn down while statics are.
  static HeadlessWorld* world = new HeadlessWorld;
  return *world;
}

HeadlessWorld::HeadlessWorld() { resetScreen(); }

void HeadlessWorld::resetScreen() {
  screen = Rect{0, 0, 1024, 768};
  workArea = screen;
}

ShownWindow* HeadlessWorld::find(HWND window) {
  auto it = windows.find(window);
  return it == windows.end() ? nullptr : &it->second;
}

}  // namespace plat::window::headless
