#include "SimRadio.h"

#include <ftw.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "bluetooth/Testing.h"

namespace radiolet::test {

std::string makeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/radiolet-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    return {};
  }
  return pattern;
}

void removeTree(const std::string& path) {
  if (path.empty()) {
    return;
  }
  nftw(
      path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

SimRadio::SimRadio() : m_dir(makeTempDir()) {
  auto backend = plat::bluetooth::testing::simBackendIn(m_dir.c_str());
  if (!backend) {
    ADD_FAILURE() << "no simulated radio in " << m_dir;
  }
  plat::bluetooth::testing::useBackend(std::move(backend));
}

SimRadio::~SimRadio() {
  plat::bluetooth::testing::useBackend(nullptr);
  removeTree(m_dir);
}

void SimRadio::writeModeFile(const std::string& content) const {
  const std::string temp = m_dir + "/.test-write";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << content;
  }
  ASSERT_EQ(::rename(temp.c_str(), modeFile().c_str()), 0);
}

}  // namespace radiolet::test
