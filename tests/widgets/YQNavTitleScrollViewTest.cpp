/*
 * Runs a navigation title that scrolls sideways when it is too wide, inside a real window and on a
 * clock the tests advance by hand. They set a title, lay out, start the animation and then compare
 * the scroll offset at chosen moments. The view keeps two labels with the same text, so that the
 * second can take the place of the first at the end of a scroll. Counts of pending timers show
 * whether a start or a destroyed view leaves one behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/base/MainQueue.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Window.h"
#include "widgets/YQNavTitleScrollView.h"

using platform::MainQueue;
using platform::Point;
using platform::Rect;

namespace {

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// In the system font of 19 pt: "A" 11.552, "1" 10.545, each Chinese character 19, so
// this title is 299.649 pt wide and its label 300 pt.
const std::string kLongTitle = "AA1" + repeated("读", 14);

class YQNavTitleScrollViewTest : public ::testing::Test {
 protected:
  YQNavTitleScrollViewTest() {
    window->setHidden(false);
    // The width of 200 divides the titles used here: two characters take 38 pt and fit, while the
    // long title's 300 pt do not.
    titleView->setFrame({87, 0, 200, 44});
    window->addSubview(titleView);
  }

  // Gives the scroll's target as soon as it starts, not the position on the way there.
  double offset() const { return titleView->contentOffset().x; }

  // Members are destroyed in reverse order, so the title view and window go before the driver and
  // the home they were used with.
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>();
  std::shared_ptr<YQNavTitleScrollView> titleView = std::make_shared<YQNavTitleScrollView>();
};

TEST_F(YQNavTitleScrollViewTest, ShowsAWhiteCentredTitleThatTouchesCannotScroll) {
  titleView->setTitle("读书");
  driver.layout();
  for (auto& label : {titleView->currentLabel(), titleView->nextLabel()}) {
    EXPECT_EQ(label->text(), "读书");
    EXPECT_EQ(label->font(), platform::Font::system(19));
    EXPECT_EQ(label->textColor(), platform::Color::white());
    EXPECT_EQ(label->textAlignment(), platform::TextAlignment::Center);
  }
  EXPECT_TRUE(titleView->clipsToBounds());
  EXPECT_FALSE(titleView->isScrollEnabled());
  EXPECT_FALSE(titleView->bounces());
  EXPECT_FALSE(titleView->showsHorizontalScrollIndicator());
  EXPECT_EQ(titleView->duration(), 2);
  EXPECT_EQ(titleView->delay(), 3);

  // Narrower than the view: as wide as the view, so the title sits in the middle.
  EXPECT_EQ(titleView->currentLabel()->frame(), (Rect{0, 10.5, 200, 23}));
  EXPECT_TRUE(titleView->nextLabel()->isHidden());
  EXPECT_TRUE(driver.findText("读书"));
  EXPECT_FALSE(titleView->drag({-100, 0}));

  // Counted beforehand so that timers already pending do not matter; a title that fits must add
  // none.
  std::size_t timers = MainQueue::shared().pendingTimerCount();
  titleView->startAnimating();
  EXPECT_FALSE(titleView->isAnimating());
  EXPECT_EQ(MainQueue::shared().pendingTimerCount(), timers);
  driver.advance(10);
  EXPECT_EQ(offset(), 0);
}

TEST_F(YQNavTitleScrollViewTest, ALongTitleScrollsUntilItsCopyTakesItsPlaceThenPauses) {
  titleView->setTitle(kLongTitle);
  driver.layout();
  EXPECT_EQ(titleView->currentLabel()->frame(), (Rect{0, 10.5, 300, 23}));
  EXPECT_FALSE(titleView->nextLabel()->isHidden());
  // The copy starts 40 pt after the first label's end at 300. Scrolling by 340 therefore puts it
  // exactly where the first label began, and the jump back to 0 changes nothing on screen.
  EXPECT_EQ(titleView->nextLabel()->frame(), (Rect{340, 10.5, 300, 23}));

  titleView->startAnimating();
  EXPECT_TRUE(titleView->isAnimating());
  driver.settle();
  // 340 pt at half the view's width a second.
  EXPECT_EQ(offset(), 340);
  // 340 / (200 / 2) = 3.4 s, replacing the initial 2.
  EXPECT_DOUBLE_EQ(titleView->duration(), 3.4);
  // Time since the start is now 3.3 s, then 3.5 s after the next step, on either side of the
  // scroll's end.
  driver.advance(3.3);
  EXPECT_EQ(offset(), 340);
  driver.advance(0.2);
  EXPECT_EQ(offset(), 0) << "jumps back unseen at 3.4 s";
  // The repeat period was fixed at the start: 2 + 3 s.
  driver.advance(1.4);
  EXPECT_EQ(offset(), 0);
  driver.advance(0.2);
  EXPECT_EQ(offset(), 340) << "at 5 s";

  // Stopping lets the scroll under way finish; a new start keeps the last scroll's length.
  driver.advance(0.9);
  // Stopped at 6 s, one second into the scroll that began at 5 s. That scroll still ends at 5 +
  // 3.4 = 8.4 s, between the checks at 8.2 and 8.5 s.
  titleView->stopAnimating();
  EXPECT_FALSE(titleView->isAnimating());
  driver.advance(2.2);
  EXPECT_EQ(offset(), 340);
  driver.advance(0.3);
  EXPECT_EQ(offset(), 0) << "at 8.4 s";
  driver.advance(10);
  EXPECT_EQ(offset(), 0);
  titleView->startAnimating();
  driver.settle();
  EXPECT_EQ(offset(), 340);
  // The duration is already 3.4 when this timer is made, so its period is 3.4 + 3 = 6.4 s, not 5.
  // The checks fall at 6.3 and 6.5 s.
  driver.advance(6.3);
  EXPECT_EQ(offset(), 0);
  driver.advance(0.2);
  EXPECT_EQ(offset(), 340) << "one scroll plus the delay: 6.4 s";
  titleView->stopAnimating();
}

TEST_F(YQNavTitleScrollViewTest, StartingTwiceMakesOneTimer) {
  titleView->setTitle(kLongTitle);
  driver.layout();
  std::size_t timers = MainQueue::shared().pendingTimerCount();
  titleView->startAnimating();
  titleView->startAnimating();
  EXPECT_EQ(MainQueue::shared().pendingTimerCount(), timers + 1);
  titleView->stopAnimating();
}

TEST_F(YQNavTitleScrollViewTest, ALongerTitleSetWhileStoppedScrollsOnTheNextStart) {
  titleView->setTitle("读书");
  driver.layout();
  // A start refused for a short title must not block the later one.
  titleView->startAnimating();
  EXPECT_FALSE(titleView->isAnimating());

  titleView->setTitle(kLongTitle);
  driver.layout();
  titleView->startAnimating();
  driver.settle();
  EXPECT_EQ(offset(), 340);
  EXPECT_EQ(titleView->currentLabel()->text(), kLongTitle);
  EXPECT_EQ(titleView->nextLabel()->text(), kLongTitle);
  titleView->stopAnimating();
}

TEST_F(YQNavTitleScrollViewTest, AViewThatGoesWhileRunningStopsItsTimer) {
  titleView->setTitle(kLongTitle);
  driver.layout();
  std::size_t timers = MainQueue::shared().pendingTimerCount();
  titleView->startAnimating();
  std::weak_ptr<YQNavTitleScrollView> weak = titleView;
  // Both the window's hold and the fixture's pointer are given up. If the running timer or scroll
  // owned the view, the weak pointer would not expire.
  titleView->removeFromSuperview();
  titleView.reset();
  EXPECT_TRUE(weak.expired());
  driver.advance(20);
  // At most, not equal: timers pending before the start may have fired during the 20 s.
  EXPECT_LE(MainQueue::shared().pendingTimerCount(), timers);
}

}  // namespace
