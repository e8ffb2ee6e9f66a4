// Badly formed or foreign signals on the bus: each is ignored and the last good state stays.
#include <functional>

#include "BluezTestFixture.h"
#include "NamedCase.h"

namespace radiolet::testbus {
namespace {

constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kObjectManager = "org.freedesktop.DBus.ObjectManager";

// One bad signal: the inherited name labels the test, and send emits the signal through a mock
// that already has hci0 powered and a backend following it.
struct BadSignal : radiolet::test::NamedCase {
  std::function<void(MockBluez&)> send;
};

class BluezMalformedTest : public BluezFixture, public ::testing::WithParamInterface<BadSignal> {};

// Starts from hci0 powered but not discoverable, which is mode 1, so the later Discoverable change
// to mode 2 can serve as the marker that the bad signal is behind.
TEST_P(BluezMalformedTest, LeavesTheLastGoodState) {
  bluez.start();
  addAdapters({{"hci0", true, false}});
  startBackend();

  GetParam().send(bluez);

  // Signals from BlueZ are taken in order: once this later, valid change shows, the bad one has been
  // handled, and hci0 must still be the one powered adapter.
  bluez.setFromOutside("hci0", "Discoverable", "true");
  // waitFor checks again only after a new report, so a change of mode has to be reported even when
  // the power stays on.
  ASSERT_TRUE(recorder.waitFor([&] { return modeIs(2); })) << "hci0 lost its power to a bad signal";
  // Repeated reports collapse into one edge, while a bad power-off that was believed and then
  // undone would leave true, false, true.
  EXPECT_EQ(recorder.edges(), std::vector<bool>{true});

  // No adapter was made up either: with hci0 gone there is none.
  bluez.removeAdapter("hci0");
  // A made-up adapter that counted as powered would keep the radio up, and the false edge would
  // never come.
  ASSERT_TRUE(recorder.waitForEdges({true, false}));
  EXPECT_TRUE(modeFailsWith(ERROR_DEVICE_NOT_CONNECTED));
}

// It has static storage, so the captureless lambdas below can use it.
const std::string kHci0 = MockBluez::adapterPath("hci0");

INSTANTIATE_TEST_SUITE_P(
    Signals, BluezMalformedTest,
    ::testing::Values(BadSignal{"PoweredAsString",
                                [](MockBluez& b) {
                                  // The signature is the right one; only the value inside the
                                  // variant is a string where a boolean belongs.
                                  b.emitFrom(kHci0, kProperties, "PropertiesChanged", "sa{sv}as",
                                             "[<'org.bluez.Adapter1'>, <{'Powered': <'off'>}>, <@as []>]");
                                }},
                      BadSignal{"PropertiesChangedOfWrongShape",
                                [](MockBluez& b) {
                                  b.emitFrom(kHci0, kProperties, "PropertiesChanged", "sb",
                                             "[<'org.bluez.Adapter1'>, <false>]");
                                }},
                      BadSignal{"PropertiesChangedAtUnknownPath",
                                [](MockBluez& b) {
                                  // hci7 was never added. Were it taken as a powered adapter,
                                  // removing hci0 at the end of the test would not bring the radio
                                  // down.
                                  b.emitAt("/org/bluez/hci7", kHci0, kProperties, "PropertiesChanged", "sa{sv}as",
                                           "[<'org.bluez.Adapter1'>, <{'Powered': <true>}>, <@as []>]");
                                }},
                      BadSignal{"PoweredOfAnotherInterfaceAdded",
                                [](MockBluez& b) {
                                  // Powered counts only as a property of org.bluez.Adapter1; here
                                  // it belongs to a battery interface on a device path below hci0.
                                  b.emitFrom("/", kObjectManager, "InterfacesAdded", "oa{sa{sv}}",
                                             "[<objectpath '/org/bluez/hci0/dev_00_11_22_33_44_55'>, "
                                             "<{'org.bluez.Battery1': {'Powered': <true>}}>]");
                                }},
                      BadSignal{"AdapterReAddedWithPoweredAsNumber",
                                [](MockBluez& b) {
                                  // Path and interface are right, but Powered is the integer 0.
                                  // Reading it as false would add a down edge.
                                  b.emitFrom(
                                      "/", kObjectManager, "InterfacesAdded", "oa{sa{sv}}",
                                      "[<objectpath '/org/bluez/hci0'>, <{'org.bluez.Adapter1': {'Powered': <0>}}>]");
                                }},
                      BadSignal{"InterfacesAddedOfWrongShape",
                                [](MockBluez& b) {
                                  // The second argument is a bare string instead of a dictionary
                                  // of interfaces, so naming Adapter1 must not make an hci1.
                                  b.emitFrom("/", kObjectManager, "InterfacesAdded", "os",
                                             "[<objectpath '/org/bluez/hci1'>, <'org.bluez.Adapter1'>]");
                                }},
                      BadSignal{"OtherInterfaceRemovedFromAdapter",
                                [](MockBluez& b) {
                                  // Well formed, but the list lacks Adapter1, so hci0 stays: the
                                  // interface names decide, not the path alone.
                                  b.emitFrom("/", kObjectManager, "InterfacesRemoved", "oas",
                                             "[<objectpath '/org/bluez/hci0'>, <['org.bluez.Media1']>]");
                                }},
                      BadSignal{"InterfacesRemovedOfWrongShape",
                                [](MockBluez& b) {
                                  // This does name hci0's Adapter1, but as a single string instead
                                  // of an array of strings.
                                  b.emitFrom("/", kObjectManager, "InterfacesRemoved", "os",
                                             "[<objectpath '/org/bluez/hci0'>, <'org.bluez.Adapter1'>]");
                                }},
                      BadSignal{"PowerOffFromAnImpostor",
                                [](MockBluez& b) {
                                  // The content is a valid power-off for hci0; only the sender is
                                  // wrong, so the type checks alone would let it through.
                                  b.emitAsImpostor(kHci0, "org.freedesktop.DBus.Properties.PropertiesChanged",
                                                   {"'org.bluez.Adapter1'", "{'Powered': <false>}", "@as []"});
                                }},
                      BadSignal{"ServiceGoneFromAnImpostor",
                                [](MockBluez& b) {
                                  // The empty last argument means org.bluez has no owner any more.
                                  // Only the bus itself may say so; believed from anyone else, it
                                  // would take the radio down.
                                  b.emitAsImpostor("/org/freedesktop/DBus", "org.freedesktop.DBus.NameOwnerChanged",
                                                   {"'org.bluez'", "':1.1'", "''"});
                                }}),
    radiolet::test::caseName);

using BluezMalformedAnswerTest = BluezFixture;

// Here the reply to the backend's first read is malformed, not a signal, so there is no earlier
// good state to keep.
TEST_F(BluezMalformedAnswerTest, ObjectListOfTheWrongTypeIsNoStateAndTheNextServiceIsRead) {
  bluez.start();
  addAdapters({{"hci0", true, false}});
  bluez.answerObjectListWithAString();

  // The answer cannot be trusted, so the service never counts as read: no radio, and no made-up state.
  backend = plat::bluetooth::bluez::create(plat::backends::Asked::ByName);
  ASSERT_TRUE(backend);
  backend->start(recorder.listener());
  // Read without waiting: the first report must already be in when start() returns.
  EXPECT_EQ(recorder.edges(), std::vector<bool>{false});
  // A service whose objects could not be read gives ERROR_NOT_READY, unlike the
  // ERROR_DEVICE_NOT_CONNECTED of a service that was read and has no adapter. Setting the mode
  // fails the same way.
  EXPECT_TRUE(modeFailsWith(ERROR_NOT_READY));
  EXPECT_EQ(backend->setMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_NOT_READY));

  // A service that answers properly is followed as usual.
  bluez.stop();
  // The backend is kept across the restart, so it has to drop the failed read and read the new
  // service afresh.
  bluez.start();
  bluez.addAdapter("hci0");
  ASSERT_TRUE(recorder.waitForEdges({false, true}));
  // An adapter added without flags comes up powered and not discoverable, hence mode 1.
  EXPECT_TRUE(modeIs(1));
}

}  // namespace
}  // namespace radiolet::testbus
