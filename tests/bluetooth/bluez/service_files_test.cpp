// Whether the machine's system bus has a service file for org.bluez: the sign, beside the bus's own
// list of activatable names, that BlueZ is installed though not running.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NamedCase.h"
#include "TempDir.h"
#include "bluetooth/backends/bluez/ServiceFiles.h"

namespace {

namespace fs = std::filesystem;
using radiolet::test::caseName;

struct ServiceFileCase : radiolet::test::NamedCase {
  // What the second of two folders holds, made by the case: "file", "dir", "link", "other" or "".
  const char* second;
  bool found;
};

class ServiceFileTest : public ::testing::TestWithParam<ServiceFileCase> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_dir.path().empty());
    m_root = m_dir.path();
    fs::create_directory(m_root / "first");
    fs::create_directory(m_root / "second");
  }

  radiolet::test::TempDir m_dir;
  fs::path m_root;
};

TEST_P(ServiceFileTest, FindsOnlyARealServiceFileOfThatName) {
  const ServiceFileCase& c = GetParam();
  const std::string kind = c.second;
  const fs::path file = m_root / "second" / "org.bluez.service";
  if (kind == "file") {
    std::ofstream(file) << "[D-BUS Service]\nName=org.bluez\n";
  } else if (kind == "dir") {
    fs::create_directory(file);
  } else if (kind == "link") {
    std::ofstream(m_root / "elsewhere.service") << "[D-BUS Service]\nName=org.bluez\n";
    fs::create_symlink(m_root / "elsewhere.service", file);
  } else if (kind == "other") {
    std::ofstream(m_root / "second" / "org.bluez.obex.service") << "[D-BUS Service]\nName=org.bluez.obex\n";
  }
  const std::vector<std::string> dirs{(m_root / "first").string(), (m_root / "missing").string(),
                                      (m_root / "second").string()};
  EXPECT_EQ(plat::bluetooth::bluez::serviceFileIn(dirs, "org.bluez"), c.found);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServiceFileTest,
                         ::testing::Values(ServiceFileCase{"FileInALaterFolder", "file", true},
                                           ServiceFileCase{"LinkToAFile", "link", true},
                                           ServiceFileCase{"FolderOfThatName", "dir", false},
                                           ServiceFileCase{"AnotherServicesFile", "other", false},
                                           ServiceFileCase{"Nothing", "", false}),
                         caseName);

}  // namespace
