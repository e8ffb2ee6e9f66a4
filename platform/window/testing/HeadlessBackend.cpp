/*
 * Records the core's window calls as entries in the shared world, where test threads read them,
 * and runs the dialog loop that carries out their commands. Each change is made under the world's
 * lock and announced after the lock is released. Creating a window ties it to the calling thread's
 * command channel, so a dialog must be created on the thread that will run its loop. Text changes
 * also go to the remote console when there is one.
 */
#include "HeadlessBackend.h"

#include <poll.h>

#include <cerrno>
#include <system_error>

#include "CommandChannel.h"
#include "HeadlessWorld.h"
#include "RemoteConsole.h"
#include "platform/window.h"
#include "window/ScreenMetric.h"

namespace plat::window::headless {

const char* HeadlessBackend::name() const { return "headless"; }

FontMetrics HeadlessBackend::fontMetrics(const std::u16string&, int) {
  return FontMetrics{kAverageCharWidth, kFontHeight};
}

Rect HeadlessBackend::screen() {
  HeadlessWorld& world = HeadlessWorld::instance();
  std::lock_guard<std::mutex> lock(world.mutex);
  return world.screen;
}

Rect HeadlessBackend::workArea() {
  HeadlessWorld& world = HeadlessWorld::instance();
  std::lock_guard<std::mutex> lock(world.mutex);
  return world.workArea;
}

int HeadlessBackend::systemMetric(int index) {
  return screenMetric(index, [this] { return screen(); });
}

// A client of {0, 0, 200, 100} gives a frame of {-3, -22, 203, 103}: the caption's 19 pixels and
// the border's 3 both go on top.
Rect HeadlessBackend::frameForClient(const Rect& client) {
  return Rect{client.left - kBorder, client.top - kBorder - kCaption, client.right + kBorder, client.bottom + kBorder};
}

bool HeadlessBackend::createWindow(const WindowView& view, InputSink& input) {
  std::shared_ptr<CommandChannel> channel = CommandChannel::forThisThread();
  if (!channel) {
    return false;
  }
  HeadlessWorld& world = HeadlessWorld::instance();
  {
    std::lock_guard<std::mutex> lock(world.mutex);
    if (world.windows.count(view.handle)) {
      return false;
    }
    // A control is accepted only when its parent is already in the world, so a dialog has to be
    // created before its controls. A handle that is already present is refused rather than
    // overwritten.
    HWND dialog = view.kind == Kind::Dialog ? view.handle : view.parent;
    if (view.kind != Kind::Dialog && !world.find(dialog)) {
      return false;
    }
    ShownWindow& shown = world.windows[view.handle];
    shown.view = view;
    shown.dialog = dialog;
    shown.input = &input;
    shown.channel = channel;
    // Orders start at 1, which lets waitForDialog use 0 as "none found yet".
    shown.order = ++world.created;
  }
  world.changed.notify_all();
  return true;
}

void HeadlessBackend::destroyWindow(HWND window) {
  HeadlessWorld& world = HeadlessWorld::instance();
  // Holds the channel past the erase, which drops the entry's own reference. dropFor has to wait
  // until the lock is released, because completing a command takes it again. Destroying a control
  // leaves the dialog's waiting commands alone.
  std::shared_ptr<CommandChannel> channel;
  {
    std::lock_guard<std::mutex> lock(world.mutex);
    ShownWindow* shown = world.find(window);
    if (!shown) {
      return;
    }
    if (shown->view.kind == Kind::Dialog) {
      channel = shown->channel;
    }
    world.windows.erase(window);
  }
  // Commands still waiting for the dialog can never run now: their senders learn it at once.
  if (channel) {
    channel->dropFor(window);
  }
  world.changed.notify_all();
}

void HeadlessBackend::windowChanged(const WindowView& view, Change what) {
  HeadlessWorld& world = HeadlessWorld::instance();
  {
    std::lock_guard<std::mutex> lock(world.mutex);
    ShownWindow* shown = world.find(view.handle);
    if (!shown) {
      return;
    }
    shown->view = view;
    if (what == Change::Text) {
      ++shown->textWrites;
    }
    if (what == Change::Focus) {
      // Focus is kept on the dialog's entry, not the control's, since key presses are addressed to
      // the dialog.
      if (ShownWindow* dialog = world.find(shown->dialog)) {
        dialog->focus = view.handle;
      }
    }
  }
  world.changed.notify_all();
  // Done without the lock because the console may block this thread for a long time; tests can
  // still read the world meanwhile.
  if (what == Change::Text) {
    if (RemoteConsole* console = RemoteConsole::instance()) {
      console->textChanged(view);
    }
  }
}

void HeadlessBackend::iconChanged(HWND dialog, IconSize size, const IconImage& image) {
  HeadlessWorld& world = HeadlessWorld::instance();
  {
    std::lock_guard<std::mutex> lock(world.mutex);
    ShownWindow* shown = world.find(dialog);
    if (!shown) {
      return;
    }
    // An image without pixels or with no area clears the icon, which then reads as 0 by 0.
    bool empty = !image.argb || image.width <= 0 || image.height <= 0;
    shown->icons[static_cast<int>(size)] = empty ? IconSeen{} : IconSeen{image.width, image.height};
  }
  world.changed.notify_all();
}

void HeadlessBackend::runLoop(LoopDriver& driver) {
  std::shared_ptr<CommandChannel> channel = CommandChannel::forThisThread();
  if (!channel) {
    throw std::system_error(ENOMEM, std::generic_category(), "headless command channel");
  }
  // Must come before the first poll: if a command opened this dialog, its sender is released now
  // and can go on to drive the nested dialog.
  channel->loopEntered();
  while (!driver.done()) {
    pollfd fds[2] = {{driver.wakeFd(), POLLIN, 0}, {channel->fd(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw std::system_error(errno, std::generic_category(), "headless loop poll");
    }
    for (const pollfd& fd : fds) {
      if (fd.revents & (POLLERR | POLLNVAL)) {
        throw std::system_error(EBADF, std::generic_category(), "headless loop descriptor");
      }
    }
    if (fds[0].revents & POLLIN) {
      driver.dispatch();
    }
    // dispatch may have ended the loop, so done is asked again before any command runs. Commands
    // left in the queue keep the channel readable for the next poll.
    if (!driver.done() && (fds[1].revents & POLLIN)) {
      channel->runPending(driver);
    }
  }
}

std::unique_ptr<window::Backend> create(backends::Asked) {
  // A test in another process may drive this one: its console reads commands from the start.
  RemoteConsole::instance();
  return std::make_unique<HeadlessBackend>();
}

const char* whyNot() { return ""; }

}  // namespace plat::window::headless
