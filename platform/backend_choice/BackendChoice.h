#pragma once
// The one chooser of a backend from a registry: the backend an environment variable names, else the
// first row that can run here. It returns the backend or the reason; reporting is the caller's.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BackendEntry.h"

namespace plat::backends {

// What an area calls its backends in messages, and the variable that names one.
struct Area {
  const char* variable;  // "RADIOLET_WINDOW"
  const char* noun;      // "window backend"
};

// A row that was asked and could not run, and what it said of why (empty: it did not say).
struct Refusal {
  const char* name;
  std::string why;
};

template <class Backend>
struct Choice {
  std::unique_ptr<Backend> backend;  // null when none can run
  const char* name = nullptr;        // the taken row's name
  // Why there is no backend, in one line ("name: why; ..."); empty when there is one.
  std::string failure;
  // What the area's variable named (null when unset or empty), and whether that is no row of the build.
  const char* named = nullptr;
  bool unknownName = false;
  // The rows asked before the one taken (or all asked, when none could run), in order.
  std::vector<Refusal> refused;
  // The names of every row, "a, b" ("none" for no rows).
  std::string built;
};

namespace detail {

template <class Backend>
Refusal refusalOf(const Entry<Backend>& row) {
  const char* reason = row.whyNot ? row.whyNot() : nullptr;
  return Refusal{row.name, reason ? reason : ""};
}

inline std::string describe(const Refusal& refusal) {
  return std::string(refusal.name) + ": " + (refusal.why.empty() ? "cannot run here" : refusal.why);
}

template <class Backend>
std::string names(Rows<Backend> rows) {
  std::string names;
  for (const Entry<Backend>& row : rows) {
    names += (names.empty() ? "" : ", ") + std::string(row.name);
  }
  return names.empty() ? "none" : names;
}

}  // namespace detail

// The backend from `rows` for `named` (null or empty: not named). A named backend is asked ByName and,
// when it cannot run, is not replaced by another; unnamed, the rows that are not only-when-named are
// asked Automatically in order and the first that can run is taken.
template <class Backend>
Choice<Backend> choose(const Area& area, const char* named, Rows<Backend> rows) {
  Choice<Backend> choice;
  choice.built = detail::names(rows);
  if (named && *named) {
    choice.named = named;
    for (const Entry<Backend>& row : rows) {
      if (std::strcmp(row.name, named) != 0) {
        continue;
      }
      choice.backend = row.create(Asked::ByName);
      if (choice.backend) {
        choice.name = row.name;
      } else {
        choice.refused.push_back(detail::refusalOf(row));
        choice.failure = detail::describe(choice.refused.back());
      }
      return choice;
    }
    choice.unknownName = true;
    choice.failure = std::string(area.variable) + " names no " + area.noun + " of this build: \"" + named +
                     "\" (built: " + choice.built + ")";
    return choice;
  }
  for (const Entry<Backend>& row : rows) {
    if (row.onlyWhenNamed) {
      continue;
    }
    choice.backend = row.create(Asked::Automatically);
    if (choice.backend) {
      choice.name = row.name;
      return choice;
    }
    choice.refused.push_back(detail::refusalOf(row));
    choice.failure += (choice.failure.empty() ? "" : "; ") + detail::describe(choice.refused.back());
  }
  if (choice.failure.empty()) {
    choice.failure = std::string("no ") + area.noun + " is built into this program";
  }
  return choice;
}

// choose() for the value of the area's variable: the one place the environment is read.
template <class Backend>
Choice<Backend> chooseFromEnvironment(const Area& area, Rows<Backend> rows) {
  return choose(area, std::getenv(area.variable), rows);
}

}  // namespace plat::backends
