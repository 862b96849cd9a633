// A screen waits only for its own pictures, at its own priority: a screenshot after a bookshelf of
// large photos waited for every photo of the screen left, read by readers at a tenth of a busy
// core's share; the viewer read the screen left before the one shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "DrawFixtures.h"
#include "platform/base/BackgroundPool.h"
#include "platform/base/ThreadPriority.h"
#include "platform/draw/PictureCache.h"
#include "platform/draw/Renderer.h"
#include "platform/driver/ScreenDriver.h"
#include "platform/testing/Eventually.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/testing/ThreadRaising.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

namespace platform {
namespace {

using namespace drawtest;

using testing::eventually;

// What the readers of a cache do: each picture read, in the order the reads started, with the
// thread that read it and its priority when it started and when it was let go; the pictures
// held are held there until let go.
class ReadLog {
 public:
  struct Ran {
    std::string key;
    ThreadPriority::ThreadId thread;
    int niceAtStart;
    int niceWhenLetGo;
  };

  explicit ReadLog(PictureCache& cache) : cache_(cache), state_(std::make_shared<State>()) {
    cache.setBeforeReadForTesting([state = state_](const std::string& key) {
      const auto thread = ThreadPriority::thisThread();
      const int nice = ThreadPriority::niceOf(thread);
      std::unique_lock lock(state->mutex);
      state->started.push_back(key);
      state->changed.notify_all();
      state->changed.wait(lock, [&] { return !state->held.contains(key); });
      state->ran.push_back({key, thread, nice, ThreadPriority::niceOf(thread)});
    });
  }
  ~ReadLog() {
    {
      std::lock_guard lock(state_->mutex);
      state_->held.clear();
      state_->changed.notify_all();
    }
    cache_.setBeforeReadForTesting(nullptr);
  }
  ReadLog(const ReadLog&) = delete;
  ReadLog& operator=(const ReadLog&) = delete;

  void hold(const std::string& key) {
    std::lock_guard lock(state_->mutex);
    state_->held.insert(key);
  }
  void letGo(const std::string& key) {
    std::lock_guard lock(state_->mutex);
    state_->held.erase(key);
    state_->changed.notify_all();
  }
  // The pictures whose reads started, in that order.
  std::vector<std::string> started() const {
    std::lock_guard lock(state_->mutex);
    return state_->started;
  }
  bool hasStarted(const std::string& key) const {
    const auto keys = started();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  }
  // The read of `key` once it was let go (it must have been).
  Ran ranOf(const std::string& key) const {
    std::unique_lock lock(state_->mutex);
    for (const Ran& ran : state_->ran) {
      if (ran.key == key) return ran;
    }
    ADD_FAILURE() << key << " was not read";
    return {};
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::string> held;
    std::vector<std::string> started;
    std::vector<Ran> ran;
  };
  PictureCache& cache_;
  std::shared_ptr<State> state_;
};

// A picture of its own (read on its own) and its key in the cache.
struct Picture {
  ImagePtr image = Image::fromData(halvesPng(40, 20));
  std::string key = "data:" + std::to_string(image->sourceId());
};

bool ask(PictureCache& cache, const Picture& picture, PictureCache::ScreenId screen) {
  bool pending = false;
  cache.surfaceSoon(*picture.image, {40, 20}, pending, screen);
  return pending;
}

class PictureWaitTest : public ::testing::Test {
 protected:
  testing::TestHome home;
  ScreenDriver driver;
  PictureCache cache;
  ReadLog log{cache};
};

// The screenshot waited until nothing at all was being read: its own picture read, it still
// waited for the picture of the screen the viewer had left.
TEST_F(PictureWaitTest, AScreenWaitsForItsOwnPicturesNeverForAnotherScreens) {
  const auto viewer = cache.openScreen();
  const auto shot = cache.openScreen();
  Picture left, own;
  log.hold(left.key);
  cache.beginDrawing(viewer, PictureCache::Reading::Background);
  ASSERT_TRUE(ask(cache, left, viewer));
  ASSERT_TRUE(eventually([&] { return log.hasStarted(left.key); }));

  cache.beginDrawing(shot, PictureCache::Reading::Waited);
  ASSERT_TRUE(ask(cache, own, shot));
  // Given up only once its own picture is kept: waiting on then is waiting for another's.
  EXPECT_TRUE(cache.waitForReads(shot, [&] { return cache.find(own.key) != nullptr; }))
      << "it waited for the picture of the screen left";
  EXPECT_TRUE(cache.find(own.key));
  EXPECT_FALSE(cache.find(left.key));
  log.letGo(left.key);
  cache.closeScreen(viewer);
  cache.closeScreen(shot);
}

// The viewer read the pictures of a bookshelf left behind before those of the screen shown, one
// after another on the readers: the screen shown comes first, and what no screen shows any more
// is not read.
TEST(PictureReadOrderTest, TheScreenShownIsReadFirstAndWhatNoScreenShowsIsDropped) {
  struct Case {
    const char* what;
    bool leftStillShownElsewhere;  // another screen still shows the second left picture
  };
  for (const Case& c : {Case{"left by every screen", false}, Case{"still shown elsewhere", true}}) {
    SCOPED_TRACE(c.what);
    PictureCache cache;
    ReadLog log{cache};
    std::vector<Picture> blockers(BackgroundPool::pictures().workers());
    for (const auto& blocker : blockers) {
      log.hold(blocker.key);
      ASSERT_TRUE(ask(cache, blocker, PictureCache::kNoScreen));
    }
    ASSERT_TRUE(eventually([&] { return log.started().size() == blockers.size(); }));

    const auto viewer = cache.openScreen();
    const auto other = cache.openScreen();
    Picture left1, left2, shown1, shown2;
    cache.beginDrawing(viewer, PictureCache::Reading::Background);
    ask(cache, left1, viewer);
    ask(cache, left2, viewer);
    if (c.leftStillShownElsewhere) {
      cache.beginDrawing(other, PictureCache::Reading::Background);
      ask(cache, left2, other);
    }
    // The viewer moves on to the next screen while every reader is busy.
    cache.beginDrawing(viewer, PictureCache::Reading::Background);
    ask(cache, shown1, viewer);
    ask(cache, shown2, viewer);

    // One reader let go: it reads what is queued one picture after another, in its order.
    log.letGo(blockers.front().key);
    std::vector<std::string> expected{shown1.key, shown2.key};
    if (c.leftStillShownElsewhere) expected.push_back(left2.key);
    ASSERT_TRUE(eventually(
        [&] { return BackgroundPool::pictures().runningCount() == blockers.size() - 1; }));
    auto started = log.started();
    started.erase(started.begin(), started.begin() + static_cast<long>(blockers.size()));
    EXPECT_EQ(started, expected);
    EXPECT_FALSE(log.hasStarted(left1.key));
    for (const auto& blocker : blockers) log.letGo(blocker.key);
    cache.closeScreen(viewer);
    cache.closeScreen(other);
  }
}

// The readers of pictures run at nice 10: a screenshot that waited for them under load took ten
// times what the same reads take at its own priority. Background reads stay low.
TEST_F(PictureWaitTest, WhatAScreenWaitsForIsReadAtItsPriorityWhatNoneWaitsForStaysLow) {
  const int mine = ThreadPriority::niceOfThisThread();
  struct Case {
    const char* what;
    bool background;  // drawn as the viewer draws, else as a screenshot
    int nice;
  };
  for (const Case& c :
       {Case{"a screenshot", false, mine},
        Case{"the viewer", true, std::min(mine + BackgroundPool::kPictureNiceness, 19)}}) {
    SCOPED_TRACE(c.what);
    auto screen = std::make_shared<ViewController>();
    Picture picture;
    auto view = std::make_shared<ImageView>(picture.image);
    view->setFrame({20, 80, 40, 20});
    screen->view()->addSubview(view);
    testing::ShownScreen shown{screen};
    Renderer renderer{cache};
    renderer.setReadsPicturesInBackground(c.background);
    renderer.drawScreen(Display::main().scale());
    ASSERT_TRUE(eventually([&] { return cache.find(picture.key) != nullptr; }));
    const auto ran = log.ranOf(picture.key);
    EXPECT_EQ(ran.niceAtStart, c.nice);
    if (!c.background) EXPECT_NE(ran.thread, ThreadPriority::thisThread()) << "read while drawn";
  }
}

// A picture a reader of pictures had started when a screenshot came to wait for it was read on
// at a tenth of a core's share.
TEST_F(PictureWaitTest, AReadStartedInTheBackgroundIsRaisedWhileAScreenWaitsForIt) {
  if (!platform::testing::mayRaiseThreads())
    GTEST_SKIP() << "the system does not let this process raise a thread";
  const auto viewer = cache.openScreen();
  const auto shot = cache.openScreen();
  Picture picture;
  log.hold(picture.key);
  cache.beginDrawing(viewer, PictureCache::Reading::Background);
  ASSERT_TRUE(ask(cache, picture, viewer));
  ASSERT_TRUE(eventually([&] { return log.hasStarted(picture.key); }));
  cache.beginDrawing(shot, PictureCache::Reading::Waited);
  ASSERT_TRUE(ask(cache, picture, shot));
  EXPECT_TRUE(cache.waitForReads(shot, [&] {
    log.letGo(picture.key);
    return false;
  }));
  const auto ran = log.ranOf(picture.key);
  const int mine = ThreadPriority::niceOfThisThread();
  EXPECT_GT(ran.niceAtStart, mine);
  EXPECT_EQ(ran.niceWhenLetGo, mine);
  cache.closeScreen(viewer);
  cache.closeScreen(shot);
}

}  // namespace
}  // namespace platform
