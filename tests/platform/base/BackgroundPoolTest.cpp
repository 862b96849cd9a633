// The readers of pictures take no time the main thread needs: few of them, at a lowered
// priority, raised only while their work is waited for.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/base/BackgroundPool.h"
#include "platform/base/ThreadPriority.h"
#include "platform/testing/Eventually.h"
#include "platform/testing/ThreadRaising.h"

namespace {

using platform::BackgroundPool;
using platform::ThreadPriority;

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

// A reader raised while its work is waited for is background work again once that job ends: a
// reader raised for a screen's picture read the next, left ones at the screen's priority.
TEST(BackgroundPoolTest, AReaderRaisedForAJobGoesBackDownAfterIt) {
  if (!platform::testing::mayRaiseThreads())
    GTEST_SKIP() << "the system does not let this process raise a thread";
  auto& readers = BackgroundPool::pictures();
  std::mutex mutex;
  std::condition_variable changed;
  ThreadPriority::ThreadId reader = 0;
  bool release = false;
  readers.async([&] {
    std::unique_lock lock(mutex);
    reader = ThreadPriority::thisThread();
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
  });
  std::unique_lock lock(mutex);
  ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return reader != 0; }));
  const int lowered = ThreadPriority::niceOf(reader);
  const int mine = niceOfThisThread();
  ASSERT_GT(lowered, mine);
  ASSERT_TRUE(ThreadPriority::raise(reader, mine));
  EXPECT_EQ(ThreadPriority::niceOf(reader), mine);
  release = true;
  changed.notify_all();
  lock.unlock();
  EXPECT_TRUE(
      platform::testing::eventually([&] { return ThreadPriority::niceOf(reader) == lowered; }));
}

}  // namespace
