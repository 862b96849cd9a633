/*
 * Checks where a view places a 160 × 120 clip inside a 300 × 300 square and what a screen dump
 * says about it. Once the queue has run and the size is known, the picture is first fitted, then
 * filled.
 */
#include <gtest/gtest.h>

#include "platform/base/MainQueue.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/PlayerView.h"

using platform::PlayerView;
using platform::Rect;

TEST(PlayerViewTest, ShowsThePictureAspectFitAndTellsTheDump) {
  platform::testing::TestHome home;
  const auto path = (home.path() / "clip.mp4").string();
  platform::testing::MediaFixtures::writeMp4(path, 1, 160, 120);
  auto view = std::make_shared<PlayerView>(Rect(0, 0, 300, 300));
  EXPECT_EQ(view->videoGravity(), platform::VideoGravity::ResizeAspect);
  auto player = platform::Player::withURL(path);
  view->setPlayer(player);
  EXPECT_EQ(view->videoRect().height(), 300) << "the whole view until the size is known";
  platform::MainQueue::shared().runUntilIdle();
  const auto shown = view->videoRect();
  // Fitting scales by the smaller ratio, 300 / 160 = 1.875, so 120 becomes 225 and the remaining
  // 75 is split above and below: 37.5 each.
  EXPECT_DOUBLE_EQ(shown.width(), 300);
  EXPECT_DOUBLE_EQ(shown.height(), 225);
  EXPECT_DOUBLE_EQ(shown.minY(), 37.5);
  view->setVideoGravity(platform::VideoGravity::ResizeAspectFill);
  // Filling takes the larger ratio, 300 / 120 = 2.5, so the width overflows the view: 160 × 2.5 =
  // 400.
  EXPECT_DOUBLE_EQ(view->videoRect().height(), 300);
  EXPECT_DOUBLE_EQ(view->videoRect().width(), 400);

  player->play();
  platform::MainQueue::shared().advance(0.5);
  platform::testing::ScreenDriver driver;
  const auto dump = driver.dump(view);
  EXPECT_NE(dump.find("PlayerView"), std::string::npos) << dump;
  EXPECT_NE(dump.find("item=" + path), std::string::npos) << dump;
  EXPECT_NE(dump.find("state=ready playing"), std::string::npos) << dump;
  EXPECT_NE(dump.find("time=0.5"), std::string::npos) << dump;
}
