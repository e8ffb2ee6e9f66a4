/*
 * Makes a uniquely named directory on construction and deletes the tree on destruction; a
 * non-empty m_path marks that there is one to delete.
 */
#include "TempDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace radiolet::test {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/radiolet-test-XXXXXX";
  // mkdtemp fills in the X's in place, so after success pattern holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary directory from " << pattern << ": " << std::strerror(errno);
    return;
  }
  m_path = pattern;
}

TempDir::~TempDir() {
  if (m_path.empty()) {
    return;
  }
  std::error_code error;
  std::filesystem::remove_all(m_path, error);
  if (error) {
    ADD_FAILURE() << "cannot remove " << m_path << ": " << error.message();
  }
}

}  // namespace radiolet::test
