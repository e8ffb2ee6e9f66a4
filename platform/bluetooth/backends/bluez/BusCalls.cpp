/*
 * Wraps asynchronous D-Bus calls so that they share one cancellable and one in-flight count.
 * call() raises the count and allocates a Pending, finished() lowers it, runs the reply and frees
 * the Pending, and cancelAll() iterates the context until the count is zero. The count is a plain
 * int, so these must run on the thread that iterates the context.
 */
#include "BusCalls.h"

namespace plat::bluetooth::bluez {

struct BusCalls::Pending {
  BusCalls* owner;
  Reply reply;
};

BusCalls::BusCalls(GDBusConnection* connection)
    : m_connection(G_DBUS_CONNECTION(g_object_ref(connection))), m_cancellable(g_cancellable_new()) {}

BusCalls::~BusCalls() {
  g_object_unref(m_cancellable);
  g_object_unref(m_connection);
}

void BusCalls::call(const char* destination, const char* path, const char* interface, const char* method,
                    GVariant* params, const GVariantType* replyType, int timeoutMs, Reply reply) {
  ++m_inFlight;
  // NO_AUTO_START: asking must never be what starts bluetoothd.
  g_dbus_connection_call(m_connection, destination, path, interface, method, params, replyType,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, timeoutMs, m_cancellable, &BusCalls::finished,
                         new Pending{this, std::move(reply)});
}

void BusCalls::finished(GObject* source, GAsyncResult* result, gpointer data) {
  Pending* pending = static_cast<Pending*>(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  // Lowered before the reply runs: a reply that sends a follow-up takes the count from 1 to 0 and
  // back to 1, so cancelAll() waits for that one too.
  --pending->owner->m_inFlight;
  pending->reply(reply, error);
  if (reply != nullptr) {
    g_variant_unref(reply);
  }
  if (error != nullptr) {
    g_error_free(error);
  }
  delete pending;
}

void BusCalls::cancelAll(GMainContext* context) {
  g_cancellable_cancel(m_cancellable);
  // Each cancelled call completes through the context; this blocks on those completions, no timer.
  while (m_inFlight > 0) {
    g_main_context_iteration(context, TRUE);
  }
}

}  // namespace plat::bluetooth::bluez
