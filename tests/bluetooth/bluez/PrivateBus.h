#pragma once
// A dbus-daemon of the test's own, standing in for the system bus: DBUS_SYSTEM_BUS_ADDRESS points at it
// for this process and every child it starts. It allows everything and, unless asked to, activates nothing.
#include <memory>
#include <string>

#include "ChildProcess.h"
#include "TempDir.h"

namespace radiolet::testbus {

class PrivateBus {
 public:
  // Starts the daemon and waits (with a deadline) for its address; throws when it does not come up.
  // With a bluezActivation program, the bus starts that program whenever a message asks for org.bluez to
  // be started by activation, and its log says who asked.
  explicit PrivateBus(const std::string& bluezActivation = {});
  // Ends the daemon; then its folder goes.
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // The bus's D-Bus address, as DBUS_SYSTEM_BUS_ADDRESS now holds it.
  const std::string& address() const { return m_address; }
  // A folder of this bus's own for logs and sockets.
  const std::string& dir() const { return m_dir; }
  // Kills the daemon: the bus goes away under everyone connected to it.
  void stop() { m_daemon.reset(); }
  // The daemon's own log.
  std::string logPath() const { return m_dir + "/daemon.log"; }

 private:
  radiolet::test::TempDir m_folder;
  std::string m_dir;
  std::string m_address;
  std::unique_ptr<radiolet::test::ChildProcess> m_daemon;
};

}  // namespace radiolet::testbus
