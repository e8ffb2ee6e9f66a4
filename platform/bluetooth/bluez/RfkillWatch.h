#pragma once
// The rfkill device followed on the loop thread: its descriptor is a source of the loop's context, and
// each change of what it says of the Bluetooth devices is told to the owner.
#include <glib.h>

#include <functional>
#include <memory>

#include "RfkillDevice.h"

namespace plat::bluetooth::bluez {

class RfkillWatch {
 public:
  // Opens the device (rfkill::Device::defaultPath) and watches it on the thread's default context;
  // changed runs there after each change, and once when the device goes away.
  explicit RfkillWatch(std::function<void()> changed);
  ~RfkillWatch();
  RfkillWatch(const RfkillWatch&) = delete;
  RfkillWatch& operator=(const RfkillWatch&) = delete;

  rfkill::Device& device() { return *m_device; }

 private:
  static gboolean onReadable(gint fd, GIOCondition condition, gpointer self);
  void stopWatching();

  std::unique_ptr<rfkill::Device> m_device;
  std::function<void()> m_changed;
  GSource* m_source = nullptr;
};

}  // namespace plat::bluetooth::bluez
