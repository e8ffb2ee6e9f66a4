#include "Wait.h"

#include <poll.h>

#include <array>
#include <optional>

#include "Deadline.h"
#include "HandleTable.h"
#include "platform/kernel.h"

namespace plat::kernel {

DWORD waitAny(const std::shared_ptr<Object>* objects, std::size_t count, DWORD milliseconds) {
  std::array<pollfd, MAXIMUM_WAIT_OBJECTS> fds{};
  for (std::size_t i = 0; i < count; ++i) {
    fds[i].fd = objects[i]->waitFd();
    fds[i].events = POLLIN;
  }
  // Without a system call where the objects can tell: the first one signalled, when every one before it
  // is known not to be; or, for a wait that does not wait, none signalled. Any that cannot tell, or an
  // auto-reset event taken by someone else meanwhile, leaves it to the poll.
  bool allKnown = true;
  for (std::size_t i = 0; i < count && allKnown; ++i) {
    const std::optional<bool> signalled = objects[i]->signalledNow();
    allKnown = signalled.has_value();
    if (allKnown && *signalled) {
      if (objects[i]->acquire()) {
        return WAIT_OBJECT_0 + static_cast<DWORD>(i);
      }
      allKnown = false;
    }
  }
  if (allKnown && milliseconds == 0) {
    return WAIT_TIMEOUT;
  }
  const Deadline deadline(milliseconds);
  for (;;) {
    const int ready = deadline.poll(fds.data(), count);
    if (ready < 0) {
      SetLastError(ERROR_GEN_FAILURE);
      return WAIT_FAILED;
    }
    if (ready == 0) {
      return WAIT_TIMEOUT;
    }
    for (std::size_t i = 0; i < count; ++i) {
      if ((fds[i].revents & POLLIN) != 0 && objects[i]->acquire()) {
        return WAIT_OBJECT_0 + static_cast<DWORD>(i);
      }
    }
    // Every ready object was an auto-reset event that another waiter took first: wait on, for what is left.
  }
}

}  // namespace plat::kernel

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (waitAll != FALSE || count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // The references taken here keep every object (and its descriptor) alive until the wait returns.
  std::array<std::shared_ptr<plat::kernel::Object>, MAXIMUM_WAIT_OBJECTS> objects;
  const auto& table = plat::kernel::HandleTable::instance();
  for (DWORD i = 0; i < count; ++i) {
    objects[i] = table.find(handles[i]);
    if (!objects[i] || objects[i]->waitFd() < 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
  }
  return plat::kernel::waitAny(objects.data(), count, milliseconds);
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}
