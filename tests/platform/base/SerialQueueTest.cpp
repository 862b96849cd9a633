/*
 * Checks that a serial queue runs its jobs singly and in order, and what suspending, holding by
 * name and destroying it do to jobs still waiting. An empty sync serves as a barrier in several
 * tests: it returns once the jobs queued before it have run, so results can be read afterwards.
 * The last test covers the run-once helper, which uses no queue.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/Once.h"
#include "platform/base/SerialQueue.h"
#include "platform/testing/QueueHold.h"

using platform::SerialQueue;

TEST(SerialQueueTest, RunsJobsOneAtATimeInOrder) {
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  {
    SerialQueue queue("com.syw.test");
    for (int i = 0; i < 50; ++i) {
      queue.async([&, i] {
        // The increment returns the new count, so anything above 1 means another job is inside at
        // the same moment.
        if (++running > 1) overlapped = true;
        order.push_back(i);
        --running;
      });
    }
    queue.sync([] {});
    EXPECT_EQ(queue.name(), "com.syw.test");
  }
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
  EXPECT_FALSE(overlapped);
}

TEST(SerialQueueTest, SyncFromItsOwnThreadRunsInPlace) {
  SerialQueue queue("q");
  bool inner = false;
  queue.sync([&] {
    EXPECT_TRUE(queue.isCurrent());
    // Queued and waited for, this inner job would never start, because the queue's only runner is
    // busy with the outer one. It must run in place.
    queue.sync([&] { inner = true; });
  });
  EXPECT_TRUE(inner);
  EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueueTest, SuspendedQueueHoldsJobsUntilResumed) {
  SerialQueue queue("q");
  std::atomic<int> ran{0};
  queue.suspend();
  queue.async([&] { ++ran; });
  queue.async([&] { ++ran; });
  // Nothing can run while suspended; resume and wait.
  EXPECT_EQ(ran, 0);
  // Resuming has to come before the sync, whose own job would otherwise be held back like the two
  // before it.
  queue.resume();
  queue.sync([] {});
  EXPECT_EQ(ran, 2);
}

TEST(SerialQueueTest, AHoldKeepsQueuesOfItsNameMadeWhileItLastsUntilItsLastHoldEnds) {
  std::atomic<int> ran{0};
  // Whether a hold applies is settled when a queue is made, so this one stays free despite its
  // name.
  SerialQueue before("held");
  std::optional<platform::testing::QueueHold> outer;
  outer.emplace("held");
  std::optional<platform::testing::QueueHold> inner;
  inner.emplace("held");
  SerialQueue held("held");
  SerialQueue other("other");
  held.async([&] { ++ran; });
  held.async([&] { ran += 10; });
  // A queue made before the hold and one of another name run on.
  before.sync([] {});
  other.sync([] {});
  EXPECT_EQ(ran, 0);
  // Two holds of the name are active; ending one leaves the other, and the jobs keep waiting.
  inner.reset();
  other.sync([] {});
  EXPECT_EQ(ran, 0);
  outer.reset();
  held.sync([] {});
  // The steps of 1 and 10 differ so that 11 can only mean both jobs ran once.
  EXPECT_EQ(ran, 11);
  // Made after the hold: free.
  SerialQueue after("held");
  after.sync([] {});
}

TEST(SerialQueueTest, DestructionFinishesQueuedJobs) {
  std::atomic<int> ran{0};
  {
    SerialQueue queue("q");
    // The jobs refer to ran, which is declared outside the block and so outlives the queue that
    // finishes them.
    for (int i = 0; i < 10; ++i) queue.async([&] { ++ran; });
  }
  EXPECT_EQ(ran, 10);
}

TEST(SerialQueueTest, AQueueLetGoInsideItsOwnJobFinishesItsJobsAndEnds) {
  std::atomic<int> ran{0};
  std::promise<void> finished;
  auto queue = std::make_shared<SerialQueue>("own");
  // The extra reference lives on the heap so that a job can drop it by deleting the holder.
  std::shared_ptr<SerialQueue>* holder = new std::shared_ptr<SerialQueue>(queue);
  queue->async([holder] { delete holder; });  // the last reference goes on the queue's thread
  for (int i = 0; i < 5; ++i) queue->async([&] { ++ran; });
  queue->async([&] { finished.set_value(); });
  queue.reset();
  // The promise is set by the last job, so readiness also means the five counting jobs have run.
  // The time limit turns a lost job into a failure instead of a hang.
  ASSERT_EQ(finished.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(ran, 5);
}

TEST(OnceTest, RunsOnceAcrossThreads) {
  platform::OnceFlag flag;
  std::atomic<int> count{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&] { platform::once(flag, [&] { ++count; }); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(count, 1);
}
