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

ModuleObjects::ModuleObjects() : m_resourceInstance(GetModuleHandleW(nullptr)) {}

void ModuleObjects::recordCreation(CallData& record) {
  std::lock_guard<std::mutex> lock(m_mutex);
  record.next = m_waiting;
  m_waiting = &record;
}

DialogCore* ModuleObjects::takeCreation(DWORD threadId) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (CallData** link = &m_waiting; *link; link = &(*link)->next) {
    CallData* record = *link;
    if (record->threadId != threadId) {
      continue;
    }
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
    if (*link != &record) {
      continue;
    }
    *link = record.next;
    record.next = nullptr;
    return;
  }
}

}  // namespace

void ModuleObjects::forgetCreation(CallData& record) {
  std::lock_guard<std::mutex> lock(m_mutex);
  unlink(m_waiting, record);
}

void ModuleObjects::attach(CallData& record) {
  std::lock_guard<std::mutex> lock(m_mutex);
  record.next = m_attached;
  m_attached = &record;
}

CallData* ModuleObjects::findAttached(HWND window) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (CallData* record = m_attached; record; record = record->next) {
    if (record->window == window) {
      return record;
    }
  }
  return nullptr;
}

void ModuleObjects::detach(CallData& record) {
  std::lock_guard<std::mutex> lock(m_mutex);
  unlink(m_attached, record);
}

void ModuleObjects::attachModule(Module& module) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_module) {
    m_module = &module;
  }
}

void ModuleObjects::detachModule(Module& module) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_module == &module) {
    m_module = nullptr;
  }
}

}  // namespace plat::framework
