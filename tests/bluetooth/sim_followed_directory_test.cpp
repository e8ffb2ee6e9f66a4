// The simulated radio follows its directory by path: taken away and made again by another process of the
// user, it is the new directory that is read, switched and watched, checked as the first one was; one
// made again unfit (open to others, a link, a file) is refused until it is fit again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Deadline.h"
#include "EventQueue.h"
#include "NamedCase.h"
#include "TempDir.h"
#include "bluetooth/testing/Testing.h"
#include "platform/bluetooth.h"

namespace {

using radiolet::test::EventQueue;
using radiolet::test::kDeadlineMs;
using radiolet::test::TempDir;

std::string contentOf(const std::string& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return in ? all.str() : "<missing>";
}

class SimFollowedDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(m_top.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(m_parent.c_str(), 0700), 0);
    auto backend = plat::bluetooth::testing::simBackendIn(m_dir.c_str());
    ASSERT_NE(backend, nullptr);
    plat::bluetooth::testing::useBackend(std::move(backend));
    m_queue = std::make_unique<EventQueue>();
    // Off, so that a directory taken away (a new radio: on) is an edge.
    ASSERT_EQ(BthSetMode(BTH_POWER_OFF), 0);
    ASSERT_EQ(m_queue->next(0), BTE_STACK_DOWN);
  }
  void TearDown() override {
    m_queue.reset();
    plat::bluetooth::testing::useBackend(nullptr);
  }

  void removeDirectory() { std::filesystem::remove_all(m_dir); }
  // Another process of the user: its own simulated radio on the same path, which makes the directory.
  std::unique_ptr<plat::bluetooth::Backend> anotherProcess() {
    auto other = plat::bluetooth::testing::simBackendIn(m_dir.c_str());
    EXPECT_NE(other, nullptr);
    if (other) {
      other->start([](bool) {});
    }
    return other;
  }
  DWORD mode() {
    DWORD mode = 99;
    EXPECT_EQ(BthGetMode(&mode), 0);
    return mode;
  }

  TempDir m_base;
  std::string m_top = m_base / "top";
  std::string m_parent = m_top + "/run";
  std::string m_dir = m_parent + "/radiolet";
  std::unique_ptr<EventQueue> m_queue;
};

TEST_F(SimFollowedDirectoryTest, ATakenAwayDirectoryReadsAsANewRadioAndASwitchMakesItAgain) {
  removeDirectory();
  EXPECT_EQ(m_queue->next(kDeadlineMs), BTE_STACK_UP) << "what a process starting now would find: a new radio";
  EXPECT_EQ(mode(), BTH_CONNECTABLE);
  ASSERT_EQ(BthSetMode(BTH_POWER_OFF), 0);
  EXPECT_EQ(m_queue->next(0), BTE_STACK_DOWN);
  struct stat st {};
  ASSERT_EQ(::lstat(m_dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(contentOf(m_dir + "/mode"), "0\n");
}

// The way to the radio: top/run/radiolet.
struct Way {
  std::string top;
  std::string parent;
  std::string dir;
};

struct TakeAway : radiolet::test::NamedCase {
  // Takes the directory away from its path; makes again what it took with it above the directory.
  void (*takeAway)(const Way& way);
  void (*remakeAbove)(const Way& way);
};

class SimMadeAgainTest : public SimFollowedDirectoryTest, public ::testing::WithParamInterface<TakeAway> {};

TEST_P(SimMadeAgainTest, TheNewDirectoryIsReadSwitchedAndWatched) {
  const TakeAway& c = GetParam();
  const Way way{m_top, m_parent, m_dir};
  c.takeAway(way);
  ASSERT_EQ(m_queue->next(kDeadlineMs), BTE_STACK_UP);
  c.remakeAbove(way);
  auto other = anotherProcess();
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->setMode(BTH_POWER_OFF), 0);
  EXPECT_EQ(m_queue->next(kDeadlineMs), BTE_STACK_DOWN) << "a switch in the new directory is an event here";
  EXPECT_EQ(mode(), BTH_POWER_OFF);
  // And a switch from here lands in the new directory, where the other process reads it.
  ASSERT_EQ(BthSetMode(BTH_DISCOVERABLE), 0);
  EXPECT_EQ(m_queue->next(0), BTE_STACK_UP);
  DWORD seen = 99;
  ASSERT_EQ(other->getMode(seen), 0);
  EXPECT_EQ(seen, BTH_DISCOVERABLE);
  EXPECT_EQ(contentOf(m_dir + "/mode"), "2\n");
}

void nothingAbove(const Way&) {}
void remakeTheParent(const Way& way) { ASSERT_EQ(::mkdir(way.parent.c_str(), 0700), 0); }
void remakeTopAndParent(const Way& way) {
  ASSERT_EQ(::mkdir(way.top.c_str(), 0700), 0);
  remakeTheParent(way);
}
void moveAway(const std::string& path) { ASSERT_EQ(::rename(path.c_str(), (path + ".old").c_str()), 0); }

INSTANTIATE_TEST_SUITE_P(
    Ways, SimMadeAgainTest,
    ::testing::Values(
        TakeAway{"Removed", [](const Way& way) { std::filesystem::remove_all(way.dir); }, &nothingAbove},
        TakeAway{"MovedAway", [](const Way& way) { moveAway(way.dir); }, &nothingAbove},
        TakeAway{"RemovedWithItsParent", [](const Way& way) { std::filesystem::remove_all(way.parent); },
                 &remakeTheParent},
        TakeAway{"ItsParentMovedAway", [](const Way& way) { moveAway(way.parent); }, &remakeTheParent},
        // The parent goes while the directory moved away is still open here: the kernel tells the parent's
        // own removal only once nothing holds it, so only the folder above it can tell that it went.
        TakeAway{"MovedAwayThenItsParentRemoved", [](const Way& way) { moveAway(way.dir); },
                 [](const Way& way) {
                   std::filesystem::remove_all(way.parent);
                   remakeTheParent(way);
                 }},
        // Further up the way: `mv top top.old; mkdir -p top/run`.
        TakeAway{"AFolderAboveItsParentMovedAway", [](const Way& way) { moveAway(way.top); }, &remakeTopAndParent},
        TakeAway{"AFolderAboveItsParentRemoved", [](const Way& way) { std::filesystem::remove_all(way.top); },
                 &remakeTopAndParent},
        TakeAway{"AFolderAboveMovedAwayThenRemoved",
                 [](const Way& way) {
                   moveAway(way.top);
                   std::filesystem::remove_all(way.top + ".old");
                 },
                 &remakeTopAndParent}),
    radiolet::test::caseName);

// The id of this process's thread named `name`, or 0.
pid_t threadNamed(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) {
      return static_cast<pid_t>(std::stol(task.path().filename()));
    }
  }
  return 0;
}

// How often the thread has gone to sleep (voluntary context switches): every wake ends in one.
long sleepsOf(pid_t tid) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
      return std::stol(line.substr(line.find(':') + 1));
    }
  }
  ADD_FAILURE() << "no voluntary_ctxt_switches for thread " << tid;
  return -1;
}

TEST_F(SimFollowedDirectoryTest, NamesComingAndGoingBesideTheWayWakeNothing) {
  const pid_t watcher = threadNamed("radiolet-sim");
  ASSERT_GT(watcher, 0);
  // A switch from elsewhere that is one event in the directory (a file written beside it, renamed in),
  // and its event awaited: the watcher is then done with everything before it.
  const auto switchFromOutside = [this](const char* content) {
    const std::string written = m_parent + "/written";
    std::ofstream(written) << content;
    ASSERT_EQ(::rename(written.c_str(), (m_dir + "/mode").c_str()), 0);
  };
  switchFromOutside("1\n");
  ASSERT_EQ(m_queue->next(kDeadlineMs), BTE_STACK_UP);
  const long before = sleepsOf(watcher);
  // A busy runtime folder: files and folders made, renamed and removed beside every folder on the way.
  for (int i = 0; i < 200; ++i) {
    for (const std::string& folder : {m_parent, m_top, m_base.path()}) {
      const std::string name = folder + "/neighbour-" + std::to_string(i);
      std::ofstream(name) << "x";
      ASSERT_EQ(::rename(name.c_str(), (name + ".moved").c_str()), 0);
      ASSERT_EQ(::unlink((name + ".moved").c_str()), 0);
      ASSERT_EQ(::mkdir(name.c_str(), 0700), 0);
      ASSERT_EQ(::rmdir(name.c_str()), 0);
    }
  }
  // And again: by its event, the watcher has had every neighbour's event that it would have had.
  switchFromOutside("0\n");
  ASSERT_EQ(m_queue->next(kDeadlineMs), BTE_STACK_DOWN);
  // The switch's own wake, and at most one more where a lock it takes was held for a moment.
  EXPECT_LE(sleepsOf(watcher) - before, 2) << "the watcher woke for names beside the way";
}

TEST(SimFollowedLinkTest, ALinkOnTheWayPointedElsewhereIsFollowed) {
  // top is a link: first to one/, then replaced by a link to two/.
  TempDir base;
  for (const char* folder : {"one", "one/run", "two", "two/run"}) {
    ASSERT_EQ(::mkdir((base / folder).c_str(), 0700), 0);
  }
  ASSERT_EQ(::symlink((base / "one").c_str(), (base / "top").c_str()), 0);
  const std::string dir = base / "top/run/radiolet";
  plat::bluetooth::testing::useBackend(plat::bluetooth::testing::simBackendIn(dir.c_str()));
  {
    EventQueue queue;
    ASSERT_EQ(BthSetMode(BTH_POWER_OFF), 0);
    ASSERT_EQ(queue.next(0), BTE_STACK_DOWN);
    ASSERT_EQ(contentOf(base / "one/run/radiolet/mode"), "0\n");

    ASSERT_EQ(::symlink((base / "two").c_str(), (base / "top.new").c_str()), 0);
    ASSERT_EQ(::rename((base / "top.new").c_str(), (base / "top").c_str()), 0);
    EXPECT_EQ(queue.next(kDeadlineMs), BTE_STACK_UP) << "the way now names no radio: a new one";
    // And what is made at the new end of the way is watched.
    auto other = plat::bluetooth::testing::simBackendIn(dir.c_str());
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->setMode(BTH_POWER_OFF), 0);
    EXPECT_EQ(queue.next(kDeadlineMs), BTE_STACK_DOWN);
    EXPECT_EQ(contentOf(base / "two/run/radiolet/mode"), "0\n");
  }
  plat::bluetooth::testing::useBackend(nullptr);
}

TEST_F(SimFollowedDirectoryTest, TheOldDirectoryMovedAwayIsNotWrittenAnyMore) {
  const std::string old = m_dir + ".old";
  ASSERT_EQ(::rename(m_dir.c_str(), old.c_str()), 0);
  ASSERT_EQ(m_queue->next(kDeadlineMs), BTE_STACK_UP);
  ASSERT_EQ(BthSetMode(BTH_DISCOVERABLE), 0);
  EXPECT_EQ(contentOf(m_dir + "/mode"), "2\n");
  EXPECT_EQ(contentOf(old + "/mode"), "0\n");
}

struct Unfit : radiolet::test::NamedCase {
  // Makes something unfit at the directory's path (it is missing); `aside` is a private directory.
  void (*make)(const std::string& dir, const std::string& aside);
  // Where a switch would have written if it had been let through.
  const char* wouldWrite;  // "dir" or "aside"
};

class SimUnfitTest : public SimFollowedDirectoryTest, public ::testing::WithParamInterface<Unfit> {};

TEST_P(SimUnfitTest, IsRefusedAsAtStartUntilItIsFitAgain) {
  const Unfit& c = GetParam();
  const std::string aside = m_base / "aside";
  ASSERT_EQ(::mkdir(aside.c_str(), 0700), 0);
  removeDirectory();
  ASSERT_EQ(m_queue->next(kDeadlineMs), BTE_STACK_UP);
  c.make(m_dir, aside);
  EXPECT_EQ(m_queue->next(kDeadlineMs), BTE_STACK_DOWN) << "a radio it may not use is down";
  DWORD mode = 99;
  EXPECT_EQ(BthGetMode(&mode), static_cast<int>(ERROR_DEV_NOT_EXIST));
  EXPECT_EQ(BthSetMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_DEV_NOT_EXIST));
  const std::string target = std::string(c.wouldWrite) == "dir" ? m_dir : aside;
  EXPECT_EQ(contentOf(target + "/mode"), "<missing>") << "nothing was written there";

  // Made fit: a private directory of the user's again.
  std::filesystem::remove(m_dir);
  if (std::filesystem::exists(m_dir)) {
    std::filesystem::remove_all(m_dir);
  }
  ASSERT_EQ(::mkdir(m_dir.c_str(), 0700), 0);
  EXPECT_EQ(m_queue->next(kDeadlineMs), BTE_STACK_UP);
  EXPECT_EQ(this->mode(), BTH_CONNECTABLE);
}

INSTANTIATE_TEST_SUITE_P(Things, SimUnfitTest,
                         ::testing::Values(Unfit{"OpenToOthers",
                                                 [](const std::string& dir, const std::string&) {
                                                   ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
                                                   ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
                                                 },
                                                 "dir"},
                                           Unfit{"ALinkToAPrivateDirectory",
                                                 [](const std::string& dir, const std::string& aside) {
                                                   ASSERT_EQ(::symlink(aside.c_str(), dir.c_str()), 0);
                                                 },
                                                 "aside"},
                                           Unfit{"AFile",
                                                 [](const std::string& dir, const std::string&) {
                                                   std::ofstream(dir) << "0\n";
                                                   ASSERT_EQ(::chmod(dir.c_str(), 0600), 0);
                                                 },
                                                 "aside"}),
                         radiolet::test::caseName);

TEST_F(SimFollowedDirectoryTest, ADirectoryOpenedToOthersInPlaceIsRefusedUntilPrivateAgain) {
  ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
  // Off already: being refused is no edge, but the radio cannot be read or switched.
  DWORD mode = 99;
  EXPECT_EQ(BthGetMode(&mode), static_cast<int>(ERROR_DEV_NOT_EXIST));
  EXPECT_EQ(BthSetMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_DEV_NOT_EXIST));
  EXPECT_EQ(contentOf(m_dir + "/mode"), "0\n");
  ASSERT_EQ(::chmod(m_dir.c_str(), 0700), 0);
  ASSERT_EQ(BthSetMode(BTH_DISCOVERABLE), 0);
  EXPECT_EQ(m_queue->next(0), BTE_STACK_UP);
}

}  // namespace
