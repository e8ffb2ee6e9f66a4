#pragma once
// A private (0700) temporary directory of the test's own, removed with everything in it when it goes.
#include <string>

namespace radiolet::test {

class TempDir {
 public:
  // Makes it under $TMPDIR (else /tmp); a failure fails the test and leaves path() empty.
  TempDir();
  // Removes the directory and all it holds; links inside are removed, never followed.
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return m_path; }
  // A path inside it.
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

}  // namespace radiolet::test
