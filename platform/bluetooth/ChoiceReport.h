#pragma once
// Which backend the stack runs on, chosen by backend_choice/BackendChoice.h, and the one line said about it.
#include <string>

#include "Backend.h"
#include "backend_choice/BackendChoice.h"

namespace plat::bluetooth {

inline constexpr backends::Area kBackendArea{"RADIOLET_RADIO", "radio"};

using BackendChoice = backends::Choice<Backend>;

// Appends to note, as one line in the running program's name, why there is no radio (in the radio's own
// words when it gave them); nothing when a radio was taken. It writes nowhere else, so the caller decides
// when the user hears it.
void reportChoice(const BackendChoice& choice, std::string& note);

}  // namespace plat::bluetooth
