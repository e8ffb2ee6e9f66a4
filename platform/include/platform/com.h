#pragma once
// COM's per-thread initialisation, as far as the program uses it: the calls are counted per
// thread so that every successful initialisation is matched by one uninitialisation. No COM
// objects are served or created.
#include "platform/types.h"

enum COINIT : DWORD {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
  COINIT_DISABLE_OLE1DDE = 0x4,
  COINIT_SPEED_OVER_MEMORY = 0x8,
};

constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);

// S_OK for the thread's first initialisation, S_FALSE for a further one in the same model
// (it still needs its own CoUninitialize), RPC_E_CHANGED_MODE when the thread already runs
// in the other model (not counted), E_INVALIDARG for a non-null reserved pointer or unknown
// flags (not counted).
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
// Undoes one counted initialisation of the calling thread; without one it does nothing.
void CoUninitialize();
