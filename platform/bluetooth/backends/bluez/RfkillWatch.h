#pragma once
// The rfkill device followed on the loop thread: its descriptor is a source of the loop's context, and
// each change of what it says of the Bluetooth devices is told to the owner. A device that is missing,
// unreadable or goes away is opened again when it comes back (or this user may read it): its folder is
// watched meanwhile, for that one name.
#include <glib.h>

#include <functional>
#include <memory>

#include "bluetooth/rfkill/RfkillDevice.h"

namespace plat::bluetooth::bluez {

class RfkillWatch {
 public:
  // Opens the device (rfkill::Device::defaultPath) and watches it on the thread's default context;
  // changed runs there after each change, when the device goes away, and when it comes back.
  explicit RfkillWatch(std::function<void()> changed);
  ~RfkillWatch();
  RfkillWatch(const RfkillWatch&) = delete;
  RfkillWatch& operator=(const RfkillWatch&) = delete;

  rfkill::Device& device() { return *m_device; }

 private:
  // Watches the device when it is open, else its folder for its coming back.
  void follow();
  void watchFolder();
  static gboolean onReadable(gint fd, GIOCondition condition, gpointer self);
  static gboolean onFolderChanged(gint fd, GIOCondition condition, gpointer self);
  void stopWatchingDevice();
  void stopWatchingFolder();

  std::unique_ptr<rfkill::Device> m_device;
  std::function<void()> m_changed;
  GMainContext* m_context;
  GSource* m_source = nullptr;
  // The inotify descriptor on the device's folder while the device is not open, and its source.
  int m_folderFd = -1;
  GSource* m_folderSource = nullptr;
};

}  // namespace plat::bluetooth::bluez
