#pragma once
// Method calls to BlueZ from the loop thread: never auto-starting, cancellable as a whole, and counted so
// that shutting down can wait for the last reply instead of leaving a callback behind.
#include <gio/gio.h>

#include <functional>

namespace plat::bluetooth::bluez {

class BusCalls {
 public:
  // Called on the loop thread with the reply (owned by the caller of the callback, may be null) or an error.
  using Reply = std::function<void(GVariant* reply, const GError* error)>;

  explicit BusCalls(GDBusConnection* connection);
  ~BusCalls();
  BusCalls(const BusCalls&) = delete;
  BusCalls& operator=(const BusCalls&) = delete;

  // Sends one call (params floating or owned, consumed) and hands its outcome to reply.
  void call(const char* destination, const char* path, const char* interface, const char* method, GVariant* params,
            const GVariantType* replyType, int timeoutMs, Reply reply);

  // Cancels every call in flight and runs the loop's context until each has handed in its outcome.
  void cancelAll(GMainContext* context);

 private:
  struct Pending;
  static void finished(GObject* source, GAsyncResult* result, gpointer data);

  GDBusConnection* m_connection;
  GCancellable* m_cancellable;
  int m_inFlight = 0;
};

}  // namespace plat::bluetooth::bluez
