/*
 * Drives YQTool's messages, alerts and root switch against a window, with the test moving the main
 * queue's time on by hand. A message is only queued by the call: runUntilIdle() makes it appear,
 * and advance() lets its delay and its animation pass. The fixture puts up a key window with a
 * root controller first, because the messages land among that window's subviews and the alert is
 * presented by that controller. Attributed text is checked last and needs no turn of the queue.
 */
#include <gtest/gtest.h>

#include <thread>

#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SnapshotView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using platform::MainQueue;

class YQToolMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Application::shared().resetForTesting();
    // The display is reset before the window is made, because the window takes its size from the
    // display's bounds.
    platform::Display::main().reset();
    window = std::make_shared<platform::Window>(platform::Display::main().bounds());
    window->setRootViewController(std::make_shared<platform::ViewController>());
    window->makeKeyAndVisible();
  }
  void TearDown() override { platform::Application::shared().resetForTesting(); }

  // Picks the progress overlays out of the window's direct subviews, in their order there. The
  // shared pointers keep an overlay alive after it has left the window, so a test can still ask
  // whether it is showing.
  std::vector<std::shared_ptr<platform::ProgressHUD>> overlays() const {
    std::vector<std::shared_ptr<platform::ProgressHUD>> out;
    for (const auto& view : window->subviews()) {
      if (auto hud = std::dynamic_pointer_cast<platform::ProgressHUD>(view)) out.push_back(hud);
    }
    return out;
  }

  platform::testing::TestHome home;
  platform::WindowPtr window;
};

TEST_F(YQToolMessageTest, MessageShowsOnALaterTurnAndHidesAfterOneAndAHalfSeconds) {
  // A counter rather than a flag, so that a callback run twice would be noticed.
  int done = 0;
  YQTool::showMessage("保存成功", [&] { ++done; });
  EXPECT_TRUE(overlays().empty());
  MainQueue::shared().runUntilIdle();
  auto shown = overlays();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->mode(), platform::ProgressHUDMode::Text);
  EXPECT_EQ(shown[0]->label()->text(), "保存成功");
  EXPECT_EQ(shown[0]->offset().y, -100);
  EXPECT_EQ(shown[0]->offset().x, 0);
  MainQueue::shared().advance(1.49);
  EXPECT_TRUE(shown[0]->isShowing());
  EXPECT_EQ(done, 0);
  // The last hundredth reaches the 1.5 seconds at which hiding starts. The overlay leaves the
  // window only after the animation, so that time is added.
  MainQueue::shared().advance(0.01 + platform::ProgressHUD::kAnimationDuration);
  EXPECT_FALSE(shown[0]->isShowing());
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(overlays().empty());
}

TEST_F(YQToolMessageTest, MessageFromABackgroundThreadIsShownAndAnsweredOnTheMainQueue) {
  bool doneOnMain = false;
  std::thread worker(
      [&] { YQTool::showMessage("后台", [&] { doneOnMain = platform::isMainThread(); }); });
  // After join() the worker has made its call, so the message is already waiting when the main
  // queue runs.
  worker.join();
  MainQueue::shared().runUntilIdle();
  ASSERT_EQ(overlays().size(), 1u);
  MainQueue::shared().advance(2);
  EXPECT_TRUE(doneOnMain);
}

TEST_F(YQToolMessageTest, TwoMessagesStackAndEachHidesOnItsOwnTime) {
  YQTool::showMessage("一");
  MainQueue::shared().runUntilIdle();
  MainQueue::shared().advance(1.0);
  YQTool::showMessage("二");
  MainQueue::shared().runUntilIdle();
  auto shown = overlays();
  ASSERT_EQ(shown.size(), 2u);
  // The first message appeared at 0 and the second at 1.0 seconds. Now, at 1.5 plus the animation,
  // only the first is due. The later step of 1.0 reaches 2.5 plus the animation, which is when the
  // second ends.
  MainQueue::shared().advance(0.5 + platform::ProgressHUD::kAnimationDuration);
  ASSERT_EQ(overlays().size(), 1u);
  EXPECT_EQ(overlays()[0]->label()->text(), "二");
  MainQueue::shared().advance(1.0);
  EXPECT_TRUE(overlays().empty());
}

TEST_F(YQToolMessageTest, CompleteMessageShowsTheCheckmark) {
  bool done = false;
  YQTool::showCompleteMessage("已完成", [&] { done = true; });
  MainQueue::shared().runUntilIdle();
  auto shown = overlays();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->mode(), platform::ProgressHUDMode::CustomView);
  EXPECT_TRUE(std::dynamic_pointer_cast<platform::ImageView>(shown[0]->customView()));
  EXPECT_EQ(shown[0]->label()->text(), "已完成");
  MainQueue::shared().advance(2);
  EXPECT_TRUE(done);
}

TEST_F(YQToolMessageTest, AlertIsPresentedByTheRootScreen) {
  YQTool::alertMessage("请先登录");
  // The queue is not run before this look: unlike a message, the alert is presented within the
  // call itself.
  auto alert = std::dynamic_pointer_cast<platform::AlertController>(
      window->rootViewController()->presentedViewController());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->message(), "请先登录");
  ASSERT_EQ(alert->actions().size(), 1u);
  EXPECT_EQ(alert->actions()[0]->title(), "确定");
  EXPECT_EQ(alert->actions()[0]->style(), platform::AlertActionStyle::Cancel);
  EXPECT_TRUE(alert->choose(alert->actions()[0]));
  // Choosing the action starts the dismissal, and the queue has to move on before the root
  // controller lets go of the alert.
  MainQueue::shared().advance(1);
  EXPECT_FALSE(window->rootViewController()->presentedViewController());
}

TEST_F(YQToolMessageTest, RootSwitchHappensOnALaterTurnAndTheOldPictureSlidesDown) {
  auto old = window->rootViewController();
  auto next = std::make_shared<platform::ViewController>();
  YQTool::changeRootViewController(next);
  EXPECT_EQ(window->rootViewController(), old);
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(window->rootViewController(), next);

  std::shared_ptr<platform::View> picture;
  for (const auto& view : next->view()->subviews()) {
    if (std::dynamic_pointer_cast<platform::SnapshotView>(view)) picture = view;
  }
  ASSERT_TRUE(picture);
  // Both controllers are plain, so the old view had as many subviews as the new one has besides
  // the picture. The 1 taken off is the picture itself.
  EXPECT_EQ(picture->subviews().size(), next->view()->subviews().size() - 1);
  // The transform already holds its final value, one window height down, while the slide is still
  // running. The picture therefore stays in place until 0.4 seconds have passed and is removed
  // then.
  EXPECT_EQ(picture->transform().ty, window->bounds().height());
  MainQueue::shared().advance(0.39);
  EXPECT_TRUE(picture->superview());
  MainQueue::shared().advance(0.01);
  EXPECT_FALSE(picture->superview());
}

TEST_F(YQToolMessageTest, AttributedTextDefaults) {
  EXPECT_FALSE(YQTool::attrString(std::nullopt, std::nullopt, std::nullopt));
  auto plain = YQTool::attrString(std::string("你好"), std::nullopt, std::nullopt);
  ASSERT_TRUE(plain);
  ASSERT_EQ(plain->runs().size(), 1u);
  // The length counts characters and not bytes: these two take six bytes in UTF-8.
  EXPECT_EQ(plain->runs()[0].range.length, 2u);
  EXPECT_EQ(plain->runs()[0].attributes.foregroundColor, platform::Color::black());
  EXPECT_EQ(plain->runs()[0].attributes.font, platform::Font::system(15));
  auto styled = YQTool::attrString(std::string("x"), platform::Color::rgb(1, 2, 3),
                                   platform::Font::system(20));
  EXPECT_EQ(styled->attributesAt(0).foregroundColor, platform::Color::rgb(1, 2, 3));
  EXPECT_EQ(styled->attributesAt(0).font, platform::Font::system(20));
}
