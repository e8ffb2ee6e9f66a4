// COM's per-thread initialisation count: nothing else of COM is served, but every successful
// CoInitializeEx must be matched by one CoUninitialize on the same thread, as on the platform.
#include "platform/com.h"

namespace {

struct Apartment {
  int count = 0;
  DWORD model = COINIT_MULTITHREADED;
};

Apartment& thisThread() {
  thread_local Apartment apartment;
  return apartment;
}

constexpr DWORD kKnownFlags = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;

}  // namespace

HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit) {
  if (reserved || (coInit & ~kKnownFlags)) {
    return E_INVALIDARG;
  }
  DWORD model = coInit & COINIT_APARTMENTTHREADED;
  Apartment& apartment = thisThread();
  if (apartment.count > 0 && apartment.model != model) {
    return RPC_E_CHANGED_MODE;
  }
  apartment.model = model;
  return apartment.count++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  Apartment& apartment = thisThread();
  if (apartment.count > 0) {
    --apartment.count;
  }
}
