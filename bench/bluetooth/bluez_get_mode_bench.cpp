// BthGetMode on the bluez backend against a bare synchronous GDBus read of Powered from the same mock
// BlueZ, in the same run. BthGetMode answers from the backend's live view, so the ratio should be tiny.
#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "MockBluez.h"
#include "PrivateBus.h"
#include "Statistics.h"
#include "platform/bluetooth.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBusReads = 2000;
constexpr int kBatches = 2000;
constexpr int kCallsPerBatch = 1000;

bool readPowered(GDBusConnection* connection) {
  GVariant* reply =
      g_dbus_connection_call_sync(connection, "org.bluez", "/org/bluez/hci0", "org.freedesktop.DBus.Properties", "Get",
                                  g_variant_new("(ss)", "org.bluez.Adapter1", "Powered"), G_VARIANT_TYPE("(v)"),
                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, nullptr);
  if (reply == nullptr) {
    std::fprintf(stderr, "bluez_get_mode: Properties.Get failed\n");
    std::exit(1);
  }
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  const bool powered = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
  g_variant_unref(value);
  g_variant_unref(reply);
  return powered;
}

}  // namespace

int main() {
  radiolet::testbus::PrivateBus bus;
  radiolet::testbus::MockBluez bluez(bus);
  bluez.start();
  bluez.addAdapter("hci0");
  // The stack picks its backend on first use, from the environment the bus fixture has set.
  setenv("RADIOLET_RADIO", "bluez", 1);

  DWORD mode = 99;
  if (BthGetMode(&mode) != 0 || mode != BTH_CONNECTABLE) {
    std::fprintf(stderr, "bluez_get_mode: the stack is not on the mock BlueZ (mode %u)\n", mode);
    return 1;
  }

  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      bus.address().c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (connection == nullptr || !readPowered(connection)) {
    std::fprintf(stderr, "bluez_get_mode: cannot read Powered from the mock\n");
    return 1;
  }

  std::vector<double> busNs;
  busNs.reserve(kBusReads);
  for (int i = 0; i < kBusReads; ++i) {
    const auto start = Clock::now();
    readPowered(connection);
    busNs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
  }

  // One call is far below the clock's resolution: time batches and divide.
  std::vector<double> stackNs;
  stackNs.reserve(kBatches);
  DWORD sink = 0;
  for (int b = 0; b < kBatches; ++b) {
    const auto start = Clock::now();
    for (int i = 0; i < kCallsPerBatch; ++i) {
      BthGetMode(&mode);
      sink += mode;
    }
    stackNs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kCallsPerBatch);
  }

  const double ours = radiolet::bench::median(stackNs);
  const double baseline = radiolet::bench::median(busNs);
  std::printf("BthGetMode (bluez backend, live view):   median %10.1f ns per call (%d batches of %d, check %u)\n", ours,
              kBatches, kCallsPerBatch, sink / (kBatches * kCallsPerBatch));
  std::printf("GDBus Properties.Get Powered, same mock: median %10.1f ns per call (%d calls)\n", baseline, kBusReads);
  std::printf("ratio BthGetMode / bus read: %.6f (%.0fx faster)\n", ours / baseline, baseline / ours);

  g_dbus_connection_close_sync(connection, nullptr, nullptr);
  g_object_unref(connection);
  return 0;
}
