#include "framework/ModuleObjects.h"

namespace plat::framework {

// Priority 101 is the first the toolchain leaves to programs, so these objects are built before every
// static object of default priority: before the program's registered messages and its module, whatever
// order the linker gives their files. Their destructor is queued at that moment and so runs last.
class ModuleObjectsStorage {
 public:
  ModuleObjects objects;
};

namespace {
ModuleObjectsStorage storage __attribute__((init_priority(101)));
}  // namespace

ModuleObjects& ModuleObjects::instance() { return storage.objects; }

ModuleObjects::ModuleObjects() : resourceInstance_(GetModuleHandleW(nullptr)) {}

void ModuleObjects::recordCreation(CallData& record) {
  std::lock_guard<std::mutex> lock(mutex_);
  record.next = waiting_;
  waiting_ = &record;
}

DialogCore* ModuleObjects::takeCreation(DWORD threadId) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (CallData** link = &waiting_; *link; link = &(*link)->next) {
    CallData* record = *link;
    if (record->threadId != threadId) continue;
    *link = record->next;
    record->next = nullptr;
    return record->dialog;
  }
  return nullptr;
}

namespace {

// Unlinks the record from the list if it is there.
void unlink(CallData*& head, CallData& record) {
  for (CallData** link = &head; *link; link = &(*link)->next) {
    if (*link != &record) continue;
    *link = record.next;
    record.next = nullptr;
    return;
  }
}

}  // namespace

void ModuleObjects::forgetCreation(CallData& record) {
  std::lock_guard<std::mutex> lock(mutex_);
  unlink(waiting_, record);
}

void ModuleObjects::attach(CallData& record) {
  std::lock_guard<std::mutex> lock(mutex_);
  record.next = attached_;
  attached_ = &record;
}

CallData* ModuleObjects::findAttached(HWND window) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (CallData* record = attached_; record; record = record->next)
    if (record->window == window) return record;
  return nullptr;
}

void ModuleObjects::detach(CallData& record) {
  std::lock_guard<std::mutex> lock(mutex_);
  unlink(attached_, record);
}

void ModuleObjects::attachModule(Module& module) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!module_) module_ = &module;
}

void ModuleObjects::detachModule(Module& module) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (module_ == &module) module_ = nullptr;
}

Module* ModuleObjects::processModule() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return module_;
}

}  // namespace plat::framework
