#include "BackendChoice.h"

#include <cstring>
#include <string>

namespace plat::bluetooth {

namespace {

std::string namesOf(const std::vector<BackendEntry>& rows) {
  std::string names;
  for (const BackendEntry& row : rows) {
    names += names.empty() ? "" : ", ";
    names += row.name;
  }
  return names;
}

}  // namespace

std::unique_ptr<Backend> chooseBackend(const char* named, const std::vector<BackendEntry>& rows, std::ostream& err) {
  if (named != nullptr && *named != '\0') {
    for (const BackendEntry& row : rows) {
      if (std::strcmp(row.name, named) == 0) {
        std::unique_ptr<Backend> backend = row.createNamed != nullptr ? row.createNamed() : row.create();
        if (!backend) {
          err << "radiolet: the " << named << " radio named by RADIOLET_RADIO cannot be used here" << std::endl;
        }
        return backend;
      }
    }
    err << "radiolet: RADIOLET_RADIO=" << named << " names no radio; known: " << namesOf(rows) << std::endl;
    return nullptr;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::unique_ptr<Backend> backend = rows[i].create();
    if (backend) {
      if (i > 0) {
        err << "radiolet: no " << rows[0].name << " radio here, using the " << rows[i].name
            << " radio (RADIOLET_RADIO chooses one)" << std::endl;
      }
      return backend;
    }
  }
  err << "radiolet: no radio can be used here (tried " << namesOf(rows) << ")" << std::endl;
  return nullptr;
}

}  // namespace plat::bluetooth
