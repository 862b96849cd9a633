/*
 * Tests the launcher as a user or a script meets it: single lines through execute(), whole
 * sessions through interact(), and the ways a program ends. LauncherWorld launches on a fresh home
 * folder with a fake service and recording clients, which leaves the launch guide in front.
 * Several tests lay an alert-level or key window over the guide to have views of their own to act
 * on. Commands, settling and waits share one main queue, so work queued by a test runs inside the
 * launcher's own calls, and a stop requested there ends them early.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "account/YQLogin_RegisterViewController.h"
#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/Microphone.h"
#include "platform/net/NetworkActivity.h"
#include "platform/services/PushClient.h"
#include "platform/services/RecordingPushClient.h"
#include "platform/services/RecordingSocialShareClient.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/YQAppLauncher.h"
#include "shell/YQLanuchGuideViewController.h"
#include "shell/YQMainViewController.h"

namespace {

// The program's launcher on a fresh home folder: the first screen is the launch guide.
struct LauncherWorld {
  // The launcher is declared last and so destroyed first, while the home folder and the service
  // are still there.
  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  YQAppLauncher launcher;

  LauncherWorld() {
    // The addresses and the recording clients have to be in place before launch(), which already
    // sends requests.
    platform::Config::shared().set("service.production", service.baseURL());
    platform::Config::shared().set("service.test", service.baseURL());
    platform::PushClient::install(std::make_shared<platform::RecordingPushClient>());
    platform::SocialShareClient::install(std::make_shared<platform::RecordingSocialShareClient>());
    YQMainViewController::services() = {};
    launcher.launch();
  }
  ~LauncherWorld() {
    // The patch-update queries of the launch are answered before the service goes.
    platform::MainQueue::shared().runUntil(
        [] { return !platform::NetworkActivity::isIndicatorVisible(); });
  }
  // Drops the launcher's message. Tests that check the wording call execute() themselves.
  bool run(const std::string& line) {
    std::string error;
    return launcher.execute(line, error);
  }
};

TEST(YQAppLauncher, SwipesThroughTheGuideAndTapsItsButtonByImageName) {
  LauncherWorld world;
  auto guide = std::dynamic_pointer_cast<YQLanuchGuideViewController>(
      world.launcher.delegate()->currentDisplayController());
  ASSERT_TRUE(guide);
  std::string error;
  // The image name is known to the launcher, but the button is on a later page of the guide. The
  // answer is therefore "off screen" and not that nothing was found.
  EXPECT_FALSE(world.launcher.execute("tap other-launch-guide-button", error));
  EXPECT_NE(error.find("off screen"), std::string::npos) << error;
  for (int page = 1; page <= 3; ++page) {
    ASSERT_TRUE(world.run("swipe left")) << page;
    // A page is as wide as the screen, so the offsets are 375, 750 and 1125.
    EXPECT_DOUBLE_EQ(guide->scrollView()->contentOffset().x, 375.0 * page);
  }
  ASSERT_TRUE(world.run("swipe right"));
  EXPECT_DOUBLE_EQ(guide->scrollView()->contentOffset().x, 750);
  // Back to 1125, the page with the button, since the swipe to the right left the guide at 750.
  ASSERT_TRUE(world.run("swipe left"));
  ASSERT_TRUE(world.run("tap other-launch-guide-button"));
  world.driver.advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<YQLogin_RegisterViewController>(
      world.launcher.delegate()->currentDisplayController()));
}

TEST(YQAppLauncher, CommandsThatCannotBeDoneSaySo) {
  LauncherWorld world;
  // Four kinds of refusal: a direction that does not exist, a text that no view shows, a command
  // that is not known and a wait that is not a number.
  for (const char* line : {"swipe sideways", "tap 没有这个", "frobnicate", "wait soon"}) {
    std::string error;
    EXPECT_FALSE(world.launcher.execute(line, error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
  std::istringstream in("dump\nbogus\n");
  std::ostringstream out;
  // Returns when the stream ends. A refused line is answered in the output with the prefix "syw:",
  // which execute() leaves out of its message.
  world.launcher.interact(in, out);
  EXPECT_NE(out.str().find("YQLanuchGuideViewController"), std::string::npos);
  EXPECT_NE(out.str().find("syw: unknown command \"bogus\""), std::string::npos);
}

// A wait longer than the program can count, a distance past the screen's reach, or a number
// that is none (NaN, infinities, past what a double holds), is refused with its range, typed at
// the console or given by a page; none of them is cast or cut short.
TEST(YQAppLauncher, NumbersPastTheirRangeAreRefusedWithTheRange) {
  LauncherWorld world;
  const std::string longest = "wait takes 0 to 86400 seconds";
  // Starts with a space because each case puts its command's name in front, as in "drag-at takes
  // numbers from -100000 to 100000".
  const std::string farthest = " takes numbers from -100000 to 100000";
  // 1e300 still fits in a double and 1e999 does not, yet both must get the same answer, as must a
  // word such as "soon". The guide's button is off screen here, so its cases also show that the
  // numbers are checked before the view's place is.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"wait nan", longest},
      {"wait inf", longest},
      {"wait -inf", longest},
      {"wait soon", longest},
      {"wait -1", longest},
      {"wait 9.3e9", longest},
      {"wait 1e10", longest},
      {"wait 1e300", longest},
      {"wait 1e999", longest},
      {"drag-at 187 300 1e20 0", "drag-at" + farthest},
      {"drag-at 187 300 nan 0", "drag-at" + farthest},
      {"scroll-at 187 300 0 1e20", "scroll-at" + farthest},
      {"scroll-at 187 300 0 -inf", "scroll-at" + farthest},
      {"tap-at 1e999 5", "tap-at" + farthest},
      {"drag other-launch-guide-button nan 5", "drag" + farthest},
      {"tap other-launch-guide-button 1e300 5", "tap" + farthest},
      {"tap other-launch-guide-button nan 5", "tap" + farthest},
  };
  for (const auto& [line, answer] : cases) {
    std::string error;
    EXPECT_FALSE(world.launcher.execute(line, error)) << line;
    // The whole message is compared, so any other refusal, such as "off screen", would fail.
    EXPECT_EQ(error, answer) << line;
  }
  // The console reads them alike, a finger's move too.
  std::istringstream in(
      "wait 1e10\ntouch-down 187 300\ntouch-move 1e300 1e300\ntouch-up 187 300\n");
  std::ostringstream out;
  world.launcher.interact(in, out);
  EXPECT_NE(out.str().find("syw: " + longest), std::string::npos) << out.str();
  // A refused move names the touch's phase instead of the command. The touch that was put down
  // before it is still lifted by the last line.
  EXPECT_NE(out.str().find("syw: a touch's phase takes numbers from -100000 to 100000"),
            std::string::npos);
}

// A stop while a `wait` runs cuts it short, and the wait says the program is ending: it was not
// done (a page or a post is told so, not "done").
TEST(YQAppLauncher, AWaitCutShortByTheStopSaysTheProgramIsEnding) {
  LauncherWorld world;
  std::string error;
  // Zero is the lower end of the range and is accepted. It also shows that waits succeed as long
  // as no stop has been asked for.
  ASSERT_TRUE(world.launcher.execute("wait 0", error)) << error;
  // Only queued here. It runs when the wait below turns the main queue, so the stop arrives in the
  // middle of that wait and not before it.
  platform::MainQueue::shared().async([&world] { world.launcher.requestStop(); });
  EXPECT_FALSE(world.launcher.execute("wait 60", error));
  EXPECT_EQ(error, "the program is ending");
  // Nothing runs after the stop.
  error.clear();
  // The stop lasts: even a command that takes no time is refused from now on.
  EXPECT_FALSE(world.launcher.execute("dump", error));
  EXPECT_EQ(error, "the program is ending");
}

// Work that keeps making work on the main queue (answers coming in, a busy screen), counting its
// turns; its `stopAt`th asks the program to stop.
struct BusyWork {
  int ran = 0;
  // Each turn queues the next one, so the queue is not empty until the count reaches 10000. The
  // count goes up before it is compared, so the first turn is 1 and a stopAt of 0 never asks for a
  // stop. The closure shares ownership of the counter but holds the launcher by reference.
  static void start(const std::shared_ptr<BusyWork>& work, YQAppLauncher& launcher, int stopAt) {
    platform::MainQueue::shared().async([work, &launcher, stopAt] {
      if (++work->ran == stopAt) launcher.requestStop();
      // Bounded, so that the queue is quiet again once the test has looked.
      if (work->ran < 10000) start(work, launcher, stopAt);
    });
  }
};

// A settle looks at the stop: work that kept coming held the end for the whole of a command's
// settle and of terminate's, their three waits and up to 3 s a turn. Once the program is asked
// to stop, the turn under way is the last.
TEST(YQAppLauncher, ASettleEndsWithTheTurnInWhichTheStopCame) {
  {
    LauncherWorld world;
    auto work = std::make_shared<BusyWork>();
    // The 50th turn asks for the stop and still queues a 51st. The count stays at 50 only if
    // settle() looks at the stop after each turn.
    BusyWork::start(work, world.launcher, 50);
    world.launcher.settle();
    EXPECT_EQ(work->ran, 50) << "a command's settle";
  }
  {
    LauncherWorld world;
    // The stop comes before any work is queued, and a stopAt of 0 keeps the work from asking
    // again. This leaves terminate() as the only thing that turns the queue.
    world.launcher.requestStop();
    auto work = std::make_shared<BusyWork>();
    BusyWork::start(work, world.launcher, 0);
    world.launcher.terminate();
    // One turn and not none: the stop is looked at after a turn has run.
    EXPECT_EQ(work->ran, 1) << "terminate's";
  }
}

TEST(YQAppLauncher, TheMicrophoneHearsAChosenWavFile) {
  LauncherWorld world;
  const auto wav = world.home.path() / "voice.wav";
  platform::testing::MediaFixtures::writeWav(wav, 0.5);
  ASSERT_TRUE(world.run("microphone " + wav.string()));
  // Half a second gives 8000 samples, which is 16000 a second.
  EXPECT_EQ(platform::Microphone::shared().heardSamples().size(), 8000u);
  std::string error;
  EXPECT_FALSE(
      world.launcher.execute("microphone " + (world.home.path() / "none.wav").string(), error));
  EXPECT_FALSE(error.empty());
  // Without a path the command succeeds and takes the chosen sound away.
  ASSERT_TRUE(world.run("microphone"));
  EXPECT_TRUE(platform::Microphone::shared().heardSamples().empty()) << "silence again";
}

TEST(YQAppLauncher, TheCameraSeesAChosenPictureOrThereIsNone) {
  using platform::CaptureDevice;
  using platform::DevicePosition;
  LauncherWorld world;
  const auto picture = world.home.path() / "isbn.png";
  platform::testing::MediaFixtures::writeCodePicture(picture, 300, 300, "EAN-13", "9787535342690",
                                                     {10, 100, 280, 100});
  // With no position given the picture goes to the back camera. The scene is described by the
  // file's name without its folder.
  ASSERT_TRUE(world.run("camera " + picture.string()));
  EXPECT_EQ(CaptureDevice::cameraAt(DevicePosition::Back)->sceneDescription(), "isbn.png");
  ASSERT_TRUE(world.run("camera " + picture.string() + " front"));
  EXPECT_EQ(CaptureDevice::cameraAt(DevicePosition::Front)->sceneDescription(), "isbn.png");
  std::string error;
  // A missing picture is refused, but the command still has an effect: the back camera turns black
  // instead of keeping the earlier picture.
  EXPECT_FALSE(world.launcher.execute("camera " + (world.home.path() / "no.png").string(), error));
  EXPECT_NE(error.find("black"), std::string::npos) << error;
  EXPECT_EQ(CaptureDevice::cameraAt(DevicePosition::Back)->sceneDescription(), "black");
  // Unlike "microphone", this command needs an argument. Having no camera at all is asked for with
  // "none".
  EXPECT_FALSE(world.launcher.execute("camera", error));

  ASSERT_TRUE(world.run("camera none"));
  // A black camera is still a device, while "none" leaves no video device to find. Choosing a
  // picture afterwards brings one back.
  EXPECT_EQ(CaptureDevice::defaultDeviceWithMediaType(platform::MediaType::Video), nullptr);
  ASSERT_TRUE(world.run("camera " + picture.string()));
  EXPECT_NE(CaptureDevice::defaultDeviceWithMediaType(platform::MediaType::Video), nullptr);
}

// Input that arrives only when the test hands it over, as a person types: reading waits (at
// most 10 s of real time, then the input ends).
class TypedInput : public std::streambuf {
 public:
  // May be called while another thread is blocked in a read. Text is added behind what has not
  // been read yet, and the reader is woken.
  void type(const std::string& text) {
    std::lock_guard lock(mutex_);
    pending_ += text;
    arrived_.notify_all();
  }
  // Ends the input but loses nothing: text still pending is handed over before the end is
  // reported.
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    arrived_.notify_all();
  }

 protected:
  // The stream calls this when its buffer is used up. It takes all pending text at once, or
  // reports the end if there is still none after a close or after the 10 s.
  int_type underflow() override {
    std::unique_lock lock(mutex_);
    // The condition is also tested before sleeping, so text typed before the read began is not
    // missed.
    arrived_.wait_for(lock, std::chrono::seconds(10),
                      [this] { return !pending_.empty() || closed_; });
    if (pending_.empty()) return traits_type::eof();
    // The text moves to a string of its own because the stream reads from it after the lock is
    // released. type() touches only pending_, so it cannot move the characters under the reader.
    current_ = std::exchange(pending_, "");
    setg(current_.data(), current_.data(), current_.data() + current_.size());
    // The conversion keeps a byte of 0xFF from being taken for the end of the input.
    return traits_type::to_int_type(current_[0]);
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string pending_, current_;
  bool closed_ = false;
};

TEST(YQAppLauncher, TheApplicationRunsWhileTheProgramWaitsForInput) {
  LauncherWorld world;
  TypedInput typed;
  std::istream in(&typed);
  std::ostringstream out;
  bool ranWhileWaiting = false;
  // An answer that comes in while nobody types; the next line comes after it.
  platform::MainQueue::shared().async([&] {
    ranWhileWaiting = true;
    // This task is the only source of input. If the queue stood still during a read, the line
    // would never be typed and the read would run into its 10 s limit.
    typed.type("swipe left\n");
    typed.close();
  });
  world.launcher.interact(in, out);
  EXPECT_TRUE(ranWhileWaiting);
  // No "syw:" in the output means that the swipe was accepted.
  EXPECT_EQ(out.str().find("syw:"), std::string::npos) << out.str();
  // No dump was typed, so interact() itself prints the screen it is on.
  EXPECT_NE(out.str().find("YQLanuchGuideViewController"), std::string::npos);
}

TEST(YQAppLauncher, WhatFellDueWhileTypingGoesBeforeTheCommand) {
  LauncherWorld world;
  // A message whose time is up but that still covers the screen.
  auto cover = std::make_shared<platform::View>(platform::Rect{0, 0, 375, 667});
  world.launcher.delegate()->window()->addSubview(cover);
  // Due at once, but it runs only when the queue is next turned. Until then the cover lies over
  // the guide, so the swipe succeeds only if execute() runs due work first.
  platform::MainQueue::shared().after(0, [cover] { cover->removeFromSuperview(); });
  std::string error;
  EXPECT_TRUE(world.launcher.execute("swipe left", error)) << error;
}

TEST(YQAppLauncher, AnOrderlyEndLeavesNoCrashForTheNextRun) {
  LauncherWorld world;
  std::istringstream in("dump\n");
  std::ostringstream out;
  world.launcher.interact(in, out);
  // Has to come before the restart below, since the count is then read as the next run would find
  // it.
  world.launcher.terminate();
  world.home.restart();
  EXPECT_EQ(world.launcher.delegate()->hotFix().getCrashCount(), 0);
}

TEST(YQAppLauncher, ATapOnADisabledFieldReachesWhatHoldsIt) {
  LauncherWorld world;
  auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 667});
  // Alert level puts the window above the guide, so the taps below meet its views first.
  window->setWindowLevel(platform::WindowLevel::Alert);
  window->setHidden(false);
  auto row = std::make_shared<platform::View>(platform::Rect{0, 100, 375, 50});
  int rowTaps = 0;
  row->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
      [&](platform::GestureRecognizer&) { ++rowTaps; }));
  auto field = std::make_shared<platform::TextField>();
  field->setFrame({17.5, 3, 340, 44});
  // The field holds no text, so the placeholder is what "tap 生日" finds it by.
  field->setPlaceholder("生日");
  // A disabled field lets the touch through to the row that holds it, whose recogniser counts it.
  field->setEnabled(false);
  row->addSubview(field);
  auto button = platform::Button::make();
  button->setFrame({10, 300, 355, 50});
  button->setTitle("添加");
  button->setEnabled(false);
  window->addSubview(row);
  window->addSubview(button);
  ASSERT_TRUE(world.run("tap 生日"));
  EXPECT_EQ(rowTaps, 1);
  EXPECT_FALSE(field->isFirstResponder());
  std::string error;
  // The same kind of view with no recogniser around it: the tap would do nothing, so the command
  // fails and says why.
  EXPECT_FALSE(world.launcher.execute("tap 添加", error)) << "nothing holds the button that acts";
  EXPECT_NE(error.find("disabled"), std::string::npos) << error;
  // Hidden before the test ends, since its recogniser refers to a local counter.
  window->setHidden(true);
}

TEST(YQAppLauncher, PressHoldsAViewByItsTextImageOrName) {
  LauncherWorld world;
  auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 667});
  window->setWindowLevel(platform::WindowLevel::Alert);
  window->setHidden(false);
  auto cover = std::make_shared<platform::View>(platform::Rect{20, 100, 90, 120});
  cover->setName("Dear Zoo");
  int presses = 0;
  int taps = 0;
  cover->addGestureRecognizer(std::make_shared<platform::LongPressGestureRecognizer>(
      [&](platform::GestureRecognizer&) { ++presses; }));
  // Both recognisers are on one view, so the test can tell that a hold is not counted as a tap as
  // well.
  cover->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
      [&](platform::GestureRecognizer&) { ++taps; }));
  auto still = std::make_shared<platform::View>(platform::Rect{20, 300, 90, 120});
  still->setName("Nothing held");
  window->addSubview(cover);
  window->addSubview(still);
  // The name has a space in it: what follows the command is taken as one name.
  ASSERT_TRUE(world.run("press Dear Zoo"));
  // A lower bound, so a handler that is called more than once during one hold passes too.
  EXPECT_GE(presses, 1);
  EXPECT_EQ(taps, 0);
  std::string error;
  EXPECT_FALSE(world.launcher.execute("press 没有这个", error));
  EXPECT_NE(error.find("nothing shows"), std::string::npos) << error;
  error.clear();
  // This view is found, unlike the one before, but has nothing that answers a hold. The two
  // failures have different messages.
  EXPECT_FALSE(world.launcher.execute("press Nothing held", error));
  EXPECT_NE(error.find("did not arrive"), std::string::npos) << error;
  window->setHidden(true);
}

// Two pages side by side, each the other's neighbour.
struct TwoPages : platform::PageViewControllerDataSource {
  std::vector<platform::ViewControllerPtr> pages{std::make_shared<platform::ViewController>(),
                                                 std::make_shared<platform::ViewController>()};
  platform::ViewControllerPtr viewControllerBefore(
      platform::PageViewController&, const platform::ViewControllerPtr& page) override {
    // Null means that there is no page on that side. The first page therefore has nothing before
    // it, and the second, by the method below, nothing after it.
    return page == pages[1] ? pages[0] : nullptr;
  }
  platform::ViewControllerPtr viewControllerAfter(
      platform::PageViewController&, const platform::ViewControllerPtr& page) override {
    return page == pages[0] ? pages[1] : nullptr;
  }
};

TEST(YQAppLauncher, SwipesTurnThePagesOfAPageScreen) {
  LauncherWorld world;
  // Held by the test for as long as the page screen uses it, and used to reach both pages
  // directly.
  auto source = std::make_shared<TwoPages>();
  auto pages = std::make_shared<platform::PageViewController>();
  pages->setDataSource(source);
  pages->setViewControllers({source->pages[0]}, platform::PageNavigationDirection::Forward, false);
  auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 667});
  window->setRootViewController(pages);
  window->makeKeyAndVisible();
  // The second page holds a strip two screens wide.
  auto strip = std::make_shared<platform::ScrollView>(platform::Rect{0, 100, 375, 300});
  strip->setPagingEnabled(true);
  // Twice the strip's width of 375, so the strip can move by exactly one page before it is at its
  // end.
  strip->setContentSize({750, 300});
  source->pages[1]->view()->addSubview(strip);
  // The first page has no strip, so the swipe turns the page at once.
  ASSERT_TRUE(world.run("swipe left"));
  world.driver.advance(1);
  EXPECT_EQ(pages->viewControllers().front(), source->pages[1]);
  ASSERT_TRUE(world.run("swipe left"));
  world.driver.advance(1);
  EXPECT_EQ(strip->contentOffset().x, 375) << "the strip moves before the page turns";
  std::string error;
  // The strip is at 375, its end, and the second page has no neighbour after it, so neither can
  // take the swipe.
  EXPECT_FALSE(world.launcher.execute("swipe left", error)) << "no page after the last";
  EXPECT_EQ(error, "no page to turn to");
  // The way back has the same order: the strip returns from 375 to 0 first and the page stays.
  // Only the next swipe, with the strip at its start, turns to the first page.
  ASSERT_TRUE(world.run("swipe right"));
  world.driver.advance(1);
  EXPECT_EQ(strip->contentOffset().x, 0);
  EXPECT_EQ(pages->viewControllers().front(), source->pages[1]);
  ASSERT_TRUE(world.run("swipe right"));
  world.driver.advance(1);
  EXPECT_EQ(pages->viewControllers().front(), source->pages[0]);
  window->setHidden(true);
}

}  // namespace
