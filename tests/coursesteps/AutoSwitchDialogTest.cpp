/*
 * Tests the dialog that announces the next step of a course section, counts down from three and
 * then switches, together with the mapping from resource kinds to step numbers. A shown dialog
 * fades in for 0.3 s, counts for 3 s and fades out for 0.3 s, and the switch callback runs when
 * that last fade ends. The tests move the driver's clock to points on this line and compare the
 * label and the callback counters. Cancelling, or clearing autoSwitch before dismissing, closes
 * the dialog without a switch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coursesteps/YQClassroomCourseAutoSwitchDialogView.h"
#include "coursesteps/YQCourseSteps.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace {
using platform::Rect;

struct Screen {
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::Window> main;
  std::shared_ptr<YQClassroomCourseAutoSwitchDialogView> dialog =
      std::make_shared<YQClassroomCourseAutoSwitchDialogView>();
  // Raised by the callbacks that show() installs, so a test can tell a single call from a repeated
  // one.
  int cancels = 0;
  int switches = 0;
  explicit Screen(platform::Size size = {375, 667}) : driver(size) {
    main = std::make_shared<platform::Window>(Rect{{0, 0}, size});
    main->makeKeyAndVisible();
  }
  ~Screen() {
    for (const auto& w : platform::Application::shared().windows()) w->setHidden(true);
  }
  // Sets the text and callbacks before the dialog appears. settle() leaves the fade-in still to
  // run, so the times in the tests count from the return of this method. The callbacks capture
  // this, so a copy of the Screen would not receive them.
  void show(int step) {
    dialog->setSwitchProgress(step);
    dialog->didCancel = [this] { ++cancels; };
    dialog->didAutoSwitch = [this] { ++switches; };
    dialog->show();
    driver.settle();
  }
  std::string count() const { return dialog->countLabel()->text(); }
};

TEST(YQCourseSteps, KindsOfASectionsResourceOrder) {
  // The match is exact and case-sensitive: "Video", an empty string and an unknown kind all give
  // 4.
  const std::vector<std::pair<std::string, int>> cases = {
      {"video", 1}, {"audio", 2}, {"practice", 3}, {"Video", 4}, {"", 4}, {"book", 4}};
  for (const auto& [kind, step] : cases) {
    EXPECT_EQ(YQCourseSteps::stepForKind(kind), step) << kind;
  }
}

TEST(YQClassroomCourseAutoSwitchDialogView, CountsThreeTwoOneThenSwitchesOnce) {
  Screen s;
  s.show(YQCourseSteps::kAudios);
  // Kept because the dialog's own window() is empty after closing, while the test still has to see
  // that this window was hidden.
  auto window = s.dialog->window();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->windowLevel(), platform::WindowLevel::Alert);
  EXPECT_EQ(window->frame(), (Rect{0, 0, 375, 667}));
  EXPECT_EQ(s.dialog->superview(), s.dialog->backgroundView());
  EXPECT_EQ(s.dialog->frame(), (Rect{0, 0, 375, 667}));
  EXPECT_EQ(s.dialog->textLabel()->text(), "课程即将进入小节音频资源");
  // The card is centred at its picture's size; the button sits inside it.
  const auto card = s.dialog->dialogView()->frame();
  EXPECT_EQ(card.size, (platform::Size{300, 250}));
  // Centred: (375 - 300) / 2 = 37.5 and (667 - 250) / 2 = 208.5.
  EXPECT_EQ(card.origin, (platform::Point{37.5, 208.5}));
  const auto button = s.dialog->cancelButton()->frame();
  EXPECT_EQ(button.origin.x, 40);
  EXPECT_EQ(button.size, (platform::Size{220, 35}));
  // The button's top is at 250 - 27 - 35 = 188 within the card.
  EXPECT_EQ(button.origin.y + 35 + 27, 250);
  EXPECT_FALSE(s.dialog->isCounting()) << "counting starts after the 0.3 s fade-in";
  s.driver.advance(0.3);
  EXPECT_TRUE(s.dialog->isCounting());
  EXPECT_EQ(s.count(), "3");
  s.driver.advance(1);
  EXPECT_EQ(s.count(), "2");
  s.driver.advance(1);
  EXPECT_EQ(s.count(), "1");
  s.driver.advance(1);
  EXPECT_FALSE(s.dialog->isCounting());
  EXPECT_EQ(s.switches, 0) << "the switch waits for the fade-out";
  EXPECT_TRUE(s.dialog->window());
  s.driver.advance(0.3);
  EXPECT_EQ(s.switches, 1);
  EXPECT_EQ(s.cancels, 0);
  EXPECT_FALSE(s.dialog->window());
  EXPECT_FALSE(s.dialog->superview());
  EXPECT_TRUE(window->isHidden());
  // Leaves ample time for a timer that had kept running to switch a second time.
  s.driver.advance(10);
  EXPECT_EQ(s.switches, 1);
}

TEST(YQClassroomCourseAutoSwitchDialogView, CancelAtAnyMomentNeverSwitches) {
  // The moments fall in the fade-in, at the start of the count, while "2" is showing, and just
  // before the count ends at 3.3 s.
  for (double at : {0.1, 0.3, 1.5, 3.2}) {
    Screen s;
    s.show(YQCourseSteps::kPractice);
    s.driver.advance(at);
    ASSERT_TRUE(s.driver.tap(s.dialog->cancelButton())) << at;
    EXPECT_EQ(s.cancels, 1) << at;
    // Cancelling clears this flag, so the fade-out that follows ends without a switch.
    EXPECT_FALSE(s.dialog->autoSwitch);
    s.driver.advance(10);
    EXPECT_EQ(s.switches, 0) << at;
    EXPECT_EQ(s.cancels, 1) << at;
    EXPECT_FALSE(s.dialog->isCounting()) << at;
    EXPECT_FALSE(s.dialog->window()) << at;
  }
}

TEST(YQClassroomCourseAutoSwitchDialogView, AnnouncementsByStepAndAgainFromThree) {
  Screen s;
  const std::vector<std::pair<int, std::string>> texts = {{0, "课程即将进入下一小节"},
                                                          {1, "课程即将进入小节视频资源"},
                                                          {2, "课程即将进入小节音频资源"},
                                                          {3, "课程即将进入小节练习"},
                                                          {4, ""},
                                                          {5, ""}};
  for (const auto& [step, text] : texts) {
    s.dialog->setSwitchProgress(step);
    EXPECT_EQ(s.dialog->textLabel()->text(), text) << step;
  }
  // A step without an announcement still counts and switches; a second show counts from 3.
  s.show(5);
  // The whole run: 0.3 s fade-in, 3 s count and 0.3 s fade-out.
  s.driver.advance(3.6);
  EXPECT_EQ(s.switches, 1);
  EXPECT_EQ(s.count(), "1") << "the label keeps its last count until the next one";
  s.show(YQCourseSteps::kSectionVideo);
  EXPECT_EQ(s.dialog->textLabel()->text(), "课程即将进入下一小节");
  s.driver.advance(0.3);
  EXPECT_EQ(s.count(), "3");
  // 3.5 s after the second show the fade-out is still running. The next 0.2 s passes 3.6 s, and
  // the second switch comes.
  s.driver.advance(3.2);
  EXPECT_EQ(s.switches, 1);
  s.driver.advance(0.2);
  EXPECT_EQ(s.switches, 2);
}

TEST(YQClassroomCourseAutoSwitchDialogView, ADialogLetGoWhileCountingStopsWithoutSwitching) {
  Screen s;
  int switches = 0;
  std::weak_ptr<YQClassroomCourseAutoSwitchDialogView> weak;
  {
    auto dialog = std::make_shared<YQClassroomCourseAutoSwitchDialogView>();
    dialog->didAutoSwitch = [&] { ++switches; };
    dialog->show();
    weak = dialog;
  }
  s.driver.advance(1);
  // The owner that has gone stops the countdown by clearing the switch and dismissing.
  auto dialog = weak.lock();
  ASSERT_TRUE(dialog) << "the shown window keeps it";
  // The flag is cleared before dismissing, so that the closing fade has no switch left to make.
  dialog->autoSwitch = false;
  dialog->dismiss();
  // Drops the pointer from lock(), so that the dialog can be freed when it has closed.
  dialog.reset();
  s.driver.advance(10);
  EXPECT_EQ(switches, 0);
  EXPECT_TRUE(weak.expired()) << "nothing holds a dismissed dialog";
}

}  // namespace
