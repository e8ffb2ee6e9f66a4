/*
 * Opens a message bus connection asynchronously and reports it through one callback. The
 * constructor starts the connect, finished() ends it, and cancel() iterates the context until
 * finished() has run. The pending operation holds a bare pointer to this object, which therefore
 * has to outlive it.
 */
#include "BusConnect.h"

namespace plat::bluetooth::bluez {

BusConnect::BusConnect(const std::string& address, Done done)
    : m_cancellable(g_cancellable_new()), m_done(std::move(done)) {
  g_dbus_connection_new_for_address(address.c_str(),
                                    static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                    nullptr, m_cancellable, &BusConnect::finished, this);
}

BusConnect::~BusConnect() { g_object_unref(m_cancellable); }

void BusConnect::finished(GObject*, GAsyncResult* result, gpointer data) {
  BusConnect* self = static_cast<BusConnect*>(data);
  GError* error = nullptr;
  GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &error);
  // Cleared first, so a cancel() made from inside m_done returns at once.
  self->m_running = false;
  if (self->m_cancelled) {
    // The connect can succeed just before the cancel takes hold; m_done is skipped then, so the
    // reference is dropped here.
    if (connection != nullptr) {
      g_object_unref(connection);
    }
  } else if (connection != nullptr) {
    self->m_done(connection, {});
  } else {
    self->m_done(nullptr, error->message);
  }
  if (error != nullptr) {
    g_error_free(error);
  }
}

void BusConnect::cancel(GMainContext* context) {
  if (!m_running) {
    return;
  }
  m_cancelled = true;
  g_cancellable_cancel(m_cancellable);
  // The cancelled connect ends through the context (its blocking read is woken by the cancel): this
  // blocks on that, no timer.
  while (m_running) {
    g_main_context_iteration(context, TRUE);
  }
}

}  // namespace plat::bluetooth::bluez
