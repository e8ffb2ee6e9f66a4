/* The baseline of the status benchmark: as plain a command as reads the radio, one GDBus
 * property read of the adapter's Powered on the system bus, printed as "on" or "off". */
#include <gio/gio.h>
#include <stdio.h>

int main(void) {
  GError *error = NULL;
  GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, NULL, &error);
  if (bus == NULL) {
    fprintf(stderr, "bare_status: %s\n", error->message);
    return 1;
  }
  GVariant *reply = g_dbus_connection_call_sync(
      bus, "org.bluez", "/org/bluez/hci0", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.bluez.Adapter1", "Powered"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, NULL, &error);
  if (reply == NULL) {
    fprintf(stderr, "bare_status: %s\n", error->message);
    return 1;
  }
  GVariant *value = NULL;
  g_variant_get(reply, "(v)", &value);
  puts(g_variant_get_boolean(value) ? "on" : "off");
  g_variant_unref(value);
  g_variant_unref(reply);
  g_object_unref(bus);
  return 0;
}
