// The simulated radio's directory is used only when it is private to the user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "NamedCase.h"
#include "TempDir.h"
#include "bluetooth/backends/sim/SimDirectory.h"
#include "bluetooth/backends/sim/SimPath.h"

namespace {

using plat::bluetooth::sim::SimDirectory;
using radiolet::test::TempDir;

// Checks which directories the simulated radio accepts, where its default path comes from and how
// a path is normalised. In the directory cases, `prepare` first puts something, or nothing, at
// base + "/radio", then `SimDirectory::open` gets that path in the spelling of the case. The
// answer of `open`, a following `current` and the text of the refusal or the permissions on disk
// must all agree with the case. The path cases compare strings alone, so the paths they name need
// not exist.
struct DirCase : radiolet::test::NamedCase {
  // Prepares `path` inside the test's base directory; false to skip (e.g. needs root).
  bool (*prepare)(const std::string& base, const std::string& path);
  bool accepted;
  // Looked for only when the case is refused, so accepted cases leave it empty.
  const char* reason;  // part of the refusal
  // How the path is given, from the base directory; null: base + "/radio" as it is.
  std::string (*spelled)(const std::string& base) = nullptr;
};

// Leaves the path missing, so the 0700 checked at the end is what `open` itself made.
bool nothing(const std::string&, const std::string&) { return true; }
bool privateDir(const std::string&, const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0; }
// The chmod is a step of its own because the umask cuts the mode given to mkdir: with umask 077, a
// mkdir with 0750 would leave 0700 and the case would test nothing.
bool groupReadable(const std::string&, const std::string& path) {
  return ::mkdir(path.c_str(), 0700) == 0 && ::chmod(path.c_str(), 0750) == 0;
}
bool worldWritable(const std::string&, const std::string& path) {
  return ::mkdir(path.c_str(), 0700) == 0 && ::chmod(path.c_str(), 0777) == 0;
}
// The target is private itself, so the link is the only ground for refusal. It must also exist for
// the spelling that goes through "/target/..".
bool linkToPrivateDir(const std::string& base, const std::string& path) {
  const std::string target = base + "/target";
  return ::mkdir(target.c_str(), 0700) == 0 && ::symlink(target.c_str(), path.c_str()) == 0;
}
// The temporary stream is closed at the end of its statement, so the file is there for the chmod.
// With 0600 its permissions are private and only its type is wrong.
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
  // Must stay declared before `m_base`, which is initialised from it. Each case gets a new
  // fixture, hence an empty base directory.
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
  // `open` gets the spelling of the case, while the checks below keep to the plain `path`.
  EXPECT_EQ(dir.open(c.spelled ? c.spelled(m_base) : path, reason), c.accepted) << reason;
  std::string again;
  EXPECT_EQ(dir.current(false, again) != nullptr, c.accepted) << again;
  if (c.accepted) {
    struct stat st {};
    // lstat, not stat: a link left at the path would show as a link instead of as its target.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  } else {
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    // For base + "/target/../radio" this holds only if the message gives the normalised path,
    // since the spelling as given does not contain base + "/radio".
    EXPECT_NE(reason.find(path), std::string::npos) << "the message names the directory: " << reason;
  }
}

// The system follows a final link when a slash or "/." comes after it, so "/radio/" would look
// like the private target. These spellings must be refused just as the plain link is.
INSTANTIATE_TEST_SUITE_P(
    Directories, SimDirectoryTest,
    ::testing::Values(DirCase{"MissingIsMadePrivate", &nothing, true, ""},
                      DirCase{"PrivateDirectory", &privateDir, true, ""},
                      DirCase{"GroupReadable", &groupReadable, false, "is open to other users"},
                      DirCase{"WorldWritable", &worldWritable, false, "is open to other users"},
                      DirCase{"SymbolicLink", &linkToPrivateDir, false, "symbolic link"},
                      DirCase{"RegularFile", &regularFile, false, "not a directory"},
                      DirCase{"SomeoneElses", &someoneElses, false, "belongs to uid 65534"},
                      // Spellings of the same path: what is checked is the last component itself.
                      DirCase{"LinkWithTrailingSlash", &linkToPrivateDir, false, "symbolic link",
                              [](const std::string& base) { return base + "/radio/"; }},
                      DirCase{"LinkWithDotAtTheEnd", &linkToPrivateDir, false, "symbolic link",
                              [](const std::string& base) { return base + "/radio/."; }},
                      DirCase{"LinkReachedThroughDotDot", &linkToPrivateDir, false, "symbolic link",
                              [](const std::string& base) { return base + "/target/../radio"; }},
                      DirCase{"LinkWithDoubledSlashes", &linkToPrivateDir, false, "symbolic link",
                              [](const std::string& base) { return base + "//radio//"; }},
                      DirCase{"PrivateDirectoryWithTrailingSlash", &privateDir, true, "",
                              [](const std::string& base) { return base + "/radio/"; }},
                      DirCase{"PrivateDirectoryThroughDotDot", &privateDir, true, "",
                              [](const std::string& base) { return base + "/radio/../radio/./"; }}),
    radiolet::test::caseName);

TEST(SimDirectoryDefaults, PathComesFromTheEnvironmentInOrder) {
  // Run in its own process by ctest, so changing the environment here touches no other test.
  ::setenv("RADIOLET_SIM_DIR", "/x/sim", 1);
  ::setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
  // Both variables are set here, so this shows which one wins; its value is used as it is, with
  // nothing appended.
  EXPECT_EQ(SimDirectory::defaultPath(), "/x/sim");
  ::unsetenv("RADIOLET_SIM_DIR");
  EXPECT_EQ(SimDirectory::defaultPath(), "/run/user/7/radiolet");
  ::unsetenv("XDG_RUNTIME_DIR");
  // The effective uid in the name keeps users apart in the shared /tmp.
  EXPECT_EQ(SimDirectory::defaultPath(), "/tmp/radiolet-" + std::to_string(::geteuid()));
}

TEST(SimDirectoryMissingParent, SaysWhyItCannotBeMade) {
  SimDirectory dir;
  std::string reason;
  // The parent is missing too, and `open` is expected to fail rather than make the whole chain.
  EXPECT_FALSE(dir.open("/nonexistent-radiolet-parent/radio", reason));
  EXPECT_NE(reason.find("cannot make the simulated radio's directory /nonexistent-radiolet-parent/radio"),
            std::string::npos)
      << reason;
}

struct PathCase : radiolet::test::NamedCase {
  const char* given;
  const char* normalised;
};

class SimPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(SimPathTest, NamesTheDirectoryInOneWay) {
  EXPECT_EQ(plat::bluetooth::sim::normalisedPath(GetParam().given), GetParam().normalised);
}

// In "/run/user/x/../7/radiolet" the ".." drops "x", leaving "/run/user/7/radiolet". At the root
// there is nothing to drop, so "/../../run/radiolet" gives "/run/radiolet". A path with no
// component left gives an empty string, not "/".
INSTANTIATE_TEST_SUITE_P(
    Paths, SimPathTest,
    ::testing::Values(PathCase{"AsItIs", "/run/user/7/radiolet", "/run/user/7/radiolet"},
                      PathCase{"TrailingSlashes", "/run/user/7/radiolet//", "/run/user/7/radiolet"},
                      PathCase{"DotComponents", "/run/./user/7/radiolet/.", "/run/user/7/radiolet"},
                      PathCase{"DotDotTakesTheOneBefore", "/run/user/x/../7/radiolet", "/run/user/7/radiolet"},
                      PathCase{"DotDotAtTheEnd", "/run/user/7/radiolet/x/..", "/run/user/7/radiolet"},
                      PathCase{"DoubledSlashes", "//run//user/7//radiolet", "/run/user/7/radiolet"},
                      PathCase{"DotDotAboveTheRoot", "/../../run/radiolet", "/run/radiolet"},
                      PathCase{"OnlyTheRootIsNothing", "/./x/..//", ""}),
    radiolet::test::caseName);

TEST(SimPathRelative, IsTakenFromTheWorkingDirectory) {
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof(cwd)), nullptr);
  // Both sides are normalised, so the test holds however the working directory is spelled.
  EXPECT_EQ(plat::bluetooth::sim::normalisedPath("radio/"),
            plat::bluetooth::sim::normalisedPath(std::string(cwd) + "/radio"));
}

}  // namespace
