// FindResourceW, LoadResource, SizeofResource and LockResource over the executable's resources.
#include "ResourceSection.h"
#include "platform/resources.h"

namespace {

using plat::window::ResourceEntry;
using plat::window::ResourceName;
using plat::window::ResourceSection;

// Only this executable has resources; other modules are not loaded on this platform.
bool isThisExecutable(HMODULE module) { return module == nullptr || module == GetModuleHandleW(nullptr); }

const ResourceEntry* entryOf(HMODULE module, HRSRC resource) {
  if (!isThisExecutable(module)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  const ResourceEntry* entry = ResourceSection::executable().entryAt(resource);
  if (entry == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
  }
  return entry;
}

}  // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (!isThisExecutable(module)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (name == nullptr || type == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const ResourceSection& section = ResourceSection::executable();
  if (!section.present()) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  bool typeFound = false;
  const ResourceEntry* entry = section.find(ResourceName::from(type), ResourceName::from(name), &typeFound);
  if (entry == nullptr) {
    SetLastError(typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  // The handle is the entry's address; the table never changes once read.
  return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(entry));
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  const ResourceEntry* entry = entryOf(module, resource);
  if (entry == nullptr) {
    return nullptr;
  }
  // The bytes live in a read-only section; the platform's type is not const, the data is.
  return const_cast<std::uint8_t*>(entry->data);
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const ResourceEntry* entry = entryOf(module, resource);
  return entry == nullptr ? 0 : static_cast<DWORD>(entry->size);
}

LPVOID LockResource(HGLOBAL loaded) { return loaded; }
