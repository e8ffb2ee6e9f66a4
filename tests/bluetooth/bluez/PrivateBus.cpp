/*
 * Gives a test its own system bus: the constructor writes a bus configuration, and a service file
 * for org.bluez if asked, into a temporary folder, starts dbus-daemon on it and publishes the
 * address the daemon prints. Since that address travels through the process environment, whatever
 * should use this bus must look it up after the constructor returns. Configuration, socket and log
 * share the folder, so the daemon has to end before the folder goes.
 */
#include "PrivateBus.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace radiolet::testbus {

PrivateBus::PrivateBus(const std::string& bluezActivation) : m_dir(m_folder.path()) {
  if (m_dir.empty()) {
    throw std::runtime_error("cannot make a folder for the test bus");
  }
  const std::string config = m_dir + "/bus.conf";
  std::string serviceDir;
  if (!bluezActivation.empty()) {
    serviceDir = m_dir + "/services";
    std::filesystem::create_directory(serviceDir);
    // The service file names the test's own effective user; a uid without a passwd entry falls
    // back to root.
    const passwd* user = getpwuid(geteuid());
    std::ofstream(serviceDir + "/org.bluez.service") << "[D-BUS Service]\nName=org.bluez\nExec=" << bluezActivation
                                                     << "\nUser=" << (user != nullptr ? user->pw_name : "root") << "\n";
  }
  {
    // Without a <servicedir> nothing on this bus can be started by activation, as it must not be on ours.
    std::ofstream out(config);
    // With unix:dir the daemon picks the socket's name inside the folder, so the full address is
    // known only once it is printed.
    out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>system</type>\n"
           "  <listen>unix:dir="
        << m_dir
        << "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
        << (serviceDir.empty() ? std::string() : "  <servicedir>" + serviceDir + "</servicedir>\n")
        << "  <policy context=\"default\">\n"
           "    <allow user=\"*\"/>\n"
           "    <allow own=\"*\"/>\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow receive_sender=\"*\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
  }
  // The address comes on standard output; what the daemon says of itself goes to its log.
  m_daemon = std::make_unique<radiolet::test::ChildProcess>(
      std::vector<std::string>{"dbus-daemon", "--config-file=" + config, "--nofork", "--nosyslog", "--print-address=1"},
      std::map<std::string, std::string>{}, radiolet::test::ChildOutput{logPath(), true, false});
  m_address = m_daemon->readStdoutLine().value_or("");
  // A throw here skips the destructor, but the members already built are still destroyed, m_daemon
  // first because it is declared last.
  if (m_address.empty()) {
    throw std::runtime_error("dbus-daemon printed no address (see " + logPath() + ")");
  }
  setenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.c_str(), 1);
}

PrivateBus::~PrivateBus() { m_daemon.reset(); }

}  // namespace radiolet::testbus
