/*
 * Checks the score card shown when a practice ends: its words and picture by score, its frame on
 * two screen sizes, and its life from show to release. Tests that show a card create the driver
 * first, since it sets the screen and moves the clock that opening and closing run on. Ownership
 * is followed through weak pointers, so a card still held after closing fails the test.
 */
#include <gtest/gtest.h>

#include "coursetest/YQCourseTestCompleteView.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"

namespace yq_course_test_complete_view_test {

namespace {

TEST(YQCourseTestCompleteView, Tiers) {
  platform::testing::TestHome home;
  struct Case {
    std::int64_t score;
    std::string words;
    std::string image;
  };
  // Both limits are exclusive: 90 is still in the middle tier and 91 in the top one, 60 is still
  // in the lowest and 61 in the middle.
  const std::vector<Case> cases = {
      {91, "学霸，请收下我的膝盖！", "course-test-score-100"},
      {90, "不错哦，加油加油！", "course-test-score-80"},
      {61, "不错哦，加油加油！", "course-test-score-80"},
      {60, "还需多加努力哦~", "course-test-score-59"},
      {0, "还需多加努力哦~", "course-test-score-59"},
  };
  for (const auto& c : cases) {
    auto card = YQCourseTestCompleteView::make();
    EXPECT_EQ(card->titleLabel()->text(), "100分");
    EXPECT_EQ(card->detailLabel()->text(), "你已完成全部练习");
    card->setScore(c.score);
    EXPECT_EQ(card->titleLabel()->text(), std::to_string(c.score) + "分");
    EXPECT_EQ(card->detailLabel()->text(), c.words);
    ASSERT_TRUE(card->imageView()->image());
    EXPECT_EQ(card->imageView()->image()->name(), c.image);
  }
}

TEST(YQCourseTestCompleteView, SizesFollowTheScreen) {
  struct Case {
    platform::Size screen;
    platform::Rect card;
  };
  // The card keeps 30 points at each side and is centred in height: on 320 × 568 it is 320 - 60 =
  // 260 wide and starts at (568 - 320) / 2 = 124.
  for (const auto& c :
       std::vector<Case>{{{320, 568}, {30, 124, 260, 320}}, {{375, 667}, {30, 154.5, 315, 358}}}) {
    platform::testing::TestHome home;
    platform::testing::ScreenDriver driver(c.screen);
    auto card = YQCourseTestCompleteView::make();
    card->setScore(95);
    card->show();
    driver.advance(0.2);
    EXPECT_EQ(card->frame(), c.card);
    ASSERT_TRUE(card->window());
    EXPECT_EQ(card->window()->windowLevel(), platform::WindowLevel::Alert);
    EXPECT_EQ(card->backgroundView()->frame(), (platform::Rect{{0, 0}, c.screen}));
    // The button: 28 points in from each side, 31 above the bottom, 45 high.
    const auto button = card->button()->frame();
    EXPECT_EQ(button.origin.x, 28);
    EXPECT_EQ(button.size.width, c.card.size.width - 56);
    EXPECT_EQ(button.size.height, 45);
    EXPECT_EQ(button.origin.y + 45, c.card.size.height - 31);
    EXPECT_EQ(card->titleLabel()->frame().origin.y, 31);
    card->dismiss();
    driver.advance(0.2);
  }
}

TEST(YQCourseTestCompleteView, TheButtonRunsTheActionOnceAndReleasesTheWindow) {
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  int runs = 0;
  std::weak_ptr<YQCourseTestCompleteView> weakCard;
  std::weak_ptr<platform::Window> weakWindow;
  {
    // The block drops the test's own reference at its end, so that from then on only the window
    // keeps the card alive.
    auto card = YQCourseTestCompleteView::make();
    card->setScore(70);
    card->setButtonAction([&] { ++runs; });
    card->show();
    weakCard = card;
    weakWindow = card->window();
  }
  driver.advance(0.2);
  ASSERT_FALSE(weakCard.expired()) << "the window keeps the shown card";
  EXPECT_TRUE(driver.tap("继续学习")) << driver.dump();
  // A second tap, right after the first, must not run the action again.
  driver.tap(weakCard.lock()->button());
  EXPECT_EQ(runs, 1);
  // The card must live through its closing: still there after 0.1 s, freed with its window by 0.3
  // s.
  driver.advance(0.1);
  EXPECT_FALSE(weakCard.expired());
  driver.advance(0.2);
  EXPECT_TRUE(weakCard.expired());
  EXPECT_TRUE(weakWindow.expired());
}

TEST(YQCourseTestCompleteView, WithoutAnActionTheButtonOnlyCloses) {
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  std::weak_ptr<YQCourseTestCompleteView> weakCard;
  {
    auto card = YQCourseTestCompleteView::make();
    card->show();
    weakCard = card;
  }
  driver.advance(0.2);
  driver.tap(weakCard.lock()->button());
  driver.advance(0.2);
  EXPECT_TRUE(weakCard.expired());
  // No alert-level window may stay behind, as it would lie above the app's content.
  for (const auto& window : platform::Application::shared().windows()) {
    EXPECT_NE(window->windowLevel(), platform::WindowLevel::Alert);
  }
}

}  // namespace

}  // namespace yq_course_test_complete_view_test
