#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/BackgroundPool.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/TestHome.h"

using platform::MainQueue;
using platform::Timer;

class MainQueueTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
  MainQueue& queue = MainQueue::shared();
  std::vector<std::string> events;
};

TEST_F(MainQueueTest, AsyncRunsOnALaterTurnInOrder) {
  queue.async([&] { events.push_back("a"); });
  queue.async([&] { events.push_back("b"); });
  EXPECT_TRUE(events.empty());
  queue.runUntilIdle();
  EXPECT_EQ(events, (std::vector<std::string>{"a", "b"}));
}

TEST_F(MainQueueTest, AdvanceRunsDueJobsInTimeOrderIncludingJobsScheduledByJobs) {
  queue.after(2, [&] { events.push_back("2s"); });
  queue.after(1, [&] {
    events.push_back("1s@" + std::to_string(static_cast<int>(queue.now())));
    queue.after(0.5, [&] { events.push_back("1.5s"); });
    queue.after(5, [&] { events.push_back("6s"); });
  });
  queue.advance(0.99);
  EXPECT_TRUE(events.empty());
  queue.advance(2.01);
  EXPECT_EQ(events, (std::vector<std::string>{"1s@1", "1.5s", "2s"}));
  EXPECT_DOUBLE_EQ(queue.now(), 3.0);
  queue.advance(3);
  EXPECT_EQ(events.back(), "6s");
}

TEST_F(MainQueueTest, JobsAtTheSameTimeRunInSchedulingOrder) {
  for (int i = 0; i < 5; ++i) queue.after(1, [&, i] { events.push_back(std::to_string(i)); });
  queue.advance(1);
  EXPECT_EQ(events, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

TEST_F(MainQueueTest, CancelledJobNeverRuns) {
  auto job = queue.after(1, [&] { events.push_back("ran"); });
  job->invalidate();
  queue.advance(5);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(queue.pendingTimerCount(), 0u);
}

TEST_F(MainQueueTest, RepeatingTimerFiresEachPeriodUntilInvalidatedFromItsOwnAction) {
  int count = 0;
  platform::TimerPtr timer;
  timer = queue.every(1, [&] {
    ++count;
    if (count == 3) timer->invalidate();
  });
  queue.advance(0.5);
  EXPECT_EQ(count, 0);
  queue.advance(10);
  EXPECT_EQ(count, 3);
  EXPECT_FALSE(timer->isValid());
}

TEST_F(MainQueueTest, RepeatingTimerCanFireAtOnce) {
  int count = 0;
  auto timer = queue.every(
      1, [&] { ++count; }, /*fireAtOnce=*/true);
  queue.runUntilIdle();
  EXPECT_EQ(count, 1);
  queue.advance(2);
  EXPECT_EQ(count, 3);
  timer->invalidate();
}

TEST_F(MainQueueTest, ScheduledTimerStaysAliveWithoutAnOwnerAndFireRunsItEarly) {
  int count = 0;
  Timer::scheduled(3, false, [&] { ++count; });
  queue.advance(3);
  EXPECT_EQ(count, 1);
  auto timer = Timer::scheduled(3, false, [&] { ++count; });
  timer->fire();
  EXPECT_EQ(count, 2);
  queue.advance(5);
  EXPECT_EQ(count, 2) << "a fired one-shot timer is spent";
}

TEST_F(MainQueueTest, PostsFromOtherThreadsArriveInOrderAndRunUntilWaitsBounded) {
  std::atomic<bool> started{false};
  std::thread worker([&] {
    started = true;
    for (int i = 0; i < 100; ++i) queue.async([&, i] { events.push_back(std::to_string(i)); });
  });
  EXPECT_TRUE(queue.runUntil([&] { return events.size() == 100; }, 10));
  worker.join();
  for (int i = 0; i < 100; ++i) ASSERT_EQ(events[static_cast<size_t>(i)], std::to_string(i));
  EXPECT_DOUBLE_EQ(queue.now(), 0.0) << "waiting for posts does not move the manual clock";
  EXPECT_FALSE(queue.runUntil([] { return false; }, 0.05));
  // A condition that asks the queue itself is asked once more at the deadline, not under the
  // queue's own lock.
  int asked = 0;
  EXPECT_FALSE(queue.runUntil(
      [&] {
        ++asked;
        return !queue.isMainThread() || queue.now() < 0;
      },
      0.05));
  EXPECT_GE(asked, 2);
}

TEST_F(MainQueueTest, BackgroundWorkCompletesOnTheMainQueue) {
  std::atomic<bool> workOnMain{true};
  bool completionOnMain = false;
  bool done = false;
  platform::BackgroundPool::shared().run([&] { workOnMain = platform::isMainThread(); },
                                         [&] {
                                           completionOnMain = platform::isMainThread();
                                           done = true;
                                         });
  ASSERT_TRUE(queue.runUntil([&] { return done; }));
  EXPECT_FALSE(workOnMain);
  EXPECT_TRUE(completionOnMain);
}

TEST_F(MainQueueTest, RunLoopStopsWhenAsked) {
  queue.after(0, [&] {
    events.push_back("tick");
    queue.stop();
  });
  queue.run();
  EXPECT_EQ(events, (std::vector<std::string>{"tick"}));
}

// A job that posts itself again at once (a retry that fails at once) never lets the queue go
// idle: a turn still ends, so the program keeps answering its commands and its stop.
TEST_F(MainQueueTest, JobsThatKeepMakingJobsDoNotHoldTheLoopForever) {
  std::function<void()> again;
  int runs = 0;
  int stopAt = -1;
  again = [&] {
    if (++runs == stopAt) queue.stop();
    queue.async(again);
  };
  queue.async(again);
  EXPECT_FALSE(queue.runUntilIdle(0.05));
  EXPECT_GT(runs, 0);
  stopAt = runs + 100;
  queue.run();
  EXPECT_GE(runs, stopAt);
  queue.resetForTesting();
}

// A pending job may hold the last reference to something whose teardown schedules work of its
// own (a screen that hides its progress overlay): resetting drops both without deadlocking and
// leaves nothing behind.
TEST_F(MainQueueTest, ResettingDropsJobsWhoseTeardownSchedulesMoreWork) {
  struct SchedulesOnTeardown {
    SchedulesOnTeardown(MainQueue& queue, int* ran) : queue(queue), ran(ran) {}
    MainQueue& queue;
    int* ran;
    ~SchedulesOnTeardown() {
      queue.after(1, [ran = ran] { ++*ran; });
    }
  };
  int ran = 0;
  auto holder = std::make_shared<SchedulesOnTeardown>(queue, &ran);
  queue.after(5, [holder] {});
  queue.async([holder] {});
  holder.reset();
  queue.resetForTesting();
  queue.advance(10);
  queue.runUntilIdle();
  EXPECT_EQ(ran, 0);
}

// What watches the screen looks once after work, never while nothing runs: a quiet timer (a
// poll) is not work, and a command that drives the screen inside a job is seen by the loop the
// job runs, not only once the job ends.
TEST_F(MainQueueTest, TheIdleHookRunsOnceAfterWorkButNotAfterAQuietTimer) {
  int looks = 0;
  queue.setIdleHook([&] { ++looks; });
  queue.runUntilIdle();
  ASSERT_EQ(looks, 1);  // a new hook looks once
  queue.runUntilIdle();
  EXPECT_EQ(looks, 1);

  queue.async([&] { events.push_back("job"); });
  queue.runUntilIdle();
  EXPECT_EQ(looks, 2);

  auto poll = queue.every(1, [&] { events.push_back("poll"); });
  poll->setQuiet(true);
  queue.advance(3);
  EXPECT_EQ(events.size(), 4u);
  EXPECT_EQ(looks, 2);
  poll->setQuiet(false);
  queue.advance(1);
  EXPECT_EQ(looks, 3);
  poll->invalidate();

  int looksInside = -1;
  queue.async([&] {
    queue.runUntilIdle();  // nothing done yet: no look
    const int before = looks;
    queue.noteWork();  // the driver delivered a tap
    queue.runUntilIdle();
    looksInside = looks - before;
  });
  queue.runUntilIdle();
  EXPECT_EQ(looksInside, 1);
  queue.setIdleHook(nullptr);
}
