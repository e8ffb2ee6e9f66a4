// The bluez backend under the process's stack, read the way the program reads it: BthGetMode,
// BthSetMode, and stack events in registered message queues.
#include "BluezTestFixture.h"
#include "EventQueue.h"
#include "bluetooth/testing/Testing.h"

namespace radiolet::testbus {
namespace {

using radiolet::test::EventQueue;

class BluezStackTest : public BluezFixture {
 protected:
  void useBluez() {
    auto made = plat::bluetooth::bluez::create(plat::backends::Asked::Automatically);
    ASSERT_TRUE(made);
    plat::bluetooth::testing::useBackend(std::move(made));
  }
  void TearDown() override { plat::bluetooth::testing::useBackend(nullptr); }

  static DWORD stackMode() {
    DWORD mode = 99;
    EXPECT_EQ(BthGetMode(&mode), static_cast<int>(ERROR_SUCCESS));
    return mode;
  }
};

TEST_F(BluezStackTest, EveryUpAndDownIsOneEventInEveryQueue) {
  bluez.start();
  addAdapters({{"hci0", true, false}});
  ASSERT_NO_FATAL_FAILURE(useBluez());
  EventQueue first;
  EventQueue second;
  EXPECT_EQ(stackMode(), BTH_CONNECTABLE);

  bluez.setFromOutside("hci0", "Powered", "false");
  EXPECT_EQ(first.next(10000), BTE_STACK_DOWN);
  bluez.setFromOutside("hci0", "Powered", "true");
  EXPECT_EQ(first.next(10000), BTE_STACK_UP);

  // The program's Disable and Enable.
  EXPECT_EQ(BthSetMode(BTH_POWER_OFF), static_cast<int>(ERROR_SUCCESS));
  EXPECT_EQ(stackMode(), BTH_POWER_OFF);
  EXPECT_EQ(first.next(10000), BTE_STACK_DOWN);
  EXPECT_EQ(BthSetMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_SUCCESS));
  EXPECT_EQ(stackMode(), BTH_DISCOVERABLE);
  EXPECT_EQ(first.next(10000), BTE_STACK_UP);

  // 2 -> 1 is no event: the next one is the service going away.
  EXPECT_EQ(BthSetMode(BTH_CONNECTABLE), static_cast<int>(ERROR_SUCCESS));
  bluez.stop();
  EXPECT_EQ(first.next(10000), BTE_STACK_DOWN);
  DWORD mode = 99;
  EXPECT_EQ(BthGetMode(&mode), static_cast<int>(ERROR_SERVICE_NOT_ACTIVE));
  EXPECT_EQ(BthSetMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_SERVICE_NOT_ACTIVE));

  EXPECT_TRUE(first.drain().empty());
  EXPECT_EQ(second.drain(),
            (std::vector<DWORD>{BTE_STACK_DOWN, BTE_STACK_UP, BTE_STACK_DOWN, BTE_STACK_UP, BTE_STACK_DOWN}));
}

}  // namespace
}  // namespace radiolet::testbus
