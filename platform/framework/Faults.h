#pragma once
// The framework's side of the test hooks: each call consumes one pending failure, if any.

namespace plat::framework::faults {

// True when this Module::Init is to find no memory.
bool takeModuleInitFailure();

// Runs the test's hook, if one is set, after a dialog has been recorded for its window.
void creationRecorded();

}  // namespace plat::framework::faults
