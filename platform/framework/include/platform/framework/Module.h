#pragma once
// The application's module object: the process's one module of the dialog framework. The program
// defines one static instance, initialises it at the start of WinMain and terminates it at the end.
#include "platform/kernel.h"

namespace plat::framework {

// Rows of a table of COM classes and a type-library id. The program serves no COM classes, so it
// always passes null for both; they are spelled out only so the call reads as the program expects.
struct ClassTableRow;
struct TypeLibraryId;

class Module {
 public:
  // Becomes the module of the process; its destruction runs as an exit function, after WinMain.
  Module();
  // Terminates the module if WinMain has not already done so.
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // S_OK once the bookkeeping is made (the calling thread is recorded as the main thread); S_FALSE
  // when already initialised (nothing changes); E_OUTOFMEMORY when the bookkeeping cannot be
  // allocated (the module stays uninitialised). A class table or type library is not served:
  // E_INVALIDARG when either is non-null.
  HRESULT Init(const ClassTableRow* classes, HINSTANCE instance, const TypeLibraryId* typeLibrary);
  // Releases what Init made; a second call, or one without Init, does nothing.
  void Term();

  bool IsInitialised() const { return m_books != nullptr; }
  // The module that resources are loaded from: the executable's own, whether initialised or not.
  HINSTANCE ResourceInstance() const;
  // The instance given to Init; null while not initialised.
  HINSTANCE ModuleInstance() const;
  // The id of the thread that called Init; 0 while not initialised.
  DWORD MainThreadId() const;

 private:
  struct Bookkeeping;
  Bookkeeping* m_books = nullptr;
};

}  // namespace plat::framework
