#pragma once
// The framework's process-wide objects: the resource instance, the dialogs waiting for their
// windows and those attached to one, and the process's module. They are constructed before any other static object of
// the program (see ModuleObjects.cpp) and destroyed after all of them.
#include <mutex>

#include "platform/framework/CallData.h"
#include "platform/kernel.h"

namespace plat::framework {

class Module;

class ModuleObjects {
 public:
  // The process's one instance; usable from the first static constructor of the program on.
  static ModuleObjects& instance();

  ModuleObjects(const ModuleObjects&) = delete;
  ModuleObjects& operator=(const ModuleObjects&) = delete;

  // GetModuleHandleW(nullptr), taken when these objects were made.
  HINSTANCE resourceInstance() const { return m_resourceInstance; }

  // Records a dialog as the window its thread is about to create. The record lives in the dialog
  // object itself, so recording never allocates and cannot fail.
  void recordCreation(CallData& record);
  // The dialog most recently recorded by this thread, now no longer recorded; null when none is.
  DialogCore* takeCreation(DWORD threadId);
  // Drops the record if it is still held (the window was never created).
  void forgetCreation(CallData& record);

  // Makes the record, whose window is set, findable by that window.
  void attach(CallData& record);
  // The record attached for the window, or null.
  CallData* findAttached(HWND window) const;
  // Makes the record no longer findable; nothing when it is not attached.
  void detach(CallData& record);

  void attachModule(Module& module);
  void detachModule(Module& module);
  // The module of the process, or null when none is alive; asked only by tests, so defined in their
  // library (framework/testing/Accessors.cpp).
  Module* processModule() const;

 private:
  ModuleObjects();
  ~ModuleObjects() = default;

  friend class ModuleObjectsStorage;

  mutable std::mutex m_mutex;
  const HINSTANCE m_resourceInstance;
  CallData* m_waiting = nullptr;   // newest first
  CallData* m_attached = nullptr;  // newest first
  Module* m_module = nullptr;
};

}  // namespace plat::framework
