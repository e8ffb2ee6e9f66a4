#pragma once
// Switches that went through rfkill and wait, on the loop thread, for bluetoothd to follow. After an
// unblock bluetoothd powers its adapter by itself (it reads rfkill too, and sees the unblock as soon as
// we do), and a Powered write while that is pending would only be answered Busy: so the switch waits
// for that power-on, and goes on with its own writes once the adapters are on, or once bluetoothd's
// change has ended with them still off (or, where nothing shows a change, after a short grace). After a
// block it waits for every adapter to be off.
#include <glib.h>

#include <chrono>
#include <functional>
#include <list>
#include <memory>

#include "AdapterView.h"
#include "ModeRequest.h"

namespace plat::bluetooth::bluez {

class BlockWait {
 public:
  enum class After { Unblock, Block };
  // What rfkill says of the Bluetooth devices now; both false where rfkill cannot be read.
  struct Blocks {
    bool soft = false;
    bool hard = false;
  };

  // How long after an unblock a sign of bluetoothd's own power-on is waited for (Powered true, or a
  // PowerState transition) before the switch powers the adapters itself: bluetoothd acts on the unblock
  // at once, and a controller's power-on shows within this; a longer one is then answered Busy, which
  // the writes wait out.
  static constexpr std::chrono::milliseconds kBluetoothdGrace{1000};

  // writes: goes on with the request's property writes (called on the loop thread).
  BlockWait(const AdapterView& view, std::function<void(std::shared_ptr<ModeRequest>)> writes);
  // Ends every waiting switch with ERROR_OPERATION_ABORTED.
  ~BlockWait();
  BlockWait(const BlockWait&) = delete;
  BlockWait& operator=(const BlockWait&) = delete;

  // Starts waiting for the request, whose rfkill write the kernel has just taken.
  void add(std::shared_ptr<ModeRequest> request, After after, Blocks now);
  // Looks again at every waiting switch: the view or rfkill changed. An unblock's wait ends with
  // ERROR_ACCESS_DENIED on a hard block, ERROR_DEVICE_NOT_AVAILABLE when a soft block is made again after
  // ours was lifted, ERROR_SERVICE_NOT_ACTIVE when bluetoothd goes; a block's wait ends with
  // ERROR_SUCCESS once no adapter is on. Either ends with ERROR_TIMEOUT at the request's deadline.
  void changed(Blocks now);
  void abortAll();

 private:
  struct Waiting {
    BlockWait* owner;
    std::shared_ptr<ModeRequest> request;
    After after;
    GSource* deadline = nullptr;
    GSource* grace = nullptr;
    bool graceOver = false;
    // rfkill has shown our unblock; a soft block after it was made by someone else.
    bool sawUnblocked = false;
    // A PowerState transition was seen since the unblock: bluetoothd's own change.
    bool sawTransition = false;
  };
  enum class Verdict { Wait, Writes, Done };

  Verdict judge(Waiting& waiting, Blocks now, int& result);
  void end(std::list<Waiting>::iterator it, Verdict verdict, int result);
  static void stop(GSource*& source);
  static gboolean onDeadline(gpointer waiting);
  static gboolean onGrace(gpointer waiting);
  std::list<Waiting>::iterator find(const Waiting* waiting);

  const AdapterView& m_view;
  std::function<void(std::shared_ptr<ModeRequest>)> m_writes;
  std::list<Waiting> m_waiting;
  Blocks m_blocks;
};

}  // namespace plat::bluetooth::bluez
