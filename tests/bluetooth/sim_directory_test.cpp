// The simulated radio's directory is used only when it is private to the user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "NamedCase.h"
#include "TempDir.h"
#include "bluetooth/sim/SimDirectory.h"

namespace {

using plat::bluetooth::sim::SimDirectory;
using radiolet::test::TempDir;

struct DirCase : radiolet::test::NamedCase {
  // Prepares `path` inside the test's base directory; false to skip (e.g. needs root).
  bool (*prepare)(const std::string& base, const std::string& path);
  bool accepted;
  const char* reason;  // part of the refusal
};

bool nothing(const std::string&, const std::string&) { return true; }
bool privateDir(const std::string&, const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0; }
bool groupReadable(const std::string&, const std::string& path) {
  return ::mkdir(path.c_str(), 0700) == 0 && ::chmod(path.c_str(), 0750) == 0;
}
bool worldWritable(const std::string&, const std::string& path) {
  return ::mkdir(path.c_str(), 0700) == 0 && ::chmod(path.c_str(), 0777) == 0;
}
bool linkToPrivateDir(const std::string& base, const std::string& path) {
  const std::string target = base + "/target";
  return ::mkdir(target.c_str(), 0700) == 0 && ::symlink(target.c_str(), path.c_str()) == 0;
}
bool regularFile(const std::string&, const std::string& path) {
  std::ofstream(path) << "2\n";
  return ::chmod(path.c_str(), 0600) == 0;
}
bool someoneElses(const std::string&, const std::string& path) {
  // Only root can give a directory away; as any other user the case cannot be made.
  return ::geteuid() == 0 && ::mkdir(path.c_str(), 0700) == 0 && ::chown(path.c_str(), 65534, 65534) == 0;
}

class SimDirectoryTest : public ::testing::TestWithParam<DirCase> {
 protected:
  TempDir m_temp;
  const std::string m_base = m_temp.path();
};

TEST_P(SimDirectoryTest, AcceptsOnlyAPrivateDirectoryOfTheUser) {
  const DirCase& c = GetParam();
  const std::string path = m_base + "/radio";
  if (!c.prepare(m_base, path)) {
    GTEST_SKIP() << "cannot prepare this case here (needs root)";
  }
  SimDirectory dir;
  std::string reason;
  EXPECT_EQ(dir.open(path, reason), c.accepted) << reason;
  if (c.accepted) {
    EXPECT_GE(dir.fd(), 0);
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  } else {
    EXPECT_EQ(dir.fd(), -1);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_NE(reason.find(path), std::string::npos) << "the message names the directory: " << reason;
  }
}

INSTANTIATE_TEST_SUITE_P(Directories, SimDirectoryTest,
                         ::testing::Values(DirCase{"MissingIsMadePrivate", &nothing, true, ""},
                                           DirCase{"PrivateDirectory", &privateDir, true, ""},
                                           DirCase{"GroupReadable", &groupReadable, false, "is open to other users"},
                                           DirCase{"WorldWritable", &worldWritable, false, "is open to other users"},
                                           DirCase{"SymbolicLink", &linkToPrivateDir, false, "symbolic link"},
                                           DirCase{"RegularFile", &regularFile, false, "not a directory"},
                                           DirCase{"SomeoneElses", &someoneElses, false, "belongs to uid 65534"}),
                         radiolet::test::caseName);

TEST(SimDirectoryDefaults, PathComesFromTheEnvironmentInOrder) {
  // Run in its own process by ctest, so changing the environment here touches no other test.
  ::setenv("RADIOLET_SIM_DIR", "/x/sim", 1);
  ::setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
  EXPECT_EQ(SimDirectory::defaultPath(), "/x/sim");
  ::unsetenv("RADIOLET_SIM_DIR");
  EXPECT_EQ(SimDirectory::defaultPath(), "/run/user/7/radiolet");
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(SimDirectory::defaultPath(), "/tmp/radiolet-" + std::to_string(::geteuid()));
}

TEST(SimDirectoryMissingParent, SaysWhyItCannotBeMade) {
  SimDirectory dir;
  std::string reason;
  EXPECT_FALSE(dir.open("/nonexistent-radiolet-parent/radio", reason));
  EXPECT_NE(reason.find("cannot make the simulated radio's directory /nonexistent-radiolet-parent/radio"),
            std::string::npos)
      << reason;
}

}  // namespace
