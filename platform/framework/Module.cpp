/*
 * Keeps the module's start-up data in one heap record, made by Init and deleted by Term. The
 * constructor and destructor register the module with ModuleObjects, which holds on to the first
 * one until it goes. Without the record ModuleInstance and MainThreadId answer null and 0.
 */
#include "platform/framework/Module.h"

#include <new>

#include "framework/Faults.h"
#include "framework/ModuleObjects.h"

namespace plat::framework {

struct Module::Bookkeeping {
  HINSTANCE instance;
  DWORD mainThreadId;
};

Module::Module() { ModuleObjects::instance().attachModule(*this); }

Module::~Module() {
  Term();
  ModuleObjects::instance().detachModule(*this);
}

HRESULT Module::Init(const ClassTableRow* classes, HINSTANCE instance, const TypeLibraryId* typeLibrary) {
  if (classes || typeLibrary) {
    return E_INVALIDARG;
  }
  // A repeated Init keeps the first instance and thread id; only Term clears them.
  if (m_books) {
    return S_FALSE;
  }
  Bookkeeping* books = faults::takeModuleInitFailure() ? nullptr : new (std::nothrow) Bookkeeping;
  if (!books) {
    return E_OUTOFMEMORY;
  }
  books->instance = instance;
  books->mainThreadId = GetCurrentThreadId();
  m_books = books;
  return S_OK;
}

void Module::Term() {
  delete m_books;
  m_books = nullptr;
}

HINSTANCE Module::ResourceInstance() const { return ModuleObjects::instance().resourceInstance(); }

HINSTANCE Module::ModuleInstance() const { return m_books ? m_books->instance : nullptr; }

DWORD Module::MainThreadId() const { return m_books ? m_books->mainThreadId : 0; }

}  // namespace plat::framework
