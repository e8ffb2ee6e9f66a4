/*
 * Keeps the process on a simulated radio while the object lives and replaces its mode file by
 * rename, so a reader finds old or new content, never half.
 */
#include "SimRadio.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <fstream>

#include "bluetooth/testing/Testing.h"

namespace radiolet::test {

SimRadio::SimRadio() : m_dir(m_temp.path()) {
  auto backend = plat::bluetooth::testing::simBackendIn(m_dir.c_str());
  if (!backend) {
    ADD_FAILURE() << "no simulated radio in " << m_dir;
  }
  plat::bluetooth::testing::useBackend(std::move(backend));
}

SimRadio::~SimRadio() { plat::bluetooth::testing::useBackend(nullptr); }

void SimRadio::writeModeFile(const std::string& content) const {
  const std::string temp = m_dir + "/.test-write";
  {
    // The inner scope closes the file, flushing it, before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << content;
  }
  ASSERT_EQ(::rename(temp.c_str(), modeFile().c_str()), 0);
}

}  // namespace radiolet::test
