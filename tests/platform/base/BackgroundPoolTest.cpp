// The readers of pictures take no time the main thread needs: few of them, at a lowered
// priority; a thread that waits for their work lends them its core.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/base/BackgroundPool.h"

namespace {

using platform::BackgroundPool;

int niceOfThisThread() {
  errno = 0;
  return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

TEST(BackgroundPoolTest, PicturesAreReadByFewThreadsAtALowerPriority) {
  auto& readers = BackgroundPool::pictures();
  cpu_set_t usable;
  ASSERT_EQ(sched_getaffinity(0, sizeof usable, &usable), 0);
  const auto cores = static_cast<unsigned>(CPU_COUNT(&usable));
  EXPECT_GE(readers.workers(), 1u);
  EXPECT_LE(readers.workers(), std::max(1u, cores / 2));

  std::mutex mutex;
  std::condition_variable told;
  int readerNice = -100;
  readers.async([&] {
    std::lock_guard lock(mutex);
    readerNice = niceOfThisThread();
    told.notify_all();
  });
  std::unique_lock lock(mutex);
  ASSERT_TRUE(told.wait_for(lock, std::chrono::seconds(30), [&] { return readerNice != -100; }));
  EXPECT_EQ(readerNice, std::min(niceOfThisThread() + BackgroundPool::kPictureNiceness, 19));
}

// The shared pool is sized by the cores the process may run on, not by the machine's: on two
// cores of eight it ran eight threads at the program's priority, beside the main thread and the
// thread that takes the stop signals. In a process of its own pinned to three cores.
TEST(BackgroundPoolTest, TheSharedPoolHasAThreadForEachCoreTheProcessMayUse) {
  cpu_set_t usable;
  ASSERT_EQ(sched_getaffinity(0, sizeof usable, &usable), 0);
  if (CPU_COUNT(&usable) < 4) GTEST_SKIP() << "needs a process that may use 4 cores or more";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        cpu_set_t three;
        CPU_ZERO(&three);
        int kept = 0;
        for (int core = 0; kept < 3; ++core) {
          if (!CPU_ISSET(core, &usable)) continue;
          CPU_SET(core, &three);
          ++kept;
        }
        if (sched_setaffinity(0, sizeof three, &three) != 0) std::exit(100);
        std::exit(static_cast<int>(BackgroundPool::shared().workers()));
      },
      ::testing::ExitedWithCode(3), "");
}

// Every worker busy: a job queued behind them still runs while a thread waits for it.
TEST(BackgroundPoolTest, AThreadThatWaitsForTheWorkLendsItsCore) {
  auto& readers = BackgroundPool::pictures();
  std::mutex mutex;
  std::condition_variable changed;
  bool release = false;
  unsigned holding = 0, released = 0;
  for (unsigned i = 0; i < readers.workers(); ++i) {
    readers.async([&] {
      std::unique_lock lock(mutex);
      ++holding;
      changed.notify_all();
      changed.wait(lock, [&] { return release; });
      ++released;
      changed.notify_all();
    });
  }
  std::unique_lock lock(mutex);
  ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30),
                               [&] { return holding == readers.workers(); }));
  lock.unlock();
  std::atomic<bool> ran{false};
  readers.async([&] { ran = true; });
  EXPECT_TRUE(readers.waitUntil([&] { return ran.load(); }, [] { return false; }));
  // Given up: it answers at once, whatever the work.
  EXPECT_FALSE(readers.waitUntil([] { return false; }, [] { return true; }));
  lock.lock();
  release = true;
  changed.notify_all();
  ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30),
                               [&] { return released == readers.workers(); }));
}

}  // namespace
