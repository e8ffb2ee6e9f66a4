#pragma once
// The framework's side of the test hooks: each call consumes one pending failure, if any.

namespace plat::framework::faults {

// True when this Module::Init is to find no memory.
bool takeModuleInitFailure();

}  // namespace plat::framework::faults
