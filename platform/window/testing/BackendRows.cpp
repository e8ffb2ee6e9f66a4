// The registry rows of a test build: the headless backend, after the program's own and taken only when
// RADIOLET_WINDOW names it, so a test build chooses as the program does unless a test asks otherwise.
#include "window/BackendRegistry.h"
#include "window/testing/HeadlessBackend.h"

namespace plat::window {

BackendRows testing::hook::backendRows() {
  static const BackendEntry kRows[] = {{"headless", &headless::create, &headless::whyNot, true}};
  return {kRows, sizeof kRows / sizeof kRows[0]};
}

}  // namespace plat::window
