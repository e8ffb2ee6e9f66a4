// Point-to-point message queues.
#include "platform/msgqueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <vector>

#include "KernelTestSupport.h"
#include "kernel/QueueEnd.h"
#include "kernel/testing/Testing.h"

using namespace kerneltest;

namespace {

// Fills dwSize as well, which CreateMsgQueue checks; a test that wants a bad size overwrites it
// afterwards.
MSGQUEUEOPTIONS options(DWORD maxMessages, DWORD maxMessage, bool read, DWORD flags = MSGQUEUE_NOPRECOMMIT) {
  MSGQUEUEOPTIONS o{};
  o.dwSize = sizeof o;
  o.dwFlags = flags;
  o.dwMaxMessages = maxMessages;
  o.cbMaxMessage = maxMessage;
  o.bReadAccess = read ? TRUE : FALSE;
  return o;
}

// A queue as the monitor makes it (unnamed, read end) and a write end of it, as the stack gets it.
struct QueuePair {
  // The write end is opened from the reader's handle with both limits 0, yet it is held to the
  // limits the queue was made with: a write of 73 bytes to a queue for 72 is refused.
  explicit QueuePair(DWORD maxMessages = 0, DWORD maxMessage = 72, DWORD flags = MSGQUEUE_NOPRECOMMIT) {
    MSGQUEUEOPTIONS o = options(maxMessages, maxMessage, true, flags);
    reader = CreateMsgQueue(nullptr, &o);
    MSGQUEUEOPTIONS w = options(0, 0, false);
    writer = OpenMsgQueue(nullptr, reader, &w);
  }
  ~QueuePair() {
    // A test that closes an end itself sets the member to null, so that the end is not closed a
    // second time here.
    if (reader != nullptr) {
      CloseMsgQueue(reader);
    }
    if (writer != nullptr) {
      CloseMsgQueue(writer);
    }
  }
  // With the default time limit of 0 a full queue fails the write at once. The cast only fits the
  // parameter type of WriteMsgQueue.
  BOOL write(const std::vector<BYTE>& bytes, DWORD timeout = 0, DWORD flags = 0) {
    return WriteMsgQueue(writer, const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), timeout, flags);
  }
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
};

// Contents follow from the index, so a reader can rebuild what it should have got. Byte i is index
// * 31 + i, cut to eight bits: message(7, 9) starts with 217 and ends with 225.
std::vector<BYTE> message(int index, std::size_t size) {
  std::vector<BYTE> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<BYTE>(index * 31 + i);
  }
  return bytes;
}

// Sizes run from 0 to 72 and start again, so empty messages and ones of the full size are both
// covered, and neighbours differ in length. A lost, merged or reordered message then shows up in
// the length or the bytes.
TEST(MsgQueue, MessagesComeOutWholeAndInOrderAcrossThreads) {
  constexpr int kMessages = 500;
  QueuePair q;
  ASSERT_NE(q.reader, nullptr);
  ASSERT_NE(q.writer, nullptr);
  Worker writer([&] {
    for (int i = 0; i < kMessages; ++i) {
      // The queue has no message limit, so these writes need no waiting. A failed one is noticed
      // on the reading side, where the next message would come out in its place.
      q.write(message(i, static_cast<std::size_t>(i % 73)));
    }
  });
  for (int i = 0; i < kMessages; ++i) {
    std::array<BYTE, 72> buffer{};
    // Start values that no message gives, so both must have been written by the call.
    DWORD read = 0xdead, flags = 0xdead;
    ASSERT_TRUE(ReadMsgQueue(q.reader, buffer.data(), 72, &read, kDeadlineMs, &flags)) << i << " " << GetLastError();
    const std::vector<BYTE> expected = message(i, static_cast<std::size_t>(i % 73));
    ASSERT_EQ(read, expected.size()) << i;
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin())) << i;
    EXPECT_EQ(flags, 0u);
  }
  EXPECT_TRUE(writer.finished());
  DWORD read = 0;
  BYTE buffer[72];
  // Nothing may be left over once all the messages have been read.
  EXPECT_FALSE(ReadMsgQueue(q.reader, buffer, 72, &read, 0, nullptr));
}

TEST(MsgQueue, ReadOfAnEmptyQueueTimesOut) {
  QueuePair q;
  BYTE buffer[72];
  DWORD read = 0;
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(ReadMsgQueue(q.reader, buffer, 72, &read, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  const auto start = std::chrono::steady_clock::now();
  // A limit above 0 must really wait: the same error comes back, but no sooner than after 40 ms.
  EXPECT_FALSE(ReadMsgQueue(q.reader, buffer, 72, &read, 40, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
}

TEST(MsgQueue, BlockedReadEndsWhenAMessageArrives) {
  QueuePair q;
  ParkedThreads parked;
  DWORD read = 0;
  BOOL ok = FALSE;
  BYTE buffer[72] = {};
  Worker reader([&] { ok = ReadMsgQueue(q.reader, buffer, 72, &read, INFINITE, nullptr); });
  // Writing only after the reader has blocked makes sure that the message wakes a waiting read and
  // is not simply found by it.
  ASSERT_TRUE(parked.waitUntilParked(reader.id()));
  ASSERT_TRUE(q.write(message(7, 9)));
  ASSERT_TRUE(reader.finished());
  EXPECT_TRUE(ok);
  EXPECT_EQ(read, 9u);
  EXPECT_EQ(buffer[0], message(7, 9)[0]);
}

// The buffer is one byte short for the first message. The read must fail, report 72 as the length
// and consume nothing, so that a retry with enough room gets the whole message and the second one
// still follows it.
TEST(MsgQueue, TooSmallABufferLeavesTheMessageInPlace) {
  QueuePair q;
  ASSERT_TRUE(q.write(message(1, 72)));
  ASSERT_TRUE(q.write(message(2, 3)));
  BYTE buffer[72] = {};
  DWORD read = 0;
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(ReadMsgQueue(q.reader, buffer, 71, &read, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(read, 72u);  // the length it needs
  // Still signalled, as the refused message remains at the head.
  EXPECT_EQ(WaitForSingleObject(q.reader, 0), WAIT_OBJECT_0);
  ASSERT_TRUE(ReadMsgQueue(q.reader, buffer, 72, &read, 0, nullptr));
  EXPECT_EQ(read, 72u);
  EXPECT_EQ(std::memcmp(buffer, message(1, 72).data(), 72), 0);
  ASSERT_TRUE(ReadMsgQueue(q.reader, buffer, 72, &read, 0, nullptr));
  EXPECT_EQ(read, 3u);
}

// One byte over the limit of 72 is refused for its size, and a null pointer with a length of 4 for
// its arguments. A null pointer with length 0 is allowed, both for writing an empty message and
// for reading it.
TEST(MsgQueue, WriterRefusesWhatTheQueueCannotTake) {
  QueuePair q;
  std::vector<BYTE> big = message(0, 73);
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(q.write(big));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_FALSE(WriteMsgQueue(q.writer, nullptr, 4, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WaitForSingleObject(q.reader, 0), WAIT_TIMEOUT);  // nothing got in
  EXPECT_TRUE(WriteMsgQueue(q.writer, nullptr, 0, 0, 0));     // an empty message is a message
  DWORD read = 0xdead;
  EXPECT_TRUE(ReadMsgQueue(q.reader, nullptr, 0, &read, 0, nullptr));
  EXPECT_EQ(read, 0u);
}

TEST(MsgQueue, ZeroMaxMessagesMeansNoLimit) {
  constexpr int kMessages = 10000;
  QueuePair q(0);
  for (int i = 0; i < kMessages; ++i) {
    ASSERT_TRUE(q.write(message(i, 8))) << i;
  }
  EXPECT_EQ(WaitForSingleObject(q.writer, 0), WAIT_OBJECT_0);  // still room
  int count = 0;
  BYTE buffer[72];
  DWORD read = 0;
  // Ends at the first read that fails, which with a time limit of 0 is the one that finds the
  // queue empty.
  while (ReadMsgQueue(q.reader, buffer, 72, &read, 0, nullptr)) {
    ++count;
  }
  EXPECT_EQ(count, kMessages);
}

TEST(MsgQueue, AFullQueueMakesWritersWaitForRoom) {
  // Room for two messages, so the third write is the first that cannot go in.
  QueuePair q(2);
  ASSERT_TRUE(q.write(message(1, 4)));
  ASSERT_TRUE(q.write(message(2, 4)));
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(q.write(message(3, 4), 0));
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(q.writer, 0), WAIT_TIMEOUT);  // the write end is signalled only with room

  ParkedThreads parked;
  BOOL ok = FALSE;
  Worker writer([&] { ok = q.write(message(3, 4), kDeadlineMs); });
  // The writer has to be seen blocking first; otherwise the read below could make room before it
  // tried, and no waiting would be tested.
  ASSERT_TRUE(parked.waitUntilParked(writer.id()));
  EXPECT_FALSE(writer.finished(0));
  BYTE buffer[72];
  DWORD read = 0;
  // Takes message 1, which is the room the blocked writer needs.
  ASSERT_TRUE(ReadMsgQueue(q.reader, buffer, 72, &read, 0, nullptr));
  ASSERT_TRUE(writer.finished());
  EXPECT_TRUE(ok);
  // The late message must come after the one already queued. The first bytes tell them apart: 62
  // for message 2 and 93 for message 3.
  for (int expected : {2, 3}) {
    ASSERT_TRUE(ReadMsgQueue(q.reader, buffer, 72, &read, 0, nullptr));
    EXPECT_EQ(buffer[0], message(expected, 4)[0]);
  }
}

TEST(MsgQueue, ReadEndIsSignalledExactlyWhileItHoldsAMessage) {
  QueuePair q;
  // Manual-reset and already set, so it always answers at index 1. A wait on the list therefore
  // reports 1 exactly when the queue at index 0 is empty.
  Owned stop(makeEvent(true, true));
  const HANDLE list[2] = {q.reader, stop.get()};
  BYTE buffer[72];
  DWORD read = 0;
  EXPECT_EQ(WaitForSingleObject(q.reader, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForMultipleObjects(2, list, FALSE, 0), WAIT_OBJECT_0 + 1);
  ASSERT_TRUE(q.write(message(1, 72)));
  ASSERT_TRUE(q.write(message(2, 72)));
  // Both messages must be read before the end stops being signalled; the first read still leaves
  // one waiting.
  for (int left = 2; left > 0; --left) {
    // Waiting does not take a message: the queue is reported before the stop event every time.
    EXPECT_EQ(WaitForMultipleObjects(2, list, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, list, FALSE, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ReadMsgQueue(q.reader, buffer, 72, &read, 0, nullptr));
  }
  EXPECT_EQ(WaitForSingleObject(q.reader, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForMultipleObjects(2, list, FALSE, 0), WAIT_OBJECT_0 + 1);
}

TEST(MsgQueue, AWaitOnEndsAndEventsInAnyOrderReportsTheLowestSignalled) {
  // A read end and an event tell their state without a system call; a write end is asked through its
  // descriptor. However they mix, the answer is the lowest index signalled.
  QueuePair q(1);
  // Manual-reset, so a wait that reports it does not change the state set up for the case.
  Owned stop(makeEvent(true, false));
  struct Case {
    const char* name;
    bool message;  // one waits (the queue is then full: the write end has no room)
    bool stopped;
    std::vector<int> order;  // 0 reader, 1 writer, 2 stop event
    DWORD expected;
  };
  // The queue holds one message, so having one makes the read end signalled and the write end not.
  // In NoRoomBeforeAMessage the list is writer, reader: index 0 has no room, index 1 has a
  // message, and the answer is WAIT_OBJECT_0 + 1.
  const Case cases[] = {
      {"EmptyAndRunning", false, false, {0, 2}, WAIT_TIMEOUT},
      {"AMessageBeforeTheStop", true, true, {0, 2}, WAIT_OBJECT_0},
      {"TheStopBeforeAMessage", true, true, {2, 0}, WAIT_OBJECT_0},
      {"TheStopAfterAnEmptyQueue", false, true, {0, 2}, WAIT_OBJECT_0 + 1},
      {"RoomBeforeAKnownStop", false, true, {1, 2}, WAIT_OBJECT_0},
      {"NoRoomBeforeAKnownStop", true, true, {1, 2}, WAIT_OBJECT_0 + 1},
      {"NoRoomBeforeAMessage", true, false, {1, 0}, WAIT_OBJECT_0 + 1},
      {"NothingAtAll", true, false, {1, 2}, WAIT_TIMEOUT},
  };
  BYTE buffer[72];
  DWORD read = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.message) {
      ASSERT_TRUE(q.write(message(1, 72)));
    }
    c.stopped ? SetEvent(stop.get()) : ResetEvent(stop.get());
    const HANDLE all[3] = {q.reader, q.writer, stop.get()};
    std::vector<HANDLE> list;
    for (int i : c.order) {
      list.push_back(all[i]);
    }
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(list.size()), list.data(), FALSE, 0), c.expected);
    // Empties the queue again, so the next case starts without a message and with room for one.
    if (c.message) {
      ASSERT_TRUE(ReadMsgQueue(q.reader, buffer, 72, &read, 0, nullptr));
    }
  }
}

// The error separates two mistakes: the wrong end of a real queue gives ERROR_ACCESS_DENIED, while
// a handle that is no queue at all gives ERROR_INVALID_HANDLE.
TEST(MsgQueue, EachEndDoesOnlyItsOwnJob) {
  QueuePair q;
  BYTE buffer[72] = {};
  DWORD read = 0;
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(WriteMsgQueue(q.reader, buffer, 4, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(ReadMsgQueue(q.writer, buffer, 72, &read, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  Owned event(makeEvent(true, false));
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(CloseMsgQueue(event.get()));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // The refused CloseMsgQueue must not have closed the event on the way.
  EXPECT_TRUE(plat::kernel::testing::isOpenHandle(event.get()));
  EXPECT_FALSE(WriteMsgQueue(event.get(), buffer, 4, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(MsgQueue, CreateRefusesBadOptions) {
  struct Case {
    const char* what;
    DWORD size;
    DWORD flags;
    DWORD maxMessage;
    bool nullOptions;
  };
  const Case cases[] = {
      {"no options", 20, MSGQUEUE_NOPRECOMMIT, 72, true},      {"size 0", 0, MSGQUEUE_NOPRECOMMIT, 72, false},
      {"size 19", 19, MSGQUEUE_NOPRECOMMIT, 72, false},        {"unknown flag", 20, 0x100, 72, false},
      {"no message fits", 20, MSGQUEUE_NOPRECOMMIT, 0, false},
  };
  // Compared again at the end, so a refused create that left a handle open is caught.
  const std::size_t before = plat::kernel::testing::openHandleCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MSGQUEUEOPTIONS o = options(0, c.maxMessage, true, c.flags);
    // Overwrites the correct size that options filled in. A size of 19 is one byte less than the
    // structure's five 4-byte fields.
    o.dwSize = c.size;
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(CreateMsgQueue(nullptr, c.nullOptions ? nullptr : &o), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(plat::kernel::testing::openHandleCount(), before);
}

// The first create makes the queue and the second joins it by name as the other end. As with
// events, only ERROR_ALREADY_EXISTS tells the caller so, and both calls return a handle.
TEST(MsgQueue, NamedQueuesMeetByName) {
  MSGQUEUEOPTIONS r = options(0, 16, true);
  MSGQUEUEOPTIONS w = options(0, 16, false);
  HANDLE reader = CreateMsgQueue(u"radiolet-test-queue", &r);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE writer = CreateMsgQueue(u"radiolet-test-queue", &w);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  ASSERT_NE(reader, nullptr);
  ASSERT_NE(writer, nullptr);
  BYTE out[4] = {1, 2, 3, 4};
  // The alert flag belongs to the message: it is given with the write and must come back through
  // the flags of the read.
  ASSERT_TRUE(WriteMsgQueue(writer, out, 4, 0, MSGQUEUE_MSGALERT));
  BYTE in[16] = {};
  DWORD read = 0, flags = 0;
  ASSERT_TRUE(ReadMsgQueue(reader, in, 16, &read, 0, &flags));
  EXPECT_EQ(read, 4u);
  EXPECT_EQ(in[3], 4);
  EXPECT_EQ(flags, MSGQUEUE_MSGALERT);
  EXPECT_TRUE(CloseMsgQueue(writer));
  EXPECT_TRUE(CloseMsgQueue(reader));
  // The handle died with the first close, so a second one is refused.
  EXPECT_FALSE(CloseMsgQueue(reader));
}

// Without a read end a write normally fails with ERROR_PIPE_NOT_CONNECTED. With
// MSGQUEUE_ALLOW_BROKEN given at creation the same write succeeds and leaves the last error
// untouched.
TEST(MsgQueue, WritesFailOnceNoReadEndIsLeft) {
  for (bool allowBroken : {false, true}) {
    SCOPED_TRACE(allowBroken ? "broken allowed" : "broken refused");
    QueuePair q(0, 72, MSGQUEUE_NOPRECOMMIT | (allowBroken ? MSGQUEUE_ALLOW_BROKEN : 0));
    ASSERT_TRUE(CloseMsgQueue(q.reader));
    q.reader = nullptr;
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(q.write(message(1, 4)), allowBroken ? TRUE : FALSE);
    EXPECT_EQ(GetLastError(), allowBroken ? ERROR_SUCCESS : ERROR_PIPE_NOT_CONNECTED);
  }
}

TEST(MsgQueue, AWriterWaitingForRoomFailsWhenTheReaderGoes) {
  QueuePair q(1);
  ASSERT_TRUE(q.write(message(1, 4)));
  ParkedThreads parked;
  // Starts as TRUE, so that FALSE afterwards must come from the failed write.
  BOOL ok = TRUE;
  DWORD error = 0;
  Worker writer([&] {
    ok = q.write(message(2, 4), kDeadlineMs);
    // Taken on the worker, as the main thread has a last error of its own.
    error = GetLastError();
  });
  ASSERT_TRUE(parked.waitUntilParked(writer.id()));
  // Closing the last read end must wake the blocked writer with an error. If it did not, the
  // writer would sleep on until its own time limit.
  ASSERT_TRUE(CloseMsgQueue(q.reader));
  q.reader = nullptr;
  ASSERT_TRUE(writer.finished());
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, ERROR_PIPE_NOT_CONNECTED);
}

TEST(MsgQueue, TestHookFailsExactlyTheNextCreates) {
  MSGQUEUEOPTIONS o = options(0, 72, true);
  // Arms the hook for one create only, so the next call with the same options must succeed.
  plat::kernel::testing::failNextCreateMsgQueue(1);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(CreateMsgQueue(nullptr, &o), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_OUTOFMEMORY);
  HANDLE next = CreateMsgQueue(nullptr, &o);
  EXPECT_NE(next, nullptr);
  EXPECT_TRUE(CloseMsgQueue(next));
}

TEST(MsgQueue, InfoTellsTheLimitsTheEndsAndHowManyMessagesWait) {
  QueuePair pair(5, 72);
  MSGQUEUEINFO info{};
  // Has to be set before the call, which refuses a size that is too small.
  info.dwSize = sizeof info;
  ASSERT_TRUE(GetMsgQueueInfo(pair.reader, &info));
  EXPECT_EQ(info.dwMaxMessages, 5u);
  EXPECT_EQ(info.cbMaxMessage, 72u);
  EXPECT_EQ(info.dwFlags, MSGQUEUE_NOPRECOMMIT);
  EXPECT_EQ(info.dwCurrentMessages, 0u);
  // One of each, since QueuePair opens one read end and one write end.
  EXPECT_EQ(info.wNumReaders, 1u);
  EXPECT_EQ(info.wNumWriters, 1u);
  ASSERT_TRUE(pair.write(message(1, 10)));
  // An empty message counts like any other, so two are now waiting.
  ASSERT_TRUE(pair.write(message(2, 0)));
  // Asked through the write end this time: the count belongs to the queue, and either end can
  // report it.
  ASSERT_TRUE(GetMsgQueueInfo(pair.writer, &info));
  EXPECT_EQ(info.dwCurrentMessages, 2u);
  BYTE buffer[72];
  DWORD bytes = 0;
  ASSERT_TRUE(ReadMsgQueue(pair.reader, buffer, sizeof buffer, &bytes, 0, nullptr));
  ASSERT_TRUE(GetMsgQueueInfo(pair.reader, &info));
  EXPECT_EQ(info.dwCurrentMessages, 1u);

  MSGQUEUEINFO small{};
  // One byte less than the structure, which must be refused like a null pointer.
  small.dwSize = sizeof small - 1;
  EXPECT_FALSE(GetMsgQueueInfo(pair.reader, &small));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(GetMsgQueueInfo(pair.reader, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(GetMsgQueueInfo(nullptr, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// This route works on the end objects themselves, without a handle for the writer. Its write
// returns the error code directly, where WriteMsgQueue reports it through the last error.
TEST(MsgQueue, OtherAreasWriteThroughTheQueueEndApi) {
  MSGQUEUEOPTIONS o = options(0, 72, true);
  HANDLE reader = CreateMsgQueue(nullptr, &o);
  ASSERT_NE(reader, nullptr);
  Owned event(makeEvent(true, false));
  // A handle of another kind and a null handle both give null, so callers need only the one check.
  EXPECT_EQ(plat::kernel::findQueueEnd(event.get()), nullptr);
  EXPECT_EQ(plat::kernel::findQueueEnd(nullptr), nullptr);

  std::shared_ptr<plat::kernel::QueueEnd> end = plat::kernel::findQueueEnd(reader);
  ASSERT_NE(end, nullptr);
  EXPECT_TRUE(end->isReadEnd());
  // Passing false asks for a write end on the same queue.
  std::shared_ptr<plat::kernel::QueueEnd> writer = end->openOther(false);
  // Gives up the test's own share of the read end, so that closing the handle below really leaves
  // the queue without a reader.
  end.reset();
  EXPECT_FALSE(writer->isReadEnd());
  const BYTE record[72] = {0x90, 0x01};
  // The length 73 is over the queue's limit of 72, so the write is refused and the record read
  // below is the first one in the queue.
  EXPECT_EQ(writer->write(record, 73, 0, 0), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(writer->write(record, 72, 0, 0), ERROR_SUCCESS);
  BYTE in[72] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadMsgQueue(reader, in, 72, &read, 0, nullptr));
  EXPECT_EQ(read, 72u);
  EXPECT_EQ(in[0], 0x90);
  // The program closes its read end; the stack's writer then learns that nobody reads any more.
  EXPECT_TRUE(CloseMsgQueue(reader));
  EXPECT_EQ(writer->write(record, 72, 0, 0), ERROR_PIPE_NOT_CONNECTED);
}

}  // namespace
