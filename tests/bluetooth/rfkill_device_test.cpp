// The rfkill reader against a stand-in for the kernel's device: a Unix seqpacket socket, which like the
// device gives one record per read and becomes readable when one comes. Each case sends records as the
// kernel would (or would not) and checks what the reader then knows of the Bluetooth devices.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Deadline.h"
#include "NamedCase.h"
#include "TempDir.h"
#include "UnixListener.h"
#include "bluetooth/rfkill/RfkillDevice.h"
#include "bluetooth/rfkill/RfkillWrite.h"

namespace {

using plat::bluetooth::rfkill::Device;
namespace rk = plat::bluetooth::rfkill;

using Bytes = std::vector<unsigned char>;

// An 8-byte record followed by `extra` bytes of what a newer kernel appends.
Bytes record(std::uint32_t idx, std::uint8_t type, std::uint8_t op, std::uint8_t soft, std::uint8_t hard,
             std::size_t extra = 0) {
  Bytes bytes(8 + extra, 0xA5);
  std::memcpy(bytes.data(), &idx, sizeof(idx));
  bytes[4] = type;
  bytes[5] = op;
  bytes[6] = soft;
  bytes[7] = hard;
  return bytes;
}

// The kernel's side: a listening socket at a path in a folder of the test's own, and the one
// connection the reader makes to it.
class FakeKernel {
 public:
  FakeKernel()
      : m_path(m_dir / "rfkill"), m_listener(radiolet::test::listenAt(m_path, SOCK_SEQPACKET | SOCK_CLOEXEC, 4)) {}
  ~FakeKernel() {
    closeConnection();
    if (m_listener >= 0) {
      close(m_listener);
    }
  }

  const std::string& path() const { return m_path; }
  // The reader's connection; it is in the backlog once the reader's connect has returned.
  void accept() { m_connection = ::accept(m_listener, nullptr, nullptr); }
  void send(const Bytes& bytes) {
    ASSERT_EQ(::send(m_connection, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
  }
  // What the reader wrote, one packet; empty when it wrote nothing.
  Bytes received() {
    unsigned char buffer[64];
    const ssize_t got = recv(m_connection, buffer, sizeof(buffer), MSG_DONTWAIT);
    return got > 0 ? Bytes(buffer, buffer + got) : Bytes{};
  }
  void refuseWrites() { shutdown(m_connection, SHUT_RD); }
  void closeConnection() {
    if (m_connection >= 0) {
      close(m_connection);
      m_connection = -1;
    }
  }
  // The device is no more: nothing listens, and nothing is at the path.
  void vanish() {
    closeConnection();
    close(m_listener);
    m_listener = -1;
    unlink(m_path.c_str());
  }

 private:
  radiolet::test::TempDir m_dir;
  std::string m_path;
  int m_listener;
  int m_connection = -1;
};

struct Expect {
  std::map<std::uint32_t, std::pair<bool, bool>> devices;  // idx: (soft, hard)
  bool anySoft;
  bool anyHard;
};

struct RecordCase : radiolet::test::NamedCase {
  std::vector<Bytes> atOpen;  // waiting when the reader opens
  std::vector<Bytes> later;   // sent after the open, read by one readWaiting
  Device::Read read;          // what that readWaiting says
  Expect expect;
};

class RfkillRecordsTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RfkillRecordsTest, KeepsTheBlocksOfEveryBluetoothDevice) {
  const RecordCase& c = GetParam();
  FakeKernel kernel;
  // The kernel has one record per device waiting at open; here they come once the connection is taken,
  // and the first read takes them in.
  std::unique_ptr<Device> device;
  device = std::make_unique<Device>(kernel.path());
  ASSERT_TRUE(device->present());
  kernel.accept();
  for (const Bytes& bytes : c.atOpen) {
    kernel.send(bytes);
  }
  device->readWaiting();
  for (const Bytes& bytes : c.later) {
    kernel.send(bytes);
  }
  EXPECT_EQ(device->readWaiting(), c.read);

  std::map<std::uint32_t, std::pair<bool, bool>> seen;
  for (const auto& [idx, blocks] : device->state().devices()) {
    seen[idx] = {blocks.soft, blocks.hard};
  }
  EXPECT_EQ(seen, c.expect.devices);
  EXPECT_EQ(device->state().anySoftBlocked(), c.expect.anySoft);
  EXPECT_EQ(device->state().anyHardBlocked(), c.expect.anyHard);
}

INSTANTIATE_TEST_SUITE_P(
    Records, RfkillRecordsTest,
    ::testing::Values(
        RecordCase{{"AddedSoftBlocked"},
                   {},
                   {record(0, rk::kTypeBluetooth, rk::kOpAdd, 1, 0)},
                   Device::Read::Changed,
                   {{{0, {true, false}}}, true, false}},
        RecordCase{{"AddedThenChangedFree"},
                   {record(3, rk::kTypeBluetooth, rk::kOpAdd, 1, 0)},
                   {record(3, rk::kTypeBluetooth, rk::kOpChange, 0, 0)},
                   Device::Read::Changed,
                   {{{3, {false, false}}}, false, false}},
        RecordCase{{"HardAndSoftOnTwoDevices"},
                   {record(1, rk::kTypeBluetooth, rk::kOpAdd, 0, 1), record(2, rk::kTypeBluetooth, rk::kOpAdd, 1, 0)},
                   {},
                   Device::Read::Unchanged,
                   {{{1, {false, true}}, {2, {true, false}}}, true, true}},
        RecordCase{{"RemovedDeviceIsForgotten"},
                   {record(1, rk::kTypeBluetooth, rk::kOpAdd, 0, 1)},
                   {record(1, rk::kTypeBluetooth, rk::kOpDel, 0, 1)},
                   Device::Read::Changed,
                   {{}, false, false}},
        RecordCase{
            {"LongRecordsOfNewerKernels"},
            {},
            {record(4, rk::kTypeBluetooth, rk::kOpAdd, 0, 1, 1), record(5, rk::kTypeBluetooth, rk::kOpAdd, 1, 0, 56)},
            Device::Read::Changed,
            {{{4, {false, true}}, {5, {true, false}}}, true, true}},
        RecordCase{{"RecordCutShortIsDropped"},
                   {record(1, rk::kTypeBluetooth, rk::kOpAdd, 0, 0)},
                   {Bytes{1, 0, 0, 0, rk::kTypeBluetooth, rk::kOpChange, 1}},
                   Device::Read::Unchanged,
                   {{{1, {false, false}}}, false, false}},
        RecordCase{{"OtherTypesAreNotBluetooth"},
                   {},
                   {record(7, rk::kTypeWlan, rk::kOpAdd, 1, 1), record(8, 9, rk::kOpAdd, 1, 1),
                    record(9, rk::kTypeAll, rk::kOpAdd, 1, 1)},
                   Device::Read::Unchanged,
                   {{}, false, false}},
        RecordCase{{"UnknownOperationsChangeNothing"},
                   {record(1, rk::kTypeBluetooth, rk::kOpAdd, 1, 0)},
                   {record(1, rk::kTypeBluetooth, rk::kOpChangeAll, 0, 0), record(1, rk::kTypeBluetooth, 0x7F, 0, 0)},
                   Device::Read::Unchanged,
                   {{{1, {true, false}}}, true, false}},
        RecordCase{{"RepeatedStateIsNoChange"},
                   {record(1, rk::kTypeBluetooth, rk::kOpAdd, 1, 0)},
                   {record(1, rk::kTypeBluetooth, rk::kOpChange, 1, 0)},
                   Device::Read::Unchanged,
                   {{{1, {true, false}}}, true, false}}),
    radiolet::test::caseName);

TEST(RfkillDeviceTest, VanishingDeviceIsNoRfkillAndForgetsEveryBlock) {
  FakeKernel kernel;
  Device device(kernel.path());
  kernel.accept();
  kernel.send(record(0, rk::kTypeBluetooth, rk::kOpAdd, 0, 1));
  ASSERT_EQ(device.readWaiting(), Device::Read::Changed);
  ASSERT_TRUE(device.state().anyHardBlocked());

  kernel.vanish();
  EXPECT_EQ(device.readWaiting(), Device::Read::Gone);
  EXPECT_FALSE(device.present());
  EXPECT_FALSE(device.state().anyHardBlocked()) << "a block nobody can see any more is no block";
  EXPECT_EQ(rk::writeBluetoothSoftBlock(kernel.path(), false), rk::Write::Failed);
}

TEST(RfkillDeviceTest, MissingDeviceIsNoRfkill) {
  radiolet::test::TempDir dir;
  Device device(dir / "no-such-device");
  EXPECT_FALSE(device.present());
  EXPECT_FALSE(device.unreadable());
  EXPECT_TRUE(device.state().devices().empty());
}

struct WriteCase : radiolet::test::NamedCase {
  bool soft;
  bool refused;  // the device refuses this opener's writes
  rk::Write outcome;
  Bytes taken;  // what the device took in
};
class RfkillWriteTest : public ::testing::TestWithParam<WriteCase> {};

// A block set or lifted is one change-all record for Bluetooth, on a connection of its own, written once
// the device has given the new opener what it has.
TEST_P(RfkillWriteTest, IsOneChangeAllRecordForBluetooth) {
  const WriteCase& c = GetParam();
  FakeKernel kernel;
  auto writing = std::async(std::launch::async, [&] { return rk::writeBluetoothSoftBlock(kernel.path(), c.soft); });
  kernel.accept();
  if (c.refused) {
    kernel.refuseWrites();
  }
  kernel.send(record(0, rk::kTypeBluetooth, rk::kOpAdd, 0, 0));
  EXPECT_EQ(writing.get(), c.outcome);
  EXPECT_EQ(kernel.received(), c.taken);
  EXPECT_EQ(kernel.received(), Bytes{}) << "exactly one record";
}

INSTANTIATE_TEST_SUITE_P(
    Writes, RfkillWriteTest,
    ::testing::Values(
        WriteCase{
            {"Unblock"}, false, false, rk::Write::Written, {0, 0, 0, 0, rk::kTypeBluetooth, rk::kOpChangeAll, 0, 0}},
        WriteCase{{"Block"}, true, false, rk::Write::Written, {0, 0, 0, 0, rk::kTypeBluetooth, rk::kOpChangeAll, 1, 0}},
        WriteCase{{"RefusedIsNotAllowed"}, false, true, rk::Write::NotAllowed, {}}),
    radiolet::test::caseName);

// A device that never runs dry (a flood of changes, or a stand-in that keeps sending) holds its reader a
// bounded time: one read takes at most a batch, and the rest waits for the next wake.
TEST(RfkillDeviceTest, AFloodIsReadABatchAtATime) {
  FakeKernel kernel;
  Device device(kernel.path());
  kernel.accept();
  constexpr std::uint32_t kSent = 3 * Device::kRecordsPerWake;
  for (std::uint32_t idx = 0; idx < kSent; ++idx) {
    kernel.send(record(idx, rk::kTypeBluetooth, rk::kOpAdd, 0, 0));
  }
  ASSERT_EQ(device.readWaiting(), Device::Read::Changed);
  EXPECT_EQ(device.state().devices().size(), std::size_t(Device::kRecordsPerWake));
  std::size_t reads = 1;
  while (device.readWaiting() == Device::Read::Changed && reads < kSent) {
    ++reads;
  }
  EXPECT_EQ(device.state().devices().size(), std::size_t(kSent)) << "a batch was lost";
  EXPECT_EQ(reads, 3u);
}

struct NotRfkillCase : radiolet::test::NamedCase {
  const char* path;
};
class RfkillNotADeviceTest : public ::testing::TestWithParam<NotRfkillCase> {};

// A device that is not the kernel's rfkill device is never opened: /dev/zero and /dev/urandom would be
// read for ever, and /dev/full would take every write. It is no rfkill, and nothing is written to it.
TEST_P(RfkillNotADeviceTest, IsNoRfkillAndIsNeitherReadNorWritten) {
  auto opening = std::async(std::launch::async, [path = GetParam().path] {
    auto device = std::make_unique<Device>(path);
    device->readWaiting();
    return device;
  });
  if (opening.wait_for(radiolet::test::kDeadline) != std::future_status::ready) {
    std::fprintf(stderr, "FAILED: opening %s never returned\n", GetParam().path);
    std::_Exit(1);
  }
  std::unique_ptr<Device> device = opening.get();
  EXPECT_FALSE(device->present());
  EXPECT_TRUE(device->notRfkill());
  EXPECT_FALSE(device->unreadable());
  EXPECT_TRUE(device->state().devices().empty());
  EXPECT_EQ(rk::writeBluetoothSoftBlock(GetParam().path, false), rk::Write::Failed);
  EXPECT_FALSE(device->reopen());
}

INSTANTIATE_TEST_SUITE_P(Devices, RfkillNotADeviceTest,
                         ::testing::Values(NotRfkillCase{{"Zero"}, "/dev/zero"},
                                           NotRfkillCase{{"Urandom"}, "/dev/urandom"},
                                           NotRfkillCase{{"Full"}, "/dev/full"}),
                         radiolet::test::caseName);

}  // namespace
