// CRadioStateMonitor on the real kernel and stack: records written into its queue become callback calls
// on its worker thread, until Stop; failures of the platform end the worker quietly.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <boost/bind/bind.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "Deadline.h"
#include "DrivenBackend.h"
#include "Latch.h"
#include "NamedCase.h"
#include "RadioStateMonitor.h"
#include "SimRadio.h"
#include "bluetooth/testing/Testing.h"
#include "kernel/testing/Testing.h"
#include "platform/bluetooth.h"
#include "platform/msgqueue.h"

namespace {

namespace bt = plat::bluetooth::testing;
namespace kt = plat::kernel::testing;
using radiolet::test::Latch;

using radiolet::test::kDeadline;

// Every call of the callback, with the thread it ran on.
class Recorder {
 public:
  void OnRadioState(bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(on);
    m_threads.push_back(GetCurrentThreadId());
    m_changed.notify_all();
  }
  // The calls once there are at least n of them, or what there is at the deadline.
  std::vector<bool> WaitFor(std::size_t n) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, kDeadline, [&] { return m_calls.size() >= n; });
    return m_calls;
  }
  std::vector<bool> Calls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }
  std::vector<DWORD> Threads() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_threads;
  }
  RadioStateCallback Callback() { return boost::bind(&Recorder::OnRadioState, this, boost::placeholders::_1); }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<bool> m_calls;
  std::vector<DWORD> m_threads;
};

// Records every call; the first one holds the worker until release(), so what comes after piles up in
// its queue.
class FirstCallHolds {
 public:
  RadioStateCallback Callback() {
    return [this](bool on) {
      bool first;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(on);
        first = m_calls.size() == 1;
      }
      if (first) {
        m_held.open();
        m_release.wait(kDeadline);
      }
    };
  }
  // True once the first call is being held.
  bool WaitUntilHeld() { return m_held.wait(kDeadline); }
  void Release() { m_release.open(); }
  std::vector<bool> Calls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }

 private:
  std::mutex m_mutex;
  std::vector<bool> m_calls;
  Latch m_held;
  Latch m_release;
};

class RadioStateMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_testThread = GetCurrentThreadId();
    m_backend = radiolet::test::useDrivenBackend(false);
  }
  void TearDown() override {
    kt::onWaitBlocks(nullptr);
    bt::observeStops(nullptr);
    bt::failNotificationRequests(0);
    kt::failNextCreateMsgQueue(0);
    kt::failNextCreateThread(0);
    kt::failNextCreateEvent(0);
    bt::useBackend(nullptr);
  }

  // Starts the monitor and returns once its worker waits on its queue (so it is registered).
  void StartListening(CRadioStateMonitor& monitor, RadioStateCallback callback) {
    auto parked = std::make_shared<Latch>();
    const DWORD testThread = m_testThread;
    kt::onWaitBlocks([parked, testThread](DWORD thread) {
      if (thread != testThread) {
        parked->open();
      }
    });
    monitor.Start(callback);
    ASSERT_TRUE(parked->wait(kDeadline)) << "the worker never waited";
    kt::onWaitBlocks(nullptr);
  }
  void StartListening(CRadioStateMonitor& monitor, Recorder& recorder) { StartListening(monitor, recorder.Callback()); }

  // Runs Stop on this thread; the held first call is released by this thread itself, once Stop has set
  // the stop event and blocks on the worker's end.
  void StopReleasingOnceItBlocks(CRadioStateMonitor& monitor, FirstCallHolds& callback) {
    const DWORD testThread = m_testThread;
    kt::onWaitBlocks([&callback, testThread](DWORD thread) {
      if (thread == testThread) {
        callback.Release();
      }
    });
    monitor.Stop();
    kt::onWaitBlocks(nullptr);
  }

  // Runs Stop with a deadline. A Stop that does not return leaves a worker running on this monitor, so
  // the test process cannot go on safely: it ends at once, failed, instead of hanging.
  static bool StopWithin(CRadioStateMonitor& monitor) {
    auto stopping = std::async(std::launch::async, [&] {
      s_stopperThread = GetCurrentThreadId();
      monitor.Stop();
    });
    if (stopping.wait_for(kDeadline) != std::future_status::ready) {
      std::fprintf(stderr, "FAILED: CRadioStateMonitor::Stop did not return\n");
      std::_Exit(1);
    }
    return true;
  }

  static void Write(DWORD id) {
    BTEVENT event{};
    event.dwEventId = id;
    ASSERT_EQ(bt::writeToRegisteredQueues(&event, sizeof(event)), 1u);
  }

  DWORD m_testThread = 0;
  // The thread that StopWithin runs Stop on, known before Stop waits there.
  static inline std::atomic<DWORD> s_stopperThread{0};
  std::shared_ptr<radiolet::test::DrivenBackend::State> m_backend;
};

struct RecordCase : radiolet::test::NamedCase {
  std::vector<DWORD> ids;
  std::vector<bool> calls;
};

class MonitorRecordTest : public RadioStateMonitorTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(MonitorRecordTest, EachRecordIsOneCallTrueOnlyForStackUp) {
  const RecordCase& c = GetParam();
  CRadioStateMonitor monitor;
  Recorder recorder;
  StartListening(monitor, recorder);
  for (DWORD id : c.ids) {
    Write(id);
  }
  EXPECT_EQ(recorder.WaitFor(c.calls.size()), c.calls);
  ASSERT_TRUE(StopWithin(monitor));
  EXPECT_EQ(recorder.Calls(), c.calls);
  for (DWORD thread : recorder.Threads()) {
    EXPECT_NE(thread, m_testThread) << "the callback ran on the owner's thread";
  }
}

INSTANTIATE_TEST_SUITE_P(Records, MonitorRecordTest,
                         ::testing::Values(RecordCase{"StackUp", {BTE_STACK_UP}, {true}},
                                           RecordCase{"StackDown", {BTE_STACK_DOWN}, {false}},
                                           RecordCase{"IdZero", {0}, {false}}, RecordCase{"OtherId", {402}, {false}},
                                           RecordCase{"UpTwiceIsTwoCalls", {BTE_STACK_UP, BTE_STACK_UP}, {true, true}},
                                           RecordCase{"InQueueOrder",
                                                      {BTE_STACK_DOWN, BTE_STACK_UP, 7, BTE_STACK_UP},
                                                      {false, true, false, true}}),
                         radiolet::test::caseName);

TEST_F(RadioStateMonitorTest, EmptyRecordGivesNoCall) {
  CRadioStateMonitor monitor;
  Recorder recorder;
  StartListening(monitor, recorder);
  ASSERT_EQ(bt::writeToRegisteredQueues(nullptr, 0), 1u);
  Write(BTE_STACK_UP);  // read after the empty one: when it is reported, the empty one was read
  EXPECT_EQ(recorder.WaitFor(1), std::vector<bool>{true});
  ASSERT_TRUE(StopWithin(monitor));
  EXPECT_EQ(recorder.Calls(), std::vector<bool>{true});
}

TEST_F(RadioStateMonitorTest, StackEdgesReachTheCallback) {
  CRadioStateMonitor monitor;
  Recorder recorder;
  StartListening(monitor, recorder);
  m_backend->report(true);
  m_backend->report(false);
  EXPECT_EQ(recorder.WaitFor(2), (std::vector<bool>{true, false}));
  ASSERT_TRUE(StopWithin(monitor));
}

TEST_F(RadioStateMonitorTest, RecordsQueuedBeforeStopAreAllReportedBeforeItReturns) {
  CRadioStateMonitor monitor;
  // The first call holds the worker until Stop is waiting, so the other records are still queued when
  // the stop event is set.
  FirstCallHolds callback;
  StartListening(monitor, callback.Callback());
  Write(BTE_STACK_UP);
  ASSERT_TRUE(callback.WaitUntilHeld());
  const DWORD queued[] = {BTE_STACK_DOWN, BTE_STACK_UP, BTE_STACK_DOWN, 0, BTE_STACK_UP};
  for (DWORD id : queued) {
    Write(id);
  }
  StopReleasingOnceItBlocks(monitor, callback);
  EXPECT_EQ(callback.Calls(), (std::vector<bool>{true, false, true, false, false, true}));
}

// On the stop event the worker reads what is queued at that moment to the end, and only then stops the
// notifications, then closes the queue.
TEST_F(RadioStateMonitorTest, WhatIsQueuedAtTheStopIsReadBeforeTheNotificationsStop) {
  CRadioStateMonitor monitor;
  FirstCallHolds callback;
  StartListening(monitor, callback.Callback());
  Write(BTE_STACK_UP);
  ASSERT_TRUE(callback.WaitUntilHeld());
  const DWORD queued[] = {BTE_STACK_DOWN, BTE_STACK_UP, BTE_STACK_DOWN};
  for (DWORD id : queued) {
    Write(id);
  }
  // Written by the worker inside StopBluetoothNotifications, read here once Stop has joined it.
  std::vector<bool> reportedAtStop;
  bool stopped = false;
  std::size_t queuedAtStop = 99;
  bt::observeStops([&](HANDLE, HANDLE queue) {
    stopped = true;
    reportedAtStop = callback.Calls();
    MSGQUEUEINFO info{};
    info.dwSize = sizeof(info);
    if (GetMsgQueueInfo(queue, &info)) {
      queuedAtStop = info.dwCurrentMessages;
    }
  });
  StopReleasingOnceItBlocks(monitor, callback);
  bt::observeStops(nullptr);
  ASSERT_TRUE(stopped) << "the notifications were never stopped";
  EXPECT_EQ(reportedAtStop, (std::vector<bool>{true, false, true, false}))
      << "the notifications stopped before what was queued had been read";
  EXPECT_EQ(queuedAtStop, 0u);
}

TEST_F(RadioStateMonitorTest, StopReturnsWhileEventsKeepComing) {
  CRadioStateMonitor monitor;
  Recorder recorder;
  StartListening(monitor, recorder);
  std::atomic<bool> writing{true};
  // A stack that never goes quiet: the queue is never empty when the worker looks at it.
  std::thread flood([&] {
    BTEVENT event{};
    event.dwEventId = BTE_STACK_UP;
    while (writing.load()) {
      bt::writeToRegisteredQueues(&event, sizeof(event));
    }
  });
  ASSERT_FALSE(recorder.WaitFor(100).size() < 100) << "the flood never reached the callback";
  ASSERT_TRUE(StopWithin(monitor));
  const std::size_t reported = recorder.Calls().size();
  EXPECT_EQ(bt::registeredQueueCount(), 0u) << "the request outlived Stop";
  writing = false;
  flood.join();
  EXPECT_EQ(recorder.Calls().size(), reported) << "a call came after Stop returned";
}

TEST_F(RadioStateMonitorTest, StopBeforeStartReturnsAndALaterStartStillWorks) {
  CRadioStateMonitor monitor;
  ASSERT_TRUE(StopWithin(monitor));
  Recorder recorder;
  StartListening(monitor, recorder);  // Start resets the event that the early Stop set
  Write(BTE_STACK_DOWN);
  EXPECT_EQ(recorder.WaitFor(1), std::vector<bool>{false});
  ASSERT_TRUE(StopWithin(monitor));
  ASSERT_TRUE(StopWithin(monitor)) << "a second Stop did not return";
}

TEST_F(RadioStateMonitorTest, StartAfterStopRunsANewWorkerWithANewQueue) {
  CRadioStateMonitor monitor;
  Recorder first;
  std::vector<HANDLE> queues;
  bt::observeStops([&](HANDLE, HANDLE queue) { queues.push_back(queue); });

  StartListening(monitor, first);
  ASSERT_TRUE(StopWithin(monitor));
  EXPECT_EQ(bt::registeredQueueCount(), 0u);
  const std::size_t handlesAfterFirstRun = kt::openHandleCount();

  Recorder second;
  StartListening(monitor, second);
  EXPECT_EQ(bt::registeredQueueCount(), 1u);
  Write(BTE_STACK_UP);
  EXPECT_EQ(second.WaitFor(1), std::vector<bool>{true});
  ASSERT_TRUE(StopWithin(monitor));
  EXPECT_TRUE(first.Calls().empty()) << "the old callback was called";
  ASSERT_EQ(queues.size(), 2u);
  EXPECT_NE(queues[0], queues[1]) << "the second run reused the first run's queue";
  EXPECT_FALSE(kt::isOpenHandle(queues[0]));
  EXPECT_FALSE(kt::isOpenHandle(queues[1]));
  // The ended first worker's thread handle was closed when the second replaced it.
  EXPECT_EQ(kt::openHandleCount(), handlesAfterFirstRun);
}

TEST_F(RadioStateMonitorTest, NotificationsStopBeforeTheQueueCloses) {
  struct Case {
    const char* name;
    DWORD requestFailure;
  };
  for (const Case& c : {Case{"registered", 0}, Case{"request failed", ERROR_NOT_ENOUGH_MEMORY}}) {
    SCOPED_TRACE(c.name);
    bt::failNotificationRequests(c.requestFailure);
    std::vector<std::pair<HANDLE, std::size_t>> stops;
    HANDLE seenQueue = nullptr;
    bool queueOpenAtStop = false;
    bt::observeStops([&](HANDLE notification, HANDLE queue) {
      stops.emplace_back(notification, kt::openHandleCount());
      seenQueue = queue;
      queueOpenAtStop = queue != nullptr && kt::isOpenHandle(queue);
    });
    CRadioStateMonitor monitor;
    Recorder recorder;
    StartListening(monitor, recorder);
    EXPECT_EQ(bt::registeredQueueCount(), c.requestFailure == 0 ? 1u : 0u);
    ASSERT_TRUE(StopWithin(monitor));
    ASSERT_EQ(stops.size(), 1u) << "StopBluetoothNotifications calls";
    // Closing the queue after the stop is what took the count down by one.
    EXPECT_EQ(stops[0].second, kt::openHandleCount() + 1);
    if (c.requestFailure == 0) {
      EXPECT_NE(stops[0].first, nullptr);
      EXPECT_TRUE(queueOpenAtStop);
      EXPECT_FALSE(kt::isOpenHandle(seenQueue));
    } else {
      EXPECT_EQ(stops[0].first, nullptr) << "the failed request's null handle is what gets stopped";
    }
    EXPECT_TRUE(recorder.Calls().empty());
    bt::observeStops(nullptr);
    bt::failNotificationRequests(0);
  }
}

TEST_F(RadioStateMonitorTest, QueueThatCannotBeCreatedEndsTheWorkerAtOnce) {
  bool stopped = false;
  bt::observeStops([&](HANDLE, HANDLE) { stopped = true; });
  const std::size_t handlesBefore = kt::openHandleCount();
  // Any wait the worker blocks in: without a queue it must end, not wait (not even for the stop event).
  std::atomic<int> workerWaits{0};
  const DWORD testThread = m_testThread;
  kt::onWaitBlocks([&workerWaits, testThread](DWORD thread) {
    if (thread != testThread && thread != s_stopperThread.load()) {
      ++workerWaits;
    }
  });
  kt::failNextCreateMsgQueue(1);
  CRadioStateMonitor monitor;
  Recorder recorder;
  monitor.Start(recorder.Callback());
  ASSERT_TRUE(StopWithin(monitor));
  kt::onWaitBlocks(nullptr);
  EXPECT_EQ(workerWaits.load(), 0) << "the worker waited instead of ending at once";
  EXPECT_FALSE(stopped) << "notifications were asked for without a queue";
  EXPECT_EQ(bt::registeredQueueCount(), 0u);
  EXPECT_TRUE(recorder.Calls().empty());
  // Left open: the stop event and the ended worker's thread handle, nothing of the run.
  EXPECT_EQ(kt::openHandleCount(), handlesBefore + 2);
}

TEST_F(RadioStateMonitorTest, ThreadThatCannotBeCreatedGivesNoCallsAndStopReturns) {
  kt::failNextCreateThread(1);
  CRadioStateMonitor monitor;
  Recorder recorder;
  monitor.Start(recorder.Callback());
  EXPECT_EQ(bt::registeredQueueCount(), 0u);
  ASSERT_TRUE(StopWithin(monitor));
  EXPECT_TRUE(recorder.Calls().empty());
}

TEST_F(RadioStateMonitorTest, DestructionClosesEverythingItHeld) {
  const std::size_t handlesBefore = kt::openHandleCount();
  {
    CRadioStateMonitor monitor;
    Recorder recorder;
    StartListening(monitor, recorder);
    ASSERT_TRUE(StopWithin(monitor));
  }
  EXPECT_EQ(kt::openHandleCount(), handlesBefore);
}

TEST_F(RadioStateMonitorTest, BurstWhileTheCallbackIsBusyLosesNoEvent) {
  CRadioStateMonitor monitor;
  FirstCallHolds callback;
  StartListening(monitor, callback.Callback());
  m_backend->report(true);
  ASSERT_TRUE(callback.WaitUntilHeld());
  // Far more stack edges than a queue of a few messages holds, all while the worker cannot read.
  std::vector<bool> expected{true};
  for (int k = 0; k < 200; ++k) {
    const bool on = k % 2 != 0;
    m_backend->report(on);
    expected.push_back(on);
  }
  callback.Release();
  ASSERT_TRUE(StopWithin(monitor));  // queued events are reported before Stop returns
  EXPECT_EQ(callback.Calls().size(), expected.size());
  EXPECT_EQ(callback.Calls(), expected);
}

TEST_F(RadioStateMonitorTest, WaitThatFailsEndsTheWorkerOnItsOwn) {
  // Without its stop event the worker's first wait fails (a null handle in its list).
  Latch ended;
  bt::observeStops([&](HANDLE, HANDLE) { ended.open(); });
  kt::failNextCreateEvent(1);
  CRadioStateMonitor monitor;
  Recorder recorder;
  monitor.Start(recorder.Callback());
  // The worker gives its request back when it leaves its loop: nobody has asked it to stop yet.
  if (!ended.wait(kDeadline)) {
    // A worker that goes on after a failed wait never ends; the monitor cannot be destroyed under it.
    std::fprintf(stderr, "FAILED: the worker did not end after its wait failed\n");
    std::_Exit(1);
  }
  ASSERT_TRUE(StopWithin(monitor));
  EXPECT_EQ(bt::registeredQueueCount(), 0u);
  EXPECT_TRUE(recorder.Calls().empty());
}

// The stop event is the one handle a monitor makes when it is built.
HANDLE stopEventOf(const std::vector<HANDLE>& before, const std::vector<HANDLE>& after) {
  std::vector<HANDLE> made;
  for (HANDLE handle : after) {
    if (std::find(before.begin(), before.end(), handle) == before.end()) {
      made.push_back(handle);
    }
  }
  EXPECT_EQ(made.size(), 1u) << "the monitor made other handles than its stop event";
  return made.empty() ? nullptr : made.front();
}

struct StopCase : radiolet::test::NamedCase {
  bool startFirst;
};

class StopEventTest : public RadioStateMonitorTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopEventTest, OnceSetStaysSetForEveryLaterWaitUntilStart) {
  const std::vector<HANDLE> before = kt::openHandles();
  CRadioStateMonitor monitor;
  HANDLE stop = stopEventOf(before, kt::openHandles());
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(WaitForSingleObject(stop, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "set before any Stop";
  Recorder recorder;
  if (GetParam().startFirst) {
    StartListening(monitor, recorder);
  }
  ASSERT_TRUE(StopWithin(monitor));
  // Whoever waits on it, however often: a wait does not use the stop up.
  for (int wait = 0; wait < 3; ++wait) {
    EXPECT_EQ(WaitForSingleObject(stop, 0), WAIT_OBJECT_0) << "wait " << wait;
  }
  ASSERT_TRUE(StopWithin(monitor));
  EXPECT_EQ(WaitForSingleObject(stop, 0), WAIT_OBJECT_0);
  // Start resets it, and the new worker then listens until told again.
  StartListening(monitor, recorder);
  EXPECT_EQ(WaitForSingleObject(stop, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  Write(BTE_STACK_UP);
  EXPECT_EQ(recorder.WaitFor(1), std::vector<bool>{true});
  ASSERT_TRUE(StopWithin(monitor));
}

INSTANTIATE_TEST_SUITE_P(Runs, StopEventTest,
                         ::testing::Values(StopCase{"AfterARun", true}, StopCase{"BeforeAnyStart", false}),
                         radiolet::test::caseName);

using RadioStateMonitorOnSimulatedRadio = RadioStateMonitorTest;

TEST_F(RadioStateMonitorOnSimulatedRadio, FollowsEverySwitchOfTheRadio) {
  radiolet::test::SimRadio radio;  // in place of the fixture's driven backend
  CRadioStateMonitor monitor;
  Recorder recorder;
  StartListening(monitor, recorder);

  // 2 to 1 is no stack event: the off that follows is the third call.
  for (DWORD mode : {BTH_POWER_OFF, BTH_DISCOVERABLE, BTH_CONNECTABLE, BTH_POWER_OFF}) {
    ASSERT_EQ(BthSetMode(mode), 0);
  }
  EXPECT_EQ(recorder.WaitFor(3), (std::vector<bool>{false, true, false}));
  monitor.Stop();
  EXPECT_EQ(recorder.Calls(), (std::vector<bool>{false, true, false}));
}

}  // namespace
