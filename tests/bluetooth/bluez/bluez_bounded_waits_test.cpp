// Every wait of the stack is bounded: a system bus that takes the connection and never answers, a
// BlueZ that holds its name and does not answer, and an rfkill device that never runs dry hold neither
// radiolet-radio nor the window beyond their budgets; each is followed once it answers.
#include <glib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "BluezTestFixture.h"
#include "ChildProcess.h"
#include "Deadline.h"
#include "EventQueue.h"
#include "NamedCase.h"
#include "TempDir.h"
#include "UnixListener.h"
#include "bluetooth/ProcessStack.h"
#include "bluetooth/backends/bluez/RfkillWatch.h"
#include "bluetooth/testing/Testing.h"

namespace radiolet::testbus {
namespace {

using radiolet::test::ChildProcess;
using radiolet::test::Deadline;

// A Unix socket that takes connections (into its backlog) and never says a word: a system bus that
// accepts and does not answer.
class SilentBus {
 public:
  SilentBus() : m_path(m_dir / "silent-bus"), m_fd(radiolet::test::listenAt(m_path, SOCK_STREAM | SOCK_CLOEXEC, 64)) {}
  ~SilentBus() { close(m_fd); }
  std::string address() const { return "unix:path=" + m_path; }
  int fd() const { return m_fd; }

 private:
  radiolet::test::TempDir m_dir;
  std::string m_path;
  int m_fd;
};

struct Ended {
  std::optional<int> code;
  std::string err;
  std::string out;
};

Ended runToEnd(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
  ChildProcess child(argv, env);
  Ended ended;
  ended.out = child.remainingStdout();
  ended.err = child.remainingStderr();
  ended.code = child.wait();
  return ended;
}

// radiolet-radio on a bus that never answers ends at its budget with the one line that says so.
TEST(SilentSystemBusTest, RadioletRadioStatusSaysTheSystemBusDoesNotAnswer) {
  SilentBus bus;
  const Ended ended =
      runToEnd({RADIOLET_RADIO_TOOL, "status"}, {{"DBUS_SYSTEM_BUS_ADDRESS", bus.address()}, {"RADIOLET_RADIO", ""}});
  ASSERT_TRUE(ended.code.has_value()) << "radiolet-radio status never ended";
  EXPECT_NE(*ended.code, 0);
  EXPECT_NE(ended.err.find("the system bus does not answer"), std::string::npos) << ended.err;
  EXPECT_EQ(ended.out, "");
}

// The window program with nowhere to show its window exits at once (255), whatever the bus does.
TEST(SilentSystemBusTest, TheProgramWithoutADisplayStillExitsAtOnce) {
  SilentBus bus;
  const Ended ended = runToEnd({RADIOLET_PROGRAM}, {{"DBUS_SYSTEM_BUS_ADDRESS", bus.address()},
                                                    {"RADIOLET_RADIO", ""},
                                                    {"DISPLAY", ""},
                                                    {"WAYLAND_DISPLAY", ""},
                                                    {"TERM", "dumb"}});
  ASSERT_TRUE(ended.code.has_value()) << "radiolet never ended";
  EXPECT_EQ(*ended.code, 255) << ended.err;
}

// A system bus that takes the connection and stays silent until the test lets it answer: from then on
// every byte is relayed between the connection and the real (private) bus.
class LateBus {
 public:
  explicit LateBus(const std::string& realAddress) : m_real(pathIn(realAddress)) {
    m_release = eventfd(0, EFD_CLOEXEC);
    m_relay = std::thread([this] { relay(); });
  }
  ~LateBus() {
    answer();
    m_relay.join();
    close(m_release);
  }
  std::string address() const { return m_silent.address(); }
  int listener() const { return m_silent.fd(); }
  // From now on the bus answers.
  void answer() {
    const std::uint64_t one = 1;
    (void)write(m_release, &one, sizeof(one));
  }

 private:
  static std::string pathIn(const std::string& address) {
    const std::size_t at = address.find("path=");
    const std::size_t end = address.find(',', at);
    return at == std::string::npos ? std::string()
                                   : address.substr(at + 5, end == std::string::npos ? end : end - at - 5);
  }
  void relay() {
    pollfd released{m_release, POLLIN, 0};
    if (poll(&released, 1, static_cast<int>(radiolet::test::kDeadlineMs) * 2) <= 0) {
      return;
    }
    const int client = accept4(m_silent.fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) {
      return;
    }
    const int bus = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_real.c_str(), sizeof(address.sun_path) - 1);
    if (connect(bus, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
      pollfd ends[2] = {{client, POLLIN, 0}, {bus, POLLIN, 0}};
      char buffer[65536];
      // Until either side closes (the backend's stop, or the end of the test's bus).
      while (poll(ends, 2, -1) > 0) {
        const int from = (ends[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 ? 0 : 1;
        const ssize_t got = read(ends[from].fd, buffer, sizeof(buffer));
        if (got <= 0 || !writeAll(ends[1 - from].fd, buffer, static_cast<std::size_t>(got))) {
          break;
        }
      }
    }
    close(bus);
    close(client);
  }
  static bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
      pollfd room{fd, POLLOUT, 0};
      const ssize_t put = write(fd, data, size);
      if (put < 0 && errno == EAGAIN) {
        poll(&room, 1, -1);
        continue;
      }
      if (put <= 0) {
        return false;
      }
      data += put;
      size -= static_cast<std::size_t>(put);
    }
    return true;
  }

  SilentBus m_silent;
  std::string m_real;
  int m_release = -1;
  std::thread m_relay;
};

class BoundedWaitsTest : public BluezFixture {
 protected:
  void TearDown() override { plat::bluetooth::testing::useBackend(nullptr); }
};

struct DeviceCase : radiolet::test::NamedCase {
  const char* path;
};
class EndlessRfkillTest : public BoundedWaitsTest, public ::testing::WithParamInterface<DeviceCase> {};

// An rfkill device that never runs dry changes nothing: status reads as it does without it.
TEST_P(EndlessRfkillTest, StatusReadsTheRadioAsWithoutIt) {
  bluez.start();
  addAdapters({{"hci0", true, false}});
  const Ended ended = runToEnd({RADIOLET_RADIO_TOOL, "status"},
                               {{"RADIOLET_RADIO", "bluez"}, {"RADIOLET_RFKILL_DEVICE", GetParam().path}});
  ASSERT_TRUE(ended.code.has_value()) << "radiolet-radio status never ended";
  EXPECT_EQ(*ended.code, 0) << ended.err;
  EXPECT_EQ(ended.out, "on (connectable)\n");
}

INSTANTIATE_TEST_SUITE_P(Devices, EndlessRfkillTest,
                         ::testing::Values(DeviceCase{{"Zero"}, "/dev/zero"}, DeviceCase{{"Urandom"}, "/dev/urandom"},
                                           DeviceCase{{"Full"}, "/dev/full"}),
                         radiolet::test::caseName);

// A window program does not wait for a BlueZ that holds its name and does not answer: its read finds no
// radio, and once BlueZ answers, the up edge reaches the queue it registered meanwhile.
TEST_F(BoundedWaitsTest, AWindowProgramsReadDoesNotWaitForASilentBluezAndItsQueueFollowsIt) {
  bluez.start();
  addAdapters({{"hci0", true, true}});
  bluez.freeze();
  setenv("RADIOLET_RADIO", "bluez", 1);
  plat::bluetooth::startProcessStack();
  DWORD mode = 99;
  EXPECT_EQ(BthGetMode(&mode), static_cast<int>(ERROR_DEV_NOT_EXIST)) << "the read waited for BlueZ";
  radiolet::test::EventQueue queue;
  bluez.thaw();
  EXPECT_EQ(queue.next(radiolet::test::kDeadlineMs), std::optional<DWORD>(BTE_STACK_UP));
  EXPECT_EQ(BthGetMode(&mode), 0);
  EXPECT_EQ(mode, BTH_DISCOVERABLE);
  unsetenv("RADIOLET_RADIO");
}

// A bus that does not answer within the budget reads as such; once it answers, it is followed: the radio
// it then shows reaches the queue registered meanwhile.
TEST_F(BoundedWaitsTest, ABusThatAnswersLateIsFollowedFromThen) {
  bluez.start();
  addAdapters({{"hci0", true, false}});
  LateBus late(bus.address());
  setenv("DBUS_SYSTEM_BUS_ADDRESS", late.address().c_str(), 1);
  setenv("RADIOLET_RADIO", "bluez", 1);
  DWORD mode = 99;
  // A program without windows waits the whole budget, and hears that the bus does not answer.
  EXPECT_EQ(BthGetMode(&mode), static_cast<int>(ERROR_SERVICE_REQUEST_TIMEOUT));
  radiolet::test::EventQueue queue;
  late.answer();
  EXPECT_EQ(queue.next(radiolet::test::kDeadlineMs), std::optional<DWORD>(BTE_STACK_UP));
  EXPECT_EQ(BthGetMode(&mode), 0);
  EXPECT_EQ(mode, BTH_CONNECTABLE);
  plat::bluetooth::testing::useBackend(nullptr);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().c_str(), 1);
  unsetenv("RADIOLET_RADIO");
}

// The rfkill device is opened again when it comes back after going away: its blocks are known again.
TEST(RfkillWatchTest, ADeviceThatWentAwayIsOpenedAgainWhenItComesBack) {
  radiolet::test::TempDir dir;
  const std::string path = dir / "rfkill";
  setenv("RADIOLET_RFKILL_DEVICE", path.c_str(), 1);
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  // Wakes the loop at the test's deadline, so that a wait for what never comes ends failed.
  GSource* deadlineTimer = g_timeout_source_new(static_cast<guint>(radiolet::test::kDeadlineMs));
  g_source_set_callback(
      deadlineTimer, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
  g_source_attach(deadlineTimer, context);
  {
    int changes = 0;
    plat::bluetooth::bluez::RfkillWatch watch([&] { ++changes; });
    EXPECT_FALSE(watch.device().present());
    // The device comes (a stand-in, renamed into place once it listens), with a hard block.
    const std::string staging = dir / "rfkill.new";
    const int listener = radiolet::test::listenAt(staging, SOCK_SEQPACKET | SOCK_CLOEXEC, 4);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(rename(staging.c_str(), path.c_str()), 0);
    const Deadline deadline;
    while (!watch.device().present() && !deadline.passed()) {
      g_main_context_iteration(context, TRUE);
    }
    ASSERT_TRUE(watch.device().present()) << "the device that came was never opened";
    const int connection = accept(listener, nullptr, nullptr);
    const unsigned char hardBlocked[8] = {0, 0, 0, 0, 2, 0, 0, 1};
    ASSERT_EQ(send(connection, hardBlocked, sizeof(hardBlocked), 0), 8);
    while (!watch.device().state().anyHardBlocked() && !deadline.passed()) {
      g_main_context_iteration(context, TRUE);
    }
    EXPECT_TRUE(watch.device().state().anyHardBlocked());
    // It goes away, and comes back with the block lifted.
    close(connection);
    close(listener);
    unlink(path.c_str());
    while (watch.device().present() && !deadline.passed()) {
      g_main_context_iteration(context, TRUE);
    }
    EXPECT_FALSE(watch.device().state().anyHardBlocked());
    const int again = radiolet::test::listenAt(staging, SOCK_SEQPACKET | SOCK_CLOEXEC, 4);
    ASSERT_GE(again, 0);
    ASSERT_EQ(rename(staging.c_str(), path.c_str()), 0);
    while (!watch.device().present() && !deadline.passed()) {
      g_main_context_iteration(context, TRUE);
    }
    EXPECT_TRUE(watch.device().present()) << "the device that came back was never opened again";
    const int second = accept(again, nullptr, nullptr);
    const unsigned char free[8] = {0, 0, 0, 0, 2, 0, 0, 0};
    ASSERT_EQ(send(second, free, sizeof(free), 0), 8);
    while (watch.device().state().devices().empty() && !deadline.passed()) {
      g_main_context_iteration(context, TRUE);
    }
    EXPECT_EQ(watch.device().state().devices().size(), 1u);
    EXPECT_GE(changes, 3);
    close(second);
    close(again);
  }
  g_source_destroy(deadlineTimer);
  g_source_unref(deadlineTimer);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  unsetenv("RADIOLET_RFKILL_DEVICE");
}

}  // namespace
}  // namespace radiolet::testbus
