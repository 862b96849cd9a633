/*
 * Drives the popups shown over the course screens: the tap-through guide, the three message cards
 * and the attachment card. The tests show a popup, tap its views through the screen driver and
 * move time forward by hand, so a fade or slide can be checked before, during and after it runs. A
 * shown popup outlives the test's own pointer and has to be released once closed, which the weak
 * pointers verify. Frames are read and cards tapped after a layout pass, and a fade needs its time
 * before release is checked.
 */
#include <gtest/gtest.h>

#include "coursemapviews/YQClassroomCourseLockedView.h"
#include "coursemapviews/YQClassroomCourseMapAttachView.h"
#include "coursemapviews/YQClassroomCourseMapGuideView.h"
#include "coursemapviews/YQClassroomCourseMissionNotFinishedView.h"
#include "coursemapviews/YQClassroomCourseNotMadeView.h"
#include "platform/base/UserDefaults.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "records/YQCourseAttachmentModel.h"

namespace {
using platform::Rect;

struct Screen {
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  // The ordinary window below the popups. It is made key so that a test can check that the guide's
  // window doesn't take that role.
  std::shared_ptr<platform::Window> main;
  explicit Screen(platform::Size size = {375, 667}) : driver(size) {
    main = std::make_shared<platform::Window>(Rect{{0, 0}, size});
    main->makeKeyAndVisible();
  }
  // A failed ASSERT leaves a test early, perhaps with a popup still up, so the hiding is done here
  // and not at the end of the tests. The body runs before the members are destroyed, so driver and
  // home still exist.
  ~Screen() {
    for (const auto& w : platform::Application::shared().windows()) w->setHidden(true);
  }
  std::size_t alertWindows() const {
    std::size_t n = 0;
    for (const auto& w : platform::Application::shared().windows()) {
      // The comparison counts as 1 or 0. After a popup has closed the tests expect a total of 0
      // while the main window is still up.
      n += w->windowLevel() == platform::WindowLevel::Alert;
    }
    return n;
  }
};

TEST(YQClassroomCourseMapGuideView, CourseMapGuideTakesSevenTapsAndLeavesTheTabBarFree) {
  Screen s;
  int done = 0;
  std::weak_ptr<YQClassroomCourseMapGuideView> weak;
  {
    // The inner scope drops the test's strong pointer, so the lock() below succeeds only if
    // showing the guide keeps it alive.
    auto guide = std::make_shared<YQClassroomCourseMapGuideView>();
    guide->showWithIdentify(0, [&] { ++done; });
    weak = guide;
  }
  auto guide = weak.lock();
  ASSERT_TRUE(guide) << "the window keeps the shown guide";
  ASSERT_TRUE(guide->window());
  // The window is 623 points high from the top, which leaves the lowest 44 points uncovered.
  EXPECT_EQ(guide->window()->frame(), (Rect{0, 0, 375, 667 - 44}));
  EXPECT_FALSE(guide->window()->isKeyWindow());
  EXPECT_EQ(guide->window()->windowLevel(), platform::WindowLevel::Alert);
  // The first part lies one screen height down in the scroll view and the second part at the top,
  // so the guide later slides from 667 to 0.
  EXPECT_EQ(guide->scrollView()->contentOffset(), (platform::Point{0, 667}));
  // Taps 1 to 4 bring pictures 2 to 5. Tap 5 slides, tap 6 brings picture 7 and tap 7 closes,
  // which makes the seven.
  for (int tap = 1; tap <= 4; ++tap) {
    ASSERT_TRUE(s.driver.tap(guide->firstSectionImageView()));
    EXPECT_EQ(guide->firstSectionImageView()->image()->name(),
              "classroom-course-map-guide" + std::to_string(tap + 1));
  }
  // The fifth tap shows no new picture: it slides to the second part.
  ASSERT_TRUE(s.driver.tap(guide->firstSectionImageView()));
  // The slide is animated, so time has to pass before the offset reads 0.
  s.driver.advance(1);
  EXPECT_EQ(guide->scrollView()->contentOffset(), (platform::Point{0, 0}));
  EXPECT_EQ(guide->secondSectionImageView()->image()->name(), "classroom-course-map-guide6");
  ASSERT_TRUE(s.driver.tap(guide->secondSectionImageView()));
  EXPECT_EQ(guide->secondSectionImageView()->image()->name(), "classroom-course-map-guide7");
  // After six taps the guide doesn't yet count as seen. The flag is stored with the closing tap,
  // so a guide left halfway isn't marked.
  EXPECT_FALSE(platform::UserDefaults::standard().boolForKey("didShowCourseMapGuideView"));
  ASSERT_TRUE(s.driver.tap(guide->secondSectionImageView()));
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("didShowCourseMapGuideView"));
  // The two guides keep separate flags, and finishing one must not mark the other.
  EXPECT_FALSE(platform::UserDefaults::standard().boolForKey("didShowCourseMapSectionGuideView"));
  EXPECT_FALSE(guide->window());
  EXPECT_EQ(s.alertWindows(), 0u);
  // This is the pointer taken by lock(). It has to go first, or the weak pointer couldn't expire.
  guide.reset();
  EXPECT_TRUE(weak.expired()) << "nothing holds a closed guide";
}

TEST(YQClassroomCourseMapGuideView, CoursePageGuideTakesFourTapsOverTheWholeScreen) {
  Screen s;
  auto guide = std::make_shared<YQClassroomCourseMapGuideView>();
  // The completion may be null: the guide then closes and stores its flag with nothing to call.
  // With identify 1 there is no gap at the bottom of the window.
  guide->showWithIdentify(1, nullptr);
  EXPECT_EQ(guide->window()->frame(), (Rect{0, 0, 375, 667}));
  // The guide opens on its first picture, so three taps reach the fourth, and the next tap closes
  // it without any slide to a second part.
  for (int tap = 0; tap < 3; ++tap) ASSERT_TRUE(s.driver.tap(guide->firstSectionImageView()));
  EXPECT_EQ(guide->firstSectionImageView()->image()->name(), "classroom-course-section-guide4");
  ASSERT_TRUE(s.driver.tap(guide->firstSectionImageView()));
  EXPECT_FALSE(guide->window());
  EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("didShowCourseMapSectionGuideView"));
  EXPECT_FALSE(platform::UserDefaults::standard().boolForKey("didShowCourseMapGuideView"));
}

TEST(CourseMapCards, MessageCardsTextsFrameAndAppearance) {
  for (auto size : {platform::Size{375, 667}, platform::Size{320, 568}}) {
    // A new Screen for each size, since the driver takes its size when it is built. The previous
    // one is destroyed at the end of its round.
    Screen s(size);
    struct Card {
      std::shared_ptr<YQClassroomCourseMapMessageView> view;
      const char* title;
      const char* description;
    };
    auto locked = std::make_shared<YQClassroomCourseLockedView>();
    const std::vector<Card> cards = {
        {locked, "课程未解锁", "需要完成前面的课程才能解锁哦~"},
        {std::make_shared<YQClassroomCourseMissionNotFinishedView>(), "任务未完成",
         "只有完成上一课的课程任务才能解锁本课程哦~"},
        {std::make_shared<YQClassroomCourseNotMadeView>(), "课程未制作",
         "该课程小编正在加班制作中...敬请期待~"},
    };
    for (const auto& card : cards) {
      card.view->show();
      // The title, text and button frames below depend on this layout pass.
      s.driver.layout();
      EXPECT_EQ(card.view->titleLabel()->text(), card.title);
      EXPECT_EQ(card.view->descLabel()->text(), card.description);
      // On 375 × 667 the card is 280 wide with its top at (667 - 205) / 2 - 49 = 182; on 320 × 568
      // it is 225 wide with its top at 132.5. The height of 205 is the same on both.
      EXPECT_EQ(card.view->frame(),
                (Rect{47.5, (size.height - 205) / 2 - 49, size.width - 95, 205}));
      EXPECT_DOUBLE_EQ(card.view->frame().midY(), size.height / 2 - 49);
      // The column is checked from the bottom up, in the card's own coordinates: the button spans
      // 135 to 180, the text ends at 96, and the title ends 27 above the top of the text.
      auto button = card.view->okButton()->frame();
      EXPECT_DOUBLE_EQ(button.height(), 45);
      EXPECT_DOUBLE_EQ(button.maxY(), 205 - 25);
      EXPECT_DOUBLE_EQ(button.minX(), 55);
      EXPECT_DOUBLE_EQ(card.view->descLabel()->frame().maxY(), button.minY() - 39);
      EXPECT_DOUBLE_EQ(card.view->titleLabel()->frame().maxY(),
                       card.view->descLabel()->frame().minY() - 27);
      // The card appears in two steps. The small scale animation is there at once, while the
      // spring is added by the time 0.1 s has passed.
      EXPECT_TRUE(card.view->layer().animationForKey("layerScaleSmallAnimation"));
      EXPECT_FALSE(card.view->layer().animationForKey("layerScaleSpringAnimation"));
      s.driver.advance(0.1);
      auto spring = card.view->layer().animationForKey("layerScaleSpringAnimation");
      ASSERT_TRUE(spring);
      EXPECT_DOUBLE_EQ(spring->parameters.at("springBounciness"), 18);
      card.view->dismiss();
      // Lets the fade finish before the next card is shown, so that the count of alert windows
      // after the loop is 0.
      s.driver.advance(0.3);
    }
    EXPECT_EQ(s.alertWindows(), 0u);
  }
}

TEST(CourseMapCards, LockedCardCentresOnlyTheNextMorningTip) {
  Screen s;
  auto locked = std::make_shared<YQClassroomCourseLockedView>();
  // Only this exact sentence is taken over. It is set first so that the loop below has something
  // to undo.
  locked->setTipText("别急，明早再来学哦~");
  EXPECT_EQ(locked->descLabel()->text(), "别急，明早再来学哦~");
  EXPECT_EQ(locked->descLabel()->textAlignment(), platform::TextAlignment::Center);
  // Another text and no text at all both bring back the card's default sentence and its natural
  // alignment.
  for (std::optional<std::string> other :
       {std::optional<std::string>("something else"), std::optional<std::string>()}) {
    locked->setTipText(other);
    EXPECT_EQ(locked->descLabel()->text(), "需要完成前面的课程才能解锁哦~");
    EXPECT_EQ(locked->descLabel()->textAlignment(), platform::TextAlignment::Natural);
  }
}

TEST(CourseMapCards, TapOutsideDismissesButtonRunsActionAsTheFadeStarts) {
  Screen s;
  int actions = 0;
  std::weak_ptr<YQClassroomCourseMapMessageView> weak;
  {
    auto card = std::make_shared<YQClassroomCourseMissionNotFinishedView>();
    card->buttonAction = [&] { ++actions; };
    card->show();
    weak = card;
  }
  s.driver.layout();
  ASSERT_FALSE(weak.expired());
  // On the card but off its button: dismissed without the action.
  ASSERT_TRUE(s.driver.tap(weak.lock()->titleLabel()));
  // Partway through the fade alpha already reads its end value, although the card still exists.
  s.driver.advance(0.1);
  EXPECT_DOUBLE_EQ(weak.lock()->alpha(), 0);
  // A second dismissal while fading changes nothing.
  weak.lock()->dismiss();
  s.driver.advance(0.3);
  EXPECT_EQ(actions, 0);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(s.alertWindows(), 0u);

  {
    auto card = std::make_shared<YQClassroomCourseLockedView>();
    card->buttonAction = [&] { ++actions; };
    card->show();
    weak = card;
  }
  s.driver.layout();
  ASSERT_TRUE(s.driver.tap(weak.lock()->okButton()));
  // The action has run within the tap, before any time passes. The attachment card differs: its
  // action waits until the fade has ended.
  EXPECT_EQ(actions, 1);
  ASSERT_FALSE(weak.expired()) << "still fading";
  s.driver.advance(0.3);
  EXPECT_TRUE(weak.expired());
}

TEST(CourseMapCards, AttachCardSizesItsCoverAndRunsItsActionOnceGone) {
  for (auto [size, limit] :
       {std::pair{platform::Size{375, 667}, 120.0}, std::pair{platform::Size{320, 568}, 100.0}}) {
    Screen s(size);
    // The longer side is scaled to the limit and the other follows: 600 × 300 becomes 120 × 60 on
    // the wide screen and 100 × 50 on the narrow one.
    EXPECT_EQ(YQClassroomCourseMapAttachView::imageSizeFormUrl("https://i.example/a?w=600&h=300"),
              (platform::Size{limit, limit / 2}));
    EXPECT_EQ(YQClassroomCourseMapAttachView::imageSizeFormUrl("https://i.example/a?w=300&h=600"),
              (platform::Size{limit / 2, limit}));
    // An address without w and h gives an empty size, for which the shown card falls back to a
    // fixed image area, as checked below.
    EXPECT_EQ(YQClassroomCourseMapAttachView::imageSizeFormUrl("https://i.example/a"),
              (platform::Size{0, 0}));
  }
  Screen s;
  int actions = 0;
  std::weak_ptr<YQClassroomCourseMapAttachView> weak;
  {
    auto card = std::make_shared<YQClassroomCourseMapAttachView>();
    auto attach = std::make_shared<YQCourseAttachmentModel>();
    attach->name = "A rather long attachment name that takes more than one line on the card";
    attach->cover = "https://img.example/cover.png";
    card->setAttach(attach);
    card->buttonAction = [&] { ++actions; };
    card->show();
    weak = card;
  }
  s.driver.layout();
  auto card = weak.lock();
  ASSERT_TRUE(card);
  // No cover size: a 120 × 120 image area.
  EXPECT_EQ(card->imageView()->frame().size, (platform::Size{120, 120}));
  // More than 20 points means the long name has wrapped. The card's height is this value plus a
  // fixed 287, so the card grows with the name and stays centred 49 points above the middle.
  EXPECT_GT(card->descHeight, 20);
  EXPECT_DOUBLE_EQ(card->contentHeight(), card->descHeight + 287);
  EXPECT_DOUBLE_EQ(card->frame().height(), card->contentHeight());
  EXPECT_DOUBLE_EQ(card->frame().midY(), 667.0 / 2 - 49);
  EXPECT_EQ(card->button()->currentAttributedTitle()->string(), "去看看");
  // Taps beside the buttons do nothing.
  EXPECT_FALSE(s.driver.tap(card->descLabel()));
  ASSERT_TRUE(s.driver.tap(card->button()));
  EXPECT_EQ(actions, 0);
  // Releases the pointer from lock(), so that the end of the fade can free the card.
  card.reset();
  s.driver.advance(0.3);
  EXPECT_EQ(actions, 1);
  EXPECT_TRUE(weak.expired());

  auto empty = std::make_shared<YQClassroomCourseMapAttachView>();
  // A null attachment is valid input and turns the card into a notice with its own picture, text
  // and button title.
  empty->setAttach(nullptr);
  EXPECT_EQ(empty->imageView()->image()->name(), "classroom-course-map-attach-no-book");
  EXPECT_EQ(empty->descLabel()->attributedText()->string(), "课程暂无关联书籍");
  EXPECT_EQ(empty->button()->currentAttributedTitle()->string(), "我知道了");
}

}  // namespace
