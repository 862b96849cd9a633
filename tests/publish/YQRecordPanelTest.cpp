/*
 * Taps a recording panel's controls by name on a simulated screen and clock, and checks what each
 * tap sets off. The fixture wires the panel's callbacks to append a word to one shared list, so a
 * test reads that list to see which callbacks ran and in what order. Progress, the button's
 * picture and the hidden buttons are then compared with the step just taken. Taps on the record
 * button have to lie two seconds apart to count, so the tests move the clock between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "publish/YQRecordPanel.h"

namespace {

class RecordPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = std::make_shared<platform::ViewController>();
    window = std::make_shared<platform::Window>(platform::Rect{{0, 0}, {375, 667}});
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    // Makes a callback that notes its own word, so steps holds the calls in the order they came.
    auto log = [this](const char* step) { return [this, step] { steps.push_back(step); }; };
    panel = YQRecordPanel::make({.startImage = "write-record-audio-start",
                                 .progressImage = "write-record-audio-progress",
                                 .doneImage = "write-record-audio-done",
                                 .stateImageInFront = false,
                                 .hintFontSize = 13,
                                 .discardQuestion = "放弃吗？"},
                                {.tapped = nullptr,
                                 .startRecording = log("record"),
                                 .stopRecording = log("stop"),
                                 .play = log("play"),
                                 .pause = log("pause"),
                                 .discard = log("discard"),
                                 .accept = log("accept")},
                                screen);
    auto root = screen->view();
    // The controls have to be in the view tree before the driver can tap them by name. The
    // conversions give the braced list a single element type, which the loop needs.
    for (const platform::ViewPtr& view :
         {platform::ViewPtr(panel->recordButton()), platform::ViewPtr(panel->hintView()),
          platform::ViewPtr(panel->discardButton()), platform::ViewPtr(panel->acceptButton())}) {
      root->addSubview(view);
    }
    // The frame is set before the layout that goes around it; 55 is half the button's side of 110.
    panel->recordButton()->setFrame({{130, 400}, {110, 110}});
    panel->layoutAroundRecordButton(55);
    panel->show();
    driver.settle();
  }

  // Gives an empty string both for no picture and for a picture without a name, so a comparison
  // fails instead of dereferencing null.
  std::string buttonImage() const {
    auto image = panel->recordButton()->backgroundImage();
    return image && image->name() ? *image->name() : "";
  }

  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::ViewController> screen;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<YQRecordPanel> panel;
  std::vector<std::string> steps;
};

TEST_F(RecordPanelTest, EachTapTakesTheNextStepOnceTheLockIsOver) {
  struct Row {
    const char* step;
    YQRecordPanel::Progress progress;
    const char* image;
    bool takeButtons;
  };
  // The rows are one continuous run, each starting where the one before ended. Once the second row
  // has made a take, further taps swing between play and pause instead of recording again.
  const Row rows[] = {{"record", YQRecordPanel::Recording, "write-record-audio-progress", false},
                      {"stop", YQRecordPanel::Recorded, "write-record-audio-done", true},
                      {"play", YQRecordPanel::Playing, "write-record-audio-progress", true},
                      {"pause", YQRecordPanel::Paused, "write-record-audio-done", true},
                      {"play", YQRecordPanel::Playing, "write-record-audio-progress", true}};
  EXPECT_EQ(buttonImage(), "write-record-audio-start");
  EXPECT_FALSE(panel->hintView()->isHidden());
  EXPECT_TRUE(panel->discardButton()->isHidden());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.step);
    steps.clear();
    ASSERT_TRUE(driver.tapName("record"));
    panel->show();
    EXPECT_EQ(steps, std::vector<std::string>{row.step});
    EXPECT_EQ(panel->progress(), row.progress);
    EXPECT_EQ(buttonImage(), row.image);
    EXPECT_TRUE(panel->hintView()->isHidden());
    EXPECT_EQ(panel->discardButton()->isHidden(), !row.takeButtons);
    EXPECT_EQ(panel->acceptButton()->isHidden(), !row.takeButtons);

    // A second tap within two seconds does nothing.
    driver.advance(1.9);
    driver.tapName("record");
    EXPECT_EQ(steps.size(), 1u);
    // 1.9 and 0.1 add up to the full two seconds, so the next row's tap counts again.
    driver.advance(0.1);
  }
}

TEST_F(RecordPanelTest, DiscardAsksFirstAndAcceptGoesStraightToTheScreen) {
  // Record and stop, two seconds apart, give a finished take, the state in which discard and
  // accept can be tapped. Clearing steps afterwards leaves room for just the callbacks of those
  // two buttons.
  ASSERT_TRUE(driver.tapName("record"));
  driver.advance(2);
  ASSERT_TRUE(driver.tapName("record"));
  panel->show();
  steps.clear();

  ASSERT_TRUE(driver.tapName("discard"));
  auto alert = driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title().value_or(""), "放弃吗？");
  ASSERT_TRUE(driver.answerAlert("取消"));
  EXPECT_TRUE(steps.empty());
  // Cancelling ran no callback, so the same button can be tapped and will ask again.
  ASSERT_TRUE(driver.tapName("discard"));
  ASSERT_TRUE(driver.answerAlert("放弃"));
  EXPECT_EQ(steps, std::vector<std::string>{"discard"});

  ASSERT_TRUE(driver.tapName("accept"));
  // No alert is answered between the tap and this check; the earlier word is still there because
  // steps was not cleared.
  EXPECT_EQ(steps, (std::vector<std::string>{"discard", "accept"}));
}

TEST_F(RecordPanelTest, TheClockKeepsTheDeviceAwakeWhileItRuns) {
  int ticks = 0;
  ASSERT_TRUE(panel->startClock(1, [&] { ++ticks; }));
  EXPECT_TRUE(panel->clockRunning());
  EXPECT_TRUE(platform::Application::shared().isIdleTimerDisabled());
  driver.advance(0);
  EXPECT_EQ(ticks, 1) << "the first tick comes at once";
  driver.advance(2);
  // One tick at once and one for each of the two seconds: 1 + 2 = 3.
  EXPECT_EQ(ticks, 3);
  panel->stopClock();
  EXPECT_FALSE(panel->clockRunning());
  // The idle timer flag belongs to the whole application, so the clock has to give it back when it
  // stops.
  EXPECT_FALSE(platform::Application::shared().isIdleTimerDisabled());
  driver.advance(2);
  EXPECT_EQ(ticks, 3);
}

}  // namespace
