/*
 * Lets a test thread read the headless windows and act on them as a user would. Reads copy from
 * the world under its lock, and waits sleep on its condition variable until their test holds or
 * the time is up. Input takes another path: runCommand queues an action on the dialog's channel,
 * the dialog's loop runs it, and the completion wakes the sender. The action calls the core with
 * the lock released, since the core's answers come back through the backend, which takes it.
 */
#include "HeadlessTesting.h"

#include <functional>
#include <memory>

#include "CommandChannel.h"
#include "HeadlessWorld.h"

namespace plat::window::headless {
namespace {

using Clock = std::chrono::steady_clock;

// Called with the world's lock held. The result is a copy, so the caller can use it after the
// window has changed or gone.
WindowState stateOf(const ShownWindow& shown) {
  WindowState s;
  s.kind = shown.view.kind;
  s.dialog = shown.dialog;
  s.id = shown.view.id;
  s.style = shown.view.style;
  s.text = shown.view.text;
  s.rect = shown.view.rect;
  s.client = shown.view.client;
  s.visible = shown.view.visible;
  s.isDefault = shown.view.isDefault;
  s.focus = shown.focus;
  const IconSeen& big = shown.icons[static_cast<int>(IconSize::Big)];
  const IconSeen& small = shown.icons[static_cast<int>(IconSize::Small)];
  s.icons = IconSizes{big.width, big.height, small.width, small.height};
  s.fontFace = shown.view.fontFace;
  s.fontPointSize = shown.view.fontPointSize;
  s.textWrites = shown.textWrites;
  return s;
}

// With the world's lock held: the dialog's control with that id.
ShownWindow* controlOf(HeadlessWorld& world, HWND dialog, int id) {
  // Should two controls share an id, the first in handle order is returned.
  for (auto& [handle, shown] : world.windows) {
    if (shown.dialog == dialog && shown.view.kind != Kind::Dialog && shown.view.id == id) {
      return &shown;
    }
  }
  return nullptr;
}

// Hands the action to the dialog's thread and waits until it has run there.
bool runCommand(HWND dialog, std::function<bool()> action, Timeout timeout) {
  // The completion is shared because a sender that times out leaves its command in the queue: the
  // action may still run later and report to it, so it must not refer to the sender's locals.
  // Called on the dialog's own thread, this would block the loop that has to run the action and
  // end in a timeout. An action that opens a nested dialog yields true before it has returned.
  HeadlessWorld& world = HeadlessWorld::instance();
  auto completion = std::make_shared<Completion>();
  std::shared_ptr<CommandChannel> channel;
  {
    std::lock_guard<std::mutex> lock(world.mutex);
    ShownWindow* shown = world.find(dialog);
    if (!shown || shown->view.kind != Kind::Dialog) {
      return false;
    }
    channel = shown->channel;
  }
  channel->push(Command{dialog, std::move(action), completion});
  std::unique_lock<std::mutex> lock(world.mutex);
  if (!world.changed.wait_for(lock, timeout, [&] { return completion->finished; })) {
    return false;
  }
  return completion->ok;
}

// What the dialog's thread does for a command: look the target up, then call the core without
// the lock (the core calls back into the backend).
bool withInput(HWND dialog, const std::function<void(InputSink&, HWND focus)>& act) {
  HeadlessWorld& world = HeadlessWorld::instance();
  InputSink* input = nullptr;
  HWND focus = nullptr;
  {
    std::lock_guard<std::mutex> lock(world.mutex);
    ShownWindow* shown = world.find(dialog);
    if (!shown) {
      return false;
    }
    input = shown->input;
    // With no focus recorded, or when the focused window has since been destroyed, input goes to
    // the dialog itself.
    focus = shown->focus && world.find(shown->focus) ? shown->focus : dialog;
  }
  act(*input, focus);
  return true;
}

}  // namespace

void setScreen(const Rect& screen, const Rect& workArea) {
  HeadlessWorld& world = HeadlessWorld::instance();
  std::lock_guard<std::mutex> lock(world.mutex);
  world.screen = screen;
  world.workArea = workArea;
}

void resetScreen() {
  HeadlessWorld& world = HeadlessWorld::instance();
  std::lock_guard<std::mutex> lock(world.mutex);
  world.resetScreen();
}

HWND waitForDialog(Timeout timeout, HWND other) {
  HeadlessWorld& world = HeadlessWorld::instance();
  std::unique_lock<std::mutex> lock(world.mutex);
  HWND found = nullptr;
  // The scan starts afresh at each wake-up. With dialogs of order 1 and 5 both visible it picks 5;
  // passing that one as `other` picks 1. A hidden dialog is passed over until it is made visible.
  world.changed.wait_for(lock, timeout, [&] {
    std::uint64_t newest = 0;
    for (auto& [handle, shown] : world.windows) {
      if (shown.view.kind != Kind::Dialog || !shown.view.visible || handle == other) {
        continue;
      }
      if (shown.order > newest) {
        newest = shown.order;
        found = handle;
      }
    }
    return found != nullptr;
  });
  return found;
}

bool waitUntilGone(HWND window, Timeout timeout) {
  HeadlessWorld& world = HeadlessWorld::instance();
  std::unique_lock<std::mutex> lock(world.mutex);
  // A handle that is not in the world counts as gone, so this returns true at once for a window
  // that was not created.
  return world.changed.wait_for(lock, timeout, [&] { return world.find(window) == nullptr; });
}

bool waitForText(HWND window, const std::u16string& expected, Timeout timeout) {
  HeadlessWorld& world = HeadlessWorld::instance();
  std::unique_lock<std::mutex> lock(world.mutex);
  // A vanished window also ends the wait, instead of using up the timeout; `gone` then tells that
  // case from a match.
  bool gone = false;
  bool matched = world.changed.wait_for(lock, timeout, [&] {
    ShownWindow* shown = world.find(window);
    gone = shown == nullptr;
    return gone || shown->view.text == expected;
  });
  return matched && !gone;
}

// The count runs from the window's creation, not from this call. To wait for the next write, read
// textWrites from state first: if it is 3, wait for 4.
bool waitForTextWrites(HWND window, unsigned count, Timeout timeout) {
  HeadlessWorld& world = HeadlessWorld::instance();
  std::unique_lock<std::mutex> lock(world.mutex);
  bool gone = false;
  bool reached = world.changed.wait_for(lock, timeout, [&] {
    ShownWindow* shown = world.find(window);
    gone = shown == nullptr;
    return gone || shown->textWrites >= count;
  });
  return reached && !gone;
}

std::optional<WindowState> state(HWND window) {
  HeadlessWorld& world = HeadlessWorld::instance();
  std::lock_guard<std::mutex> lock(world.mutex);
  ShownWindow* shown = world.find(window);
  if (!shown) {
    return std::nullopt;
  }
  return stateOf(*shown);
}

// Takes the lock itself, so it must not be called with the lock held.
HWND control(HWND dialog, int id) {
  HeadlessWorld& world = HeadlessWorld::instance();
  std::lock_guard<std::mutex> lock(world.mutex);
  ShownWindow* found = controlOf(world, dialog, id);
  return found ? found->view.handle : nullptr;
}

bool runOnDialogThread(HWND dialog, std::function<void()> action, Timeout timeout) {
  // The wrapper reports true whatever the action did, so false means that the command was not seen
  // to run.
  return runCommand(dialog, std::function<bool()>([action = std::move(action)] {
                      action();
                      return true;
                    }),
                    timeout);
}

bool clickButton(HWND dialog, int id, Timeout timeout) {
  return runCommand(
      dialog,
      [dialog, id] {
        // The id is looked up when the command runs, not when it is sent, so an earlier command
        // that removes the button makes this one fail.
        HWND button = control(dialog, id);
        if (!button) {
          return false;
        }
        return withInput(dialog, [button](InputSink& input, HWND) { input.buttonClicked(button); });
      },
      timeout);
}

bool pressKey(HWND dialog, int virtualKey, Timeout timeout) {
  return runCommand(
      dialog,
      [dialog, virtualKey] {
        return withInput(dialog, [virtualKey](InputSink& input, HWND focus) { input.keyPressed(focus, virtualKey); });
      },
      timeout);
}

// True means the request was delivered, not that the dialog closed; follow it with waitUntilGone
// to learn that. The handle is passed on as the window to close, whatever has the focus.
bool clickCloseBox(HWND dialog, Timeout timeout) {
  return runCommand(
      dialog,
      [dialog] { return withInput(dialog, [dialog](InputSink& input, HWND) { input.closeRequested(dialog); }); },
      timeout);
}

}  // namespace plat::window::headless
