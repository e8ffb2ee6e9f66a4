/*
 * Owns the holder from entry, runs it, frees it, then exits.
 */
#include "StartThread.h"

DWORD WINAPI ThreadEntry(LPVOID parameter) {
  std::unique_ptr<CThreadFuncBase> holder(static_cast<CThreadFuncBase*>(parameter));
  holder->Invoke();
  holder.reset();
  return 0;
}
