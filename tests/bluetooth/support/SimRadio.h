#pragma once
// A simulated radio of the test's own: a fresh private directory, and the process's stack switched onto
// it. Tests in parallel each have their own, so they never see each other's switches.
#include <string>

#include "TempDir.h"
#include "platform/types.h"

namespace radiolet::test {

class SimRadio {
 public:
  // Makes the directory and puts the process's stack on a sim backend in it (ADD_FAILURE when it can't).
  SimRadio();
  // Leaves the process's stack without a radio; then the directory goes.
  ~SimRadio();
  SimRadio(const SimRadio&) = delete;
  SimRadio& operator=(const SimRadio&) = delete;

  const std::string& dir() const { return m_dir; }
  // The state file, as another process of the user would write it.
  std::string modeFile() const { return m_dir + "/mode"; }
  // Writes raw content into the state file (atomically, as a careful writer would).
  void writeModeFile(const std::string& content) const;

 private:
  TempDir m_temp;
  std::string m_dir;
};

}  // namespace radiolet::test
