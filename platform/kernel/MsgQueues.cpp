// The message queue calls of the platform surface.
#include <memory>

#include "Failure.h"
#include "Faults.h"
#include "HandleTable.h"
#include "MessageQueue.h"
#include "NameRegistry.h"
#include "QueueEnd.h"
#include "platform/msgqueue.h"

using plat::kernel::HandleTable;
using plat::kernel::MessageQueue;
using plat::kernel::QueueEnd;

namespace {

constexpr DWORD kKnownFlags = MSGQUEUE_NOPRECOMMIT | MSGQUEUE_ALLOW_BROKEN;

// Never freed, so the registry stays usable while the process exits.
plat::kernel::NameRegistry<MessageQueue>& queueNames() {
  static auto* names = new plat::kernel::NameRegistry<MessageQueue>;
  return *names;
}

// A dwSize larger than the structure known here is accepted; a smaller one is refused before any
// other field is read.
bool validOptions(const MSGQUEUEOPTIONS* options) {
  return options != nullptr && options->dwSize >= sizeof(MSGQUEUEOPTIONS);
}

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

HANDLE failHandle(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace

HANDLE CreateMsgQueue(LPCWSTR name, LPMSGQUEUEOPTIONS options) {
  // validOptions has to come first, because the checks after it dereference options.
  if (!validOptions(options) || (options->dwFlags & ~kKnownFlags) != 0 || options->cbMaxMessage == 0) {
    return failHandle(ERROR_INVALID_PARAMETER);
  }
  // Asked after the option check, so the test hook sees only calls whose options are valid.
  if (plat::kernel::faults::takeQueueFailure()) {
    return failHandle(ERROR_OUTOFMEMORY);
  }
  try {
    auto make = [&] {
      return std::make_shared<MessageQueue>(options->dwMaxMessages, options->cbMaxMessage, options->dwFlags);
    };
    // When the name already has a living queue, make is not run: the first creator's limits and
    // flags stand, and of these options only bReadAccess still has an effect.
    const plat::kernel::Created<MessageQueue> queue = queueNames().create(name, make);
    HANDLE handle =
        HandleTable::instance().insert(std::make_shared<QueueEnd>(queue.object, options->bReadAccess != FALSE));
    queue.tellCaller();
    return handle;
  } catch (...) {
    return failHandle(plat::kernel::errorOfCurrentException());
  }
}

// Of the options only dwSize and bReadAccess are looked at here; limits and flags given to this
// call change nothing.
HANDLE OpenMsgQueue(HANDLE, HANDLE sourceQueue, LPMSGQUEUEOPTIONS options) {
  if (!validOptions(options)) {
    return failHandle(ERROR_INVALID_PARAMETER);
  }
  std::shared_ptr<QueueEnd> source = plat::kernel::findQueueEnd(sourceQueue);
  if (!source) {
    return failHandle(ERROR_INVALID_HANDLE);
  }
  try {
    return HandleTable::instance().insert(source->openOther(options->bReadAccess != FALSE));
  } catch (...) {
    return failHandle(plat::kernel::errorOfCurrentException());
  }
}

BOOL ReadMsgQueue(HANDLE queue, LPVOID buffer, DWORD bufferSize, LPDWORD bytesRead, DWORD timeout, DWORD* flags) {
  std::shared_ptr<QueueEnd> end = plat::kernel::findQueueEnd(queue);
  if (!end) {
    return fail(ERROR_INVALID_HANDLE);
  }
  // bytesRead is required because it is dereferenced for the read below. A null buffer passes only
  // with a bufferSize of 0.
  if (bytesRead == nullptr || (buffer == nullptr && bufferSize != 0)) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  // Held in a local because flags may be null; the caller's variable is written only after a
  // successful read.
  DWORD messageFlags = 0;
  const DWORD error = end->read(buffer, bufferSize, *bytesRead, timeout, messageFlags);
  if (error != ERROR_SUCCESS) {
    return fail(error);
  }
  if (flags != nullptr) {
    *flags = messageFlags;
  }
  return TRUE;
}

BOOL WriteMsgQueue(HANDLE queue, LPVOID buffer, DWORD dataSize, DWORD timeout, DWORD flags) {
  std::shared_ptr<QueueEnd> end = plat::kernel::findQueueEnd(queue);
  if (!end) {
    return fail(ERROR_INVALID_HANDLE);
  }
  // A message of length 0 needs no buffer, so null is refused only when dataSize is not 0.
  if (buffer == nullptr && dataSize != 0) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  const DWORD error = end->write(buffer, dataSize, timeout, flags);
  return error == ERROR_SUCCESS ? TRUE : fail(error);
}

BOOL CloseMsgQueue(HANDLE queue) {
  // The type is checked first, so the handle of an event or another object is refused and stays
  // open. The lookup and the removal lock the table separately; if another thread closes the
  // handle in between, remove returns false and this call fails as well.
  if (!plat::kernel::findQueueEnd(queue) || !HandleTable::instance().remove(queue)) {
    return fail(ERROR_INVALID_HANDLE);
  }
  return TRUE;
}

BOOL GetMsgQueueInfo(HANDLE queue, LPMSGQUEUEINFO info) {
  std::shared_ptr<QueueEnd> end = plat::kernel::findQueueEnd(queue);
  if (!end) {
    return fail(ERROR_INVALID_HANDLE);
  }
  if (info == nullptr || info->dwSize < sizeof(MSGQUEUEINFO)) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  MessageQueue& body = end->queue();
  info->dwFlags = body.flags();
  info->dwMaxMessages = body.maxMessages();
  info->cbMaxMessage = body.maxMessageSize();
  // This count and the two below each take the queue's lock separately, so they may describe
  // different moments while other threads use the queue.
  info->dwCurrentMessages = static_cast<DWORD>(body.waiting());
  info->dwMaxQueueMessages = 0;
  info->wNumReaders = static_cast<WORD>(body.readers());
  info->wNumWriters = static_cast<WORD>(body.writers());
  return TRUE;
}
