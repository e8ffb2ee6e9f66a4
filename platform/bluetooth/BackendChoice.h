#pragma once
// Which backend the stack runs on.
#include <memory>
#include <string>
#include <vector>

#include "Backend.h"

namespace plat::bluetooth {

// The backend that `named` names (RADIOLET_RADIO; null or empty: not named), else the first row in
// order that can run here; null when none can. Appends to err, as one line, why it did not take the first
// row or why it has none; it writes nowhere else, so the caller decides when the user hears it.
std::unique_ptr<Backend> chooseBackend(const char* named, const std::vector<BackendEntry>& rows, std::string& err);

}  // namespace plat::bluetooth
