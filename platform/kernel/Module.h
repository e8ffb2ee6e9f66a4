#pragma once
// The executable's module handle, for areas that map it to the executable's resources.
#include "platform/types.h"

namespace plat::kernel {

// The fixed, non-null value GetModuleHandleW(NULL) returns; never a handle-table value.
inline HMODULE executableModule() { return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x10000)); }

}  // namespace plat::kernel
