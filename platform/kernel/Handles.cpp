// CloseHandle and the module handle.
#include "HandleTable.h"
#include "Module.h"
#include "platform/kernel.h"

BOOL CloseHandle(HANDLE handle) {
  if (!plat::kernel::HandleTable::instance().remove(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  // One module: the executable. Other libraries are not modules of their own here.
  if (moduleName != nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return plat::kernel::executableModule();
}
