#include "BusErrors.h"

#include <gio/gio.h>

#include <cstring>

#include "kernel/ErrorCause.h"
#include "platform/types.h"

namespace plat::bluetooth::bluez {

namespace {

// What BlueZ (and the bus on its behalf) answers, and what the caller of BthSetMode gets:
//   org.bluez.Error.Blocked                      ERROR_DEVICE_NOT_AVAILABLE  rfkill blocks the radio, soft or
//                                                hard (ModeChange makes it ERROR_ACCESS_DENIED for a hard
//                                                block that rfkill shows)
//   org.freedesktop.DBus.Error.AccessDenied,
//   org.bluez.Error.NotAuthorized, NotPermitted  ERROR_PRIVILEGE_NOT_HELD  bus or polkit policy refuses us
//   org.bluez.Error.Busy, InProgress             ERROR_BUSY
//   org.bluez.Error.NotReady                     ERROR_NOT_READY
//   org.freedesktop.DBus.Error.ServiceUnknown,
//   NameHasNoOwner, NoReply, Disconnected        ERROR_SERVICE_NOT_ACTIVE  bluetoothd is not (or no longer) there
//   org.freedesktop.DBus.Error.UnknownObject,
//   UnknownInterface, UnknownMethod,
//   org.bluez.Error.DoesNotExist                 ERROR_DEVICE_NOT_CONNECTED  the adapter went away
//   org.freedesktop.DBus.Error.Timeout, TimedOut ERROR_TIMEOUT
//   anything else (org.bluez.Error.Failed, ...)  ERROR_GEN_FAILURE
// Local failures: our own deadline ERROR_TIMEOUT, the connection closed ERROR_SERVICE_NOT_ACTIVE,
// the call cancelled because the stack is shutting down ERROR_OPERATION_ABORTED.
struct RemoteError {
  const char* name;
  DWORD code;
};

constexpr RemoteError kRemoteErrors[] = {
    {"org.bluez.Error.Blocked", ERROR_DEVICE_NOT_AVAILABLE},
    {"org.freedesktop.DBus.Error.AccessDenied", ERROR_PRIVILEGE_NOT_HELD},
    {"org.bluez.Error.NotAuthorized", ERROR_PRIVILEGE_NOT_HELD},
    {"org.bluez.Error.NotPermitted", ERROR_PRIVILEGE_NOT_HELD},
    {"org.bluez.Error.Busy", ERROR_BUSY},
    {"org.bluez.Error.InProgress", ERROR_BUSY},
    {"org.bluez.Error.NotReady", ERROR_NOT_READY},
    {"org.freedesktop.DBus.Error.ServiceUnknown", ERROR_SERVICE_NOT_ACTIVE},
    {"org.freedesktop.DBus.Error.NameHasNoOwner", ERROR_SERVICE_NOT_ACTIVE},
    {"org.freedesktop.DBus.Error.NoReply", ERROR_SERVICE_NOT_ACTIVE},
    {"org.freedesktop.DBus.Error.Disconnected", ERROR_SERVICE_NOT_ACTIVE},
    {"org.freedesktop.DBus.Error.UnknownObject", ERROR_DEVICE_NOT_CONNECTED},
    {"org.freedesktop.DBus.Error.UnknownInterface", ERROR_DEVICE_NOT_CONNECTED},
    {"org.freedesktop.DBus.Error.UnknownMethod", ERROR_DEVICE_NOT_CONNECTED},
    {"org.bluez.Error.DoesNotExist", ERROR_DEVICE_NOT_CONNECTED},
    {"org.freedesktop.DBus.Error.Timeout", ERROR_TIMEOUT},
    {"org.freedesktop.DBus.Error.TimedOut", ERROR_TIMEOUT},
};

}  // namespace

int platformErrorFor(const GError* error) {
  if (error == nullptr) {
    return static_cast<int>(ERROR_GEN_FAILURE);
  }
  // The local failures in the terms of Linux's own calls; a remote one by the D-Bus name it came with.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
    kernel::noteErrorCause(ERROR_TIMEOUT, "ETIMEDOUT");
    return static_cast<int>(ERROR_TIMEOUT);
  }
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    kernel::noteErrorCause(ERROR_OPERATION_ABORTED, "ECANCELED");
    return static_cast<int>(ERROR_OPERATION_ABORTED);
  }
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED)) {
    kernel::noteErrorCause(ERROR_SERVICE_NOT_ACTIVE, "org.freedesktop.DBus.Error.Disconnected");
    return static_cast<int>(ERROR_SERVICE_NOT_ACTIVE);
  }
  gchar* name = g_dbus_error_get_remote_error(error);
  DWORD code = ERROR_GEN_FAILURE;
  if (name != nullptr) {
    for (const RemoteError& known : kRemoteErrors) {
      if (std::strcmp(known.name, name) == 0) {
        code = known.code;
        break;
      }
    }
    kernel::noteErrorCause(code, name);
    g_free(name);
  }
  return static_cast<int>(code);
}

}  // namespace plat::bluetooth::bluez
