// The deque behind posted messages and headless commands: its descriptor is readable exactly while
// anything waits, whichever way the items leave.
#include <gtest/gtest.h>
#include <poll.h>

#include <string>
#include <vector>

#include "kernel/SignalledDeque.h"

namespace {

// Whether the descriptor is readable now; looks, does not wait.
bool readable(int fd) {
  // Only POLLIN is requested, yet poll also returns 1 for conditions such as POLLNVAL on a bad
  // descriptor, so the revents check keeps those from passing as readable. The zero timeout makes
  // it return at once.
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

TEST(SignalledDeque, ReadableExactlyWhileItemsWaitAndTakenInOrder) {
  plat::kernel::SignalledDeque<std::string> deque;
  EXPECT_FALSE(readable(deque.fd()));
  std::string item;
  // An empty deque answers false, which is also what ends a drain loop.
  EXPECT_FALSE(deque.take(item));

  EXPECT_TRUE(deque.push("first"));
  EXPECT_TRUE(readable(deque.fd()));
  EXPECT_TRUE(deque.push("second"));
  EXPECT_EQ(deque.size(), 2u);

  ASSERT_TRUE(deque.take(item));
  EXPECT_EQ(item, "first");
  // Two pushes and one take leave one item, so a signal cleared on each take would fail here.
  EXPECT_TRUE(readable(deque.fd())) << "one item still waits";
  ASSERT_TRUE(deque.take(item));
  EXPECT_EQ(item, "second");
  EXPECT_FALSE(readable(deque.fd()));
  EXPECT_EQ(deque.size(), 0u);
  EXPECT_EQ(deque.peak(), 2u) << "the most that waited at once stays known";
}

TEST(SignalledDeque, TakeAllHandsOverTheMatchesInOrderAndKeepsTheRest) {
  plat::kernel::SignalledDeque<int> deque;
  // Matches and non-matches alternate, so 2, 4 and 6 have to come out from between items that
  // stay.
  for (int i = 1; i <= 6; ++i) {
    ASSERT_TRUE(deque.push(i));
  }
  std::vector<int> taken;
  deque.takeAll([](int i) { return i % 2 == 0; }, [&taken](int&& i) { taken.push_back(i); });
  EXPECT_EQ(taken, (std::vector<int>{2, 4, 6}));
  EXPECT_TRUE(readable(deque.fd())) << "the odd ones still wait";

  std::vector<int> left;
  int item = 0;
  while (deque.take(item)) {
    left.push_back(item);
  }
  EXPECT_EQ(left, (std::vector<int>{1, 3, 5}));
  EXPECT_FALSE(readable(deque.fd()));
}

TEST(SignalledDeque, TakeAllThatEmptiesItClearsTheSignalAndOneThatTakesNothingKeepsIt) {
  plat::kernel::SignalledDeque<int> deque;
  ASSERT_TRUE(deque.push(7));
  // Two equal items show that takeAll goes on past its first match.
  ASSERT_TRUE(deque.push(7));
  int calls = 0;
  deque.takeAll([](int i) { return i != 7; }, [&calls](int&&) { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(readable(deque.fd()));
  EXPECT_EQ(deque.size(), 2u);

  // The counter is still 0 from the call that matched nothing, so 2 counts this call alone.
  deque.takeAll([](int i) { return i == 7; }, [&calls](int&&) { ++calls; });
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(readable(deque.fd()));
  EXPECT_EQ(deque.size(), 0u);

  // The deque was emptied by takeAll here, not by take, and the next push must raise the signal
  // just the same.
  ASSERT_TRUE(deque.push(1));
  EXPECT_TRUE(readable(deque.fd())) << "raised again by the first item after it emptied";
}

}  // namespace
