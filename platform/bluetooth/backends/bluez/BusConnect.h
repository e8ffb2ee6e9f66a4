#pragma once
// The connection to the system bus, made without blocking the loop thread: a bus that accepts the
// connection and then never answers holds nobody, and the connect can be called off at any time.
#include <gio/gio.h>

#include <functional>
#include <string>

namespace plat::bluetooth::bluez {

class BusConnect {
 public:
  // Called once on the loop thread: the connection (a reference the callee owns) or null with the bus
  // library's words for why.
  using Done = std::function<void(GDBusConnection* connection, const std::string& why)>;

  // Starts connecting to the bus at address (authenticated, as a client of a message bus); done runs
  // from the calling thread's default context.
  BusConnect(const std::string& address, Done done);
  // A connect still under way must have been called off first (cancel).
  ~BusConnect();
  BusConnect(const BusConnect&) = delete;
  BusConnect& operator=(const BusConnect&) = delete;

  // Whether the connect is still under way.
  bool running() const { return m_running; }
  // Calls off a connect still under way and runs context until it has ended; done is not called.
  void cancel(GMainContext* context);

 private:
  static void finished(GObject* source, GAsyncResult* result, gpointer self);

  GCancellable* m_cancellable;
  Done m_done;
  bool m_running = true;
  bool m_cancelled = false;
};

}  // namespace plat::bluetooth::bluez
