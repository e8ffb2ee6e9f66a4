// The event calls of the platform surface.
#include <memory>
#include <string>

#include "Event.h"
#include "Failure.h"
#include "Faults.h"
#include "HandleTable.h"
#include "NameRegistry.h"
#include "platform/kernel.h"

using plat::kernel::Event;
using plat::kernel::HandleTable;

namespace {

// Allocated on first use and never freed, so no static destructor can take the registry away from
// threads still running at exit.
plat::kernel::NameRegistry<Event>& eventNames() {
  static auto* names = new plat::kernel::NameRegistry<Event>;
  return *names;
}

}  // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  if (plat::kernel::faults::takeEventFailure()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  try {
    // For a name whose event still lives this is not run, so manualReset and initialState then
    // have no effect.
    auto make = [&] { return std::make_shared<Event>(manualReset != FALSE, initialState != FALSE); };
    const plat::kernel::Created<Event> event = eventNames().create(name, make);
    // The handle's reference is what keeps the event alive after this call, since the registry
    // holds only a weak one.
    HANDLE handle = HandleTable::instance().insert(event.object);
    event.tellCaller();
    return handle;
  } catch (...) {
    SetLastError(plat::kernel::errorOfCurrentException());
    return nullptr;
  }
}

BOOL EventModify(HANDLE handle, DWORD function) {
  // The shared_ptr keeps the event alive to the end of the call even if another thread closes the
  // handle meanwhile. A handle to another type of object gives null here too.
  std::shared_ptr<Event> event = HandleTable::instance().find<Event>(handle);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  switch (function) {
    case EVENT_SET:
      event->set();
      return TRUE;
    case EVENT_RESET:
      event->reset();
      return TRUE;
    case EVENT_PULSE:
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

BOOL SetEvent(HANDLE event) { return EventModify(event, EVENT_SET); }

BOOL ResetEvent(HANDLE event) { return EventModify(event, EVENT_RESET); }
