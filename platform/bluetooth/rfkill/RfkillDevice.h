#pragma once
// The kernel's rfkill device, opened non-blocking: its records kept as the state of every Bluetooth
// device, and the one write we make, lifting the soft block. No rfkill (no device, or none we may read)
// is a normal case: containers and build machines have none, and then nothing here blocks anything.
#include <string>

#include "RfkillState.h"

namespace plat::bluetooth::rfkill {

// What is at a path where the device is looked for.
enum class Node {
  Missing,      // nothing (or nothing this user may look at)
  Rfkill,       // the kernel's rfkill device, as sysfs names it
  OtherDevice,  // a character device that is something else: /dev/zero, /dev/full
  NotADevice,   // a file, a socket, a FIFO: no kernel's device, though a test's stand-in may be one
};
Node nodeAt(const std::string& path);

class Device {
 public:
  enum class Read { Unchanged, Changed, Gone };

  // $RADIOLET_RFKILL_DEVICE when set (a test aid), else /dev/rfkill.
  static std::string defaultPath();

  // The most records one readWaiting takes in: a device that never runs dry (or a flood of changes)
  // holds its reader for a bounded time, and the rest is read at the next wake.
  static constexpr int kRecordsPerWake = 32;

  // Opens the device at path for reading (writes open it afresh: RfkillWrite.h); reads nothing yet (the records
  // waiting, one per device as the kernel gives at open, make it readable at once). Anything at path
  // that is not the kernel's rfkill device (/dev/zero, a file, a socket) is not opened at all, except
  // in a test build, which opens its stand-ins there (StandIn.h).
  explicit Device(const std::string& path);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Opens the device again when it is not open (it went away, was missing, or could not be read);
  // true when it is open now.
  bool reopen();
  const std::string& path() const { return m_path; }

  // Whether a device is open; false when there is none, or it went away.
  bool present() const { return m_fd >= 0; }
  // True when the device exists but this user may not read it.
  bool unreadable() const { return m_unreadable; }
  // True when something is at the path that is not an rfkill device: nothing there will ever be one.
  bool notRfkill() const { return m_notRfkill; }
  // The descriptor to watch for readability, or -1.
  int fd() const { return m_fd; }

  // Takes in the records waiting, at most kRecordsPerWake of them. Gone: the device ended (closed here,
  // its devices forgotten).
  Read readWaiting();

  const State& state() const { return m_state; }

 private:
  void close();

  void open();

  std::string m_path;
  int m_fd = -1;
  bool m_unreadable = false;
  bool m_notRfkill = false;
  State m_state;
};

}  // namespace plat::bluetooth::rfkill
