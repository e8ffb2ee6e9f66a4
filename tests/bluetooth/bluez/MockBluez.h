#pragma once
// python3-dbusmock's bluez5 template as BlueZ on a PrivateBus, and the ways a test drives it: adapters
// come and go, properties change from outside, the service stops, answers an error, stops answering, or
// sends badly formed signals. Every wait blocks on the bus (or on a child's exit) and has a deadline.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "PrivateBus.h"

typedef struct _GDBusConnection GDBusConnection;

namespace radiolet::testbus {

class MockBluez {
 public:
  // Connects to the bus; the service is not started yet.
  explicit MockBluez(PrivateBus& bus);
  ~MockBluez();
  MockBluez(const MockBluez&) = delete;
  MockBluez& operator=(const MockBluez&) = delete;

  // How the mock that behaves like bluetoothd 5.66 (bluez5_rfkill.py) is set up.
  struct Bluetoothd {
    bool rfkill = true;       // serve a fake rfkill device at rfkillPath()
    bool autoEnable = true;   // BlueZ powers an adapter by itself once it is unblocked
    bool powerState = false;  // adapters have PowerState (bluetoothd -E; 5.66 to 5.72 have none by default)
    int delayMs = 50;         // how long a power transition takes
    int recordSize = 8;       // bytes per rfkill record (9: a 5.11-era kernel)
  };

  // Starts the mock and returns once org.bluez is owned by it.
  void start();
  // The same with bluez5_rfkill.py: Set answered as bluetoothd answers it, PowerState, rfkill.
  void startLikeBluetoothd(const Bluetoothd& setup);
  // Where the fake rfkill device is served; RADIOLET_RFKILL_DEVICE names it for the whole test.
  std::string rfkillPath() const { return m_bus.dir() + "/rfkill"; }

  // The fake rfkill device (startLikeBluetoothd with rfkill): a device of the type for the adapter named
  // like "hci0", blocked or not from elsewhere (a key, another program), removed; the device refusing
  // this user's writes, or going away.
  void rfkillAdd(unsigned idx, unsigned type, const std::string& adapter);
  void rfkillSetBlocks(unsigned idx, bool soft, bool hard);
  void rfkillRefuseWrites();
  // Openers from now on may write again (the seat's ACL given back).
  void rfkillAllowWrites();
  void rfkillVanish();
  // bluetoothd starting again: AutoEnable powers every adapter rfkill does not block.
  void restartBluetoothd();
  // How many lines of the mock's log hold this text (rfkill writes are logged as
  // "rfkill write idx I type T op O soft S").
  std::size_t rfkillLines(const std::string& text) { return logLinesWith(text); }
  // How many Sets of Powered on the adapter the mock answered Busy.
  std::size_t busyAnswers(const std::string& name);
  // How many writes the fake rfkill device has taken in.
  std::size_t rfkillWritesTaken();
  // The adapter's PowerState as the mock has it now.
  std::string powerState(const std::string& name);
  // Kills the mock and returns once org.bluez has no owner any more.
  void stop();
  // SIGSTOP / SIGCONT: a BlueZ that has stopped answering, and again one that answers.
  void freeze();
  void thaw();

  // org.bluez.Mock.AddAdapter (powered, not discoverable) and RemoveAdapter; name like "hci0".
  void addAdapter(const std::string& name);
  void removeAdapter(const std::string& name);

  // Properties.Get of an Adapter1 boolean, read here in the test; throws when it is no boolean.
  bool adapterFlag(const std::string& name, const std::string& property);
  // Properties.Set of an Adapter1 property from another process (`gdbus call`), value in GVariant text.
  void setFromOutside(const std::string& name, const std::string& property, const std::string& value);

  // Properties.Set of an Adapter1 boolean sent without waiting for its answer; returns once the bus has
  // queued it for the mock, so a frozen mock takes it after whatever it was sent before.
  void queueSet(const std::string& name, const std::string& property, bool value);

  // How many Properties.Set of this Adapter1 property the mock has logged so far (each one it took in).
  std::size_t setsTaken(const std::string& name, const std::string& property);

  // From now on the adapter's Properties.Set answers this D-Bus error (the mock's own AddMethod).
  void failSetsWith(const std::string& name, const std::string& errorName);
  // From now on GetManagedObjects on "/" answers a plain string instead of the object list.
  void answerObjectListWithAString();

  // org.freedesktop.DBus.Mock.EmitSignal on the object at path, arguments as GVariant text of "av".
  void emitFrom(const std::string& path, const std::string& interface, const std::string& member,
                const std::string& signature, const std::string& argsText);
  // The same signal, but at another object path (EmitSignalDetailed) so no such object exists.
  void emitAt(const std::string& objectPath, const std::string& fromPath, const std::string& interface,
              const std::string& member, const std::string& signature, const std::string& argsText);
  // A signal sent by some other client on the bus, not by org.bluez (`gdbus emit`).
  void emitAsImpostor(const std::string& path, const std::string& signal, const std::vector<std::string>& args);

  // The object path of the adapter named like "hci0".
  static std::string adapterPath(const std::string& name) { return "/org/bluez/" + name; }

 private:
  void call(const std::string& path, const std::string& interface, const std::string& method,
            const std::string& argsText);
  void startWith(const std::vector<std::string>& argv);
  std::size_t logLinesWith(const std::string& text);
  bool waitForOwner(bool present, std::chrono::milliseconds deadline);

  PrivateBus& m_bus;
  GDBusConnection* m_connection = nullptr;
  std::unique_ptr<radiolet::test::ChildProcess> m_mock;
};

}  // namespace radiolet::testbus
