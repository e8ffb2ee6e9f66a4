// The simulated radio's state file: what each content reads as, and writes that are never seen half done.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "NamedCase.h"
#include "TempDir.h"
#include "bluetooth/backends/sim/ModeFile.h"

namespace {

using plat::bluetooth::sim::ModeFile;
using radiolet::test::TempDir;

class ModeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_fd = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(m_fd, 0);
  }
  void TearDown() override { ::close(m_fd); }
  std::string path() const { return m_dir + "/mode"; }

  TempDir m_temp;
  const std::string m_dir = m_temp.path();
  int m_fd = -1;
};

struct ContentCase : radiolet::test::NamedCase {
  bool exists;
  std::string content;
  DWORD mode;
  bool garbled = false;  // there, but no mode
};

class ModeFileContentTest : public ModeFileTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(ModeFileContentTest, ReadsAsTheModeOrAsAFreshRadio) {
  const ContentCase& c = GetParam();
  if (c.exists) {
    std::ofstream(path(), std::ios::binary) << c.content;
  }
  bool garbled = !c.garbled;
  EXPECT_EQ(ModeFile(m_fd).read(&garbled), c.mode);
  EXPECT_EQ(garbled, c.garbled);
}

constexpr DWORD kFresh = ModeFile::kFreshMode;

INSTANTIATE_TEST_SUITE_P(
    Contents, ModeFileContentTest,
    ::testing::Values(ContentCase{"Missing", false, "", kFresh}, ContentCase{"Empty", true, "", kFresh, true},
                      ContentCase{"Off", true, "0\n", 0}, ContentCase{"Connectable", true, "1\n", 1},
                      ContentCase{"Discoverable", true, "2\n", 2}, ContentCase{"NoNewline", true, "0", 0},
                      ContentCase{"ModeOutOfRange", true, "3\n", kFresh, true},
                      ContentCase{"TwoDigits", true, "20\n", kFresh, true},
                      ContentCase{"TrailingJunk", true, "0\nx", kFresh, true},
                      ContentCase{"Words", true, "off\n", kFresh, true},
                      ContentCase{"NulByte", true, std::string("\0", 1), kFresh, true},
                      ContentCase{"DigitAfterNul", true,
                                  std::string("\0"
                                              "0",
                                              2),
                                  kFresh, true},
                      ContentCase{"LeadingSpace", true, " 0\n", kFresh, true}),
    radiolet::test::caseName);

TEST_F(ModeFileTest, FreshRadioIsOn) { EXPECT_NE(ModeFile::kFreshMode, 0u); }

TEST_F(ModeFileTest, UnreadableEntriesReadAsFresh) {
  // A directory or a link where the file should be is not followed and not fatal.
  ASSERT_EQ(::mkdir(path().c_str(), 0700), 0);
  EXPECT_EQ(ModeFile(m_fd).read(), kFresh);
  ASSERT_EQ(::rmdir(path().c_str()), 0);
  std::ofstream(m_dir + "/elsewhere") << "0\n";
  ASSERT_EQ(::symlink((m_dir + "/elsewhere").c_str(), path().c_str()), 0);
  EXPECT_EQ(ModeFile(m_fd).read(), kFresh) << "followed a link";
}

TEST_F(ModeFileTest, WriteReplacesTheFileWithPrivateModeAndLeavesNoTemporaryFile) {
  ModeFile file(m_fd);
  for (DWORD mode : {0u, 2u, 1u, 0u}) {
    ASSERT_EQ(file.write(mode), 0);
    EXPECT_EQ(file.read(), mode);
  }
  EXPECT_EQ(file.write(3), static_cast<int>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(file.read(), 0u);
  struct stat st {};
  ASSERT_EQ(::stat(path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  int entries = 0;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(m_dir.c_str()), &::closedir);
  while (dirent* e = ::readdir(dir.get())) {
    entries += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
  }
  EXPECT_EQ(entries, 1) << "temporary files left behind";
}

TEST_F(ModeFileTest, ReadersNeverSeeAHalfWrittenFile) {
  // Writers switch between 0 and 2 only; a reader that ever got the fresh mode (1) saw a missing, empty
  // or torn file.
  ModeFile writer(m_fd);
  ASSERT_EQ(writer.write(0), 0);
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    ModeFile file(m_fd);
    while (!done.load()) {
      torn += file.read() == 1;
    }
  });
  // Two writers of one process, each with its own ModeFile, as two stacks on one directory would be:
  // neither may ever stumble over the other's temporary file.
  std::atomic<int> failedWrites{0};
  std::thread secondWriter([&] {
    ModeFile file(m_fd);
    for (int i = 0; i < 2000; ++i) {
      failedWrites += file.write(i % 2 == 0 ? 2 : 0) != 0;
    }
  });
  for (int i = 0; i < 2000; ++i) {
    failedWrites += writer.write(i % 2 == 0 ? 2 : 0) != 0;
  }
  secondWriter.join();
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(failedWrites.load(), 0);
}

TEST_F(ModeFileTest, AFileRewrittenInPlaceReadsAsWhatItsWriterWrote) {
  // `echo 0 > mode` 300 times: each a truncate, then the write, then the close. A read between the truncate
  // and the write must wait for the write; what it may never answer is the fresh radio.
  ModeFile file(m_fd);
  ASSERT_EQ(file.write(0), 0);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 300; ++i) {
      const int fd = ::open(path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      EXPECT_EQ(::write(fd, "0\n", 2), 2);
      ::close(fd);
    }
    done = true;
  });
  int reads = 0;
  int fresh = 0;
  while (!done.load()) {
    bool garbled = false;
    fresh += file.read(&garbled) != 0 || garbled;
    ++reads;
  }
  writer.join();
  EXPECT_EQ(fresh, 0) << "of " << reads << " reads";
}

TEST_F(ModeFileTest, AFileLeftEmptyReadsFreshOnceNoWriterFollows) {
  std::ofstream(path()) << "0\n";
  ASSERT_EQ(::truncate(path().c_str(), 0), 0);
  const auto start = std::chrono::steady_clock::now();
  bool garbled = false;
  EXPECT_EQ(ModeFile(m_fd).read(&garbled), kFresh);
  EXPECT_TRUE(garbled);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(waited.count(), ModeFile::kSettleTime.count()) << "decided before a writer could have written";
}

TEST_F(ModeFileTest, DirectoryGoneMakesWritesFailAndReadsFresh) {
  ModeFile file(m_fd);
  ASSERT_EQ(file.write(0), 0);
  std::filesystem::remove_all(m_dir);
  EXPECT_EQ(file.write(2), static_cast<int>(ERROR_NOT_READY));
  EXPECT_EQ(file.read(), kFresh);
}

}  // namespace
