/*
 * Runs the video recording screen against a simulated camera, clock and photo library, from the
 * first tap to the file handed to the delegate. The fixture grants access and feeds both cameras a
 * prepared movie; a test then presents the screen, waits until capture delivers, and taps controls
 * by name. Two kinds of waiting alternate: advancing the driver moves the clock, while running the
 * main queue until a condition holds lets work from other queues arrive. The tests cover a whole
 * take, the tap locks, refused camera access, a failed recording and closing part-way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "publish/YQRecordVideoViewController.h"

using platform::AuthorizationStatus;
using platform::MainQueue;
using platform::testing::MediaControls;

namespace {

// Keeps each hand-back in order of arrival, so an empty list shows that the screen gave nothing
// away and a size of one that it did so once.
struct VideoHandBack : YQRecordVideoViewControllerDelegate {
  std::vector<std::pair<std::filesystem::path, std::string>> videos;
  void didRecordVideoViewController(YQRecordVideoViewController&, const std::filesystem::path& file,
                                    const std::string& duration) override {
    videos.emplace_back(file, duration);
  }
};

class VideoScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Access is granted up front so that most tests go straight to recording; the camera access
    // test overrides it before it presents the screen.
    platform::Permissions::shared().setCamera(AuthorizationStatus::Authorized);
    platform::Permissions::shared().setMicrophone(AuthorizationStatus::Authorized);
    platform::Permissions::shared().setPhotoLibrary(AuthorizationStatus::Authorized);
    const auto scene = home.path() / "scene.mp4";
    platform::testing::MediaFixtures::writeMp4(scene, 30, 160, 120);
    // Both positions need a scene, because one test switches cameras before and during a
    // recording.
    ASSERT_TRUE(MediaControls::setCameraScene(platform::DevicePosition::Back, scene));
    ASSERT_TRUE(MediaControls::setCameraScene(platform::DevicePosition::Front, scene));
    std::filesystem::create_directories(platform::Folders::temporary());
    std::filesystem::create_directories(home.path() / "photos");
    // The library gets a folder of its own under the test home, which is why the save test can
    // expect exactly one asset.
    platform::PhotoLibrary::shared().setFolder(home.path() / "photos");
  }

  // Presents the recorder in a navigation controller over a host screen, as the menu does.
  void present() {
    // Each call replaces the host, window and screen, so a test may present several times. The
    // delegate is set before the screen appears.
    host = std::make_shared<platform::ViewController>();
    window = std::make_shared<platform::Window>(platform::Rect{{0, 0}, {375, 667}});
    window->setRootViewController(host);
    window->makeKeyAndVisible();
    screen = std::make_shared<YQRecordVideoViewController>();
    screen->setDelegate(handBack);
    host->present(platform::NavigationController::make(screen), false);
    driver.settle();
  }

  // Finds hidden buttons too, and gives null when the name is missing or belongs to another kind
  // of view. Callers use the result directly, so the screen has to be presented first.
  std::shared_ptr<platform::Button> button(const std::string& name) {
    return std::dynamic_pointer_cast<platform::Button>(
        driver.find({.name = name, .includeHidden = true}));
  }

  void untilCaptureRuns() {
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return button("record")->isEnabled(); }));
    // The recorder learns the camera's and the microphone's formats on queues of their own.
    auto seen = [&] {
      return screen->recorder()->outputVideoFormatDescription() &&
             screen->recorder()->outputAudioFormatDescription();
    };
    // An enabled button does not yet mean that both formats are known. Each round moves the clock
    // by 0.1 and then waits up to 0.2 for the other queues, so 50 rounds move it at most 5
    // seconds. The loop ends without a failure of its own if the formats do not come.
    for (int i = 0; i < 50 && !seen(); ++i) {
      driver.advance(0.1);
      MainQueue::shared().runUntil(seen, 0.2);
    }
  }

  // Recognises the counter by its shape, five characters with a colon in the middle such as
  // "00:01", since it is not looked up by name. Hidden labels count too, and an empty string means
  // that none matched.
  std::string timeLabel() {
    for (const auto& view : driver.findAll({.className = "Label", .includeHidden = true})) {
      const auto& text = std::dynamic_pointer_cast<platform::Label>(view)->text();
      if (text.size() == 5 && text[2] == ':') return text;
    }
    return "";
  }

  std::string recordImage() {
    auto image = button("record")->image();
    return image && image->name() ? *image->name() : "";
  }

  // False both for a view that is missing and for one that is hidden; hidden views are included in
  // the search so that the second check decides.
  bool shows(const std::string& name) {
    auto view = driver.find({.name = name, .includeHidden = true});
    return view && !view->isEffectivelyHidden();
  }

  // Records `seconds` from the ready state and waits for the recorder's reports.
  void record(double seconds) {
    // The stopping tap below is refused within two seconds of this one, so the seconds passed in
    // have to outlast that lock.
    ASSERT_TRUE(driver.tapName("record"));
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return timeLabel() == "00:01"; }));
    // Small steps let the camera deliver frames along the way: 3 seconds become 30 steps of 0.1.
    // Rounding keeps a product just under a whole number from losing a step.
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 10)); ++i) driver.advance(0.1);
    // The camera stops first, handing on every frame the clock let it take, so the movie
    // holds them all however far they lagged behind the clock.
    screen->recorder()->captureSession()->stopRunning();
    ASSERT_TRUE(driver.tapName("record"));
    // The accept button appears once the recorder has reported the end of the take, so it serves
    // as the signal that the file is finished.
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return shows("accept"); }, 60));
  }

  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<VideoHandBack> handBack = std::make_shared<VideoHandBack>();
  std::shared_ptr<platform::ViewController> host;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<YQRecordVideoViewController> screen;
};

// The "点击录制" hint is a bubble over the record button, pointing at it, not a band across the
// panel (its picture was taken at a header's size).
TEST_F(VideoScreenTest, TheHintIsABubbleOverTheRecordButton) {
  present();
  untilCaptureRuns();
  auto label = driver.findText("点击录制");
  ASSERT_TRUE(label);
  auto bubble = label->superview();
  auto panel = bubble->superview();
  auto record = driver.find({.name = "record"});
  ASSERT_TRUE(panel && record);
  // The views have different parents, so the frames are converted to common coordinates before
  // they are compared.
  const auto bubbleFrame = bubble->convertRectTo(bubble->bounds(), nullptr);
  const auto panelFrame = panel->convertRectTo(panel->bounds(), nullptr);
  const auto recordFrame = record->convertRectTo(record->bounds(), nullptr);
  const auto labelFrame = label->convertRectTo(label->bounds(), nullptr);
  EXPECT_LT(bubbleFrame.width(), panelFrame.width() / 3);
  EXPECT_GT(bubbleFrame.minY(), panelFrame.minY()) << "inside the panel, below its top";
  EXPECT_DOUBLE_EQ(bubbleFrame.maxY(), recordFrame.minY() - 5);
  EXPECT_DOUBLE_EQ(bubbleFrame.midX(), recordFrame.midX());
  // The intersection equals the label's frame only if the label lies wholly within the bubble.
  EXPECT_EQ(bubbleFrame.intersection(labelFrame), labelFrame) << "the words inside the bubble";
}

TEST_F(VideoScreenTest, RecordsReviewsAndHandsBackTheWholeTakeAfterTheSave) {
  present();
  untilCaptureRuns();
  EXPECT_EQ(recordImage(), "write-record-video-start");
  EXPECT_TRUE(driver.findText("点击录制"));
  EXPECT_FALSE(shows("accept"));

  record(3);  // the counter shows a second at once, then one more every second
  // Progress as these tests meet it: 0 ready, 1 recording, 2 recorded, 3 playing the review, 4
  // paused.
  EXPECT_EQ(screen->progress(), 2);
  EXPECT_TRUE(screen->recordingSuccess());
  EXPECT_EQ(recordImage(), "write-record-done");
  EXPECT_TRUE(shows("discard"));
  EXPECT_FALSE(button("camera switch")->isEnabled());
  // The length is read from the finished file rather than taken as 3 seconds, because the label
  // and the hand-back are both checked against the movie itself.
  const double length = platform::MovieAsset::assetWithURL(YQRecordVideoViewController::videoURL())
                            ->durationSeconds();
  ASSERT_GT(length, 0.5);
  const auto lengthText = YQRecordVideoViewController::formatDurationString(length);
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return timeLabel() == lengthText; }));

  // Lets the two-second lock from the stopping tap run out before the next tap on the same button.
  driver.advance(2);
  ASSERT_TRUE(driver.tapName("record"));  // plays the review
  EXPECT_EQ(screen->progress(), 3);
  EXPECT_EQ(recordImage(), "write-record-progress");
  driver.advance(length + 0.5);  // to its end: back at the start, paused
  EXPECT_EQ(screen->progress(), 4);
  ASSERT_TRUE(driver.tapName("record"));
  // 0.6 and 1.5 make 2.1 seconds, just past the lock, so the pausing tap counts.
  driver.advance(0.6);
  driver.advance(1.5);
  ASSERT_TRUE(driver.tapName("record"));  // paused part-way
  EXPECT_EQ(screen->progress(), 4);

  ASSERT_TRUE(driver.tapName("accept"));
  EXPECT_TRUE(driver.findText("视频保存中"));
  ASSERT_TRUE(
      MainQueue::shared().runUntil([&] { return driver.findText("视频已保存到相册") != nullptr; }));
  // The message about the save comes first and the hand-back follows within a second, so the list
  // has to be empty here and hold one entry after the clock moves.
  EXPECT_TRUE(handBack->videos.empty());
  driver.advance(1);
  ASSERT_EQ(handBack->videos.size(), 1u);
  EXPECT_EQ(handBack->videos[0].first, YQRecordVideoViewController::videoURL());
  EXPECT_EQ(handBack->videos[0].second, lengthText);
  EXPECT_EQ(platform::PhotoLibrary::shared().fetchAssets().size(), 1u);
}

TEST_F(VideoScreenTest, ASecondTapWithinTwoSecondsAndTheSwitchLockAreKept) {
  present();
  untilCaptureRuns();
  ASSERT_TRUE(driver.tapName("camera switch"));
  // Switching cameras locks the record button for up to a second. Capture then has to be awaited
  // again before recording starts.
  EXPECT_FALSE(button("record")->isEnabled());
  driver.advance(1);
  EXPECT_TRUE(button("record")->isEnabled());
  untilCaptureRuns();
  ASSERT_TRUE(driver.tapName("record"));
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return timeLabel() == "00:01"; }));
  driver.advance(1);
  // One second after the start the tap is refused and the recording goes on. The counter began at
  // "00:01", so it now reads "00:02".
  EXPECT_FALSE(driver.tapName("record"));
  EXPECT_EQ(screen->progress(), 1);
  EXPECT_EQ(timeLabel(), "00:02");
  EXPECT_TRUE(driver.tapName("camera switch"));  // switching goes on while recording
  // 1 and 1.5 make 2.5 seconds since the start, so this time the tap stops the recording.
  driver.advance(1.5);
  ASSERT_TRUE(driver.tapName("record"));
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return shows("accept"); }, 60));
  EXPECT_TRUE(screen->recordingSuccess());
}

TEST_F(VideoScreenTest, WithoutCameraAccessTheSettingsAlertShowsAndNothingRecords) {
  // userAllows is the answer to the system's question and matters only while the status is
  // undetermined: the denied and restricted rows set it to true and still expect the alert.
  struct Row {
    AuthorizationStatus status;
    bool userAllows;
    bool alert;
  };
  for (const Row& row : {Row{AuthorizationStatus::Denied, true, true},
                         Row{AuthorizationStatus::Restricted, true, true},
                         Row{AuthorizationStatus::NotDetermined, false, true},
                         Row{AuthorizationStatus::NotDetermined, true, false}}) {
    platform::Permissions::shared().setCamera(row.status);
    platform::Permissions::shared().setUserAllows(row.userAllows);
    present();
    if (row.alert) {
      ASSERT_TRUE(MainQueue::shared().runUntil([&] { return driver.visibleAlert() != nullptr; }));
      EXPECT_EQ(driver.visibleAlert()->title(),
                "请到“设置-隐私-相机”选项中，允许书芽屋访问你的相机。");
      EXPECT_TRUE(driver.answerAlert("取消"));
      EXPECT_FALSE(button("record")->isEnabled());
    } else {
      ASSERT_TRUE(MainQueue::shared().runUntil([&] { return button("record")->isEnabled(); }));
      EXPECT_FALSE(driver.visibleAlert());
    }
    // Takes the screen down and lets go of it, so that the next row presents a fresh one under its
    // own status.
    host->dismiss(false);
    driver.settle();
    screen.reset();
  }
}

// The inner folder keeps the one at the movie's path from being empty, so a plain remove cannot
// clear it away.
TEST_F(VideoScreenTest, AFailedRecordingCannotBeAcceptedButCanBeDiscarded) {
  // A folder where the movie belongs: the writer cannot make the file.
  std::filesystem::create_directories(YQRecordVideoViewController::videoURL() / "in-the-way");
  present();
  untilCaptureRuns();
  ASSERT_TRUE(driver.tapName("record"));
  // No second tap is made: the failure itself ends the recording and brings up the buttons.
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return shows("accept"); }));
  EXPECT_FALSE(screen->recordingSuccess());
  ASSERT_TRUE(driver.tapName("accept"));
  ASSERT_TRUE(driver.visibleAlert());
  EXPECT_EQ(driver.visibleAlert()->title(), "视频未录制成功");
  EXPECT_TRUE(driver.answerAlert("确定"));
  EXPECT_TRUE(handBack->videos.empty());

  ASSERT_TRUE(driver.tapName("discard"));
  ASSERT_TRUE(driver.answerAlert("放弃"));
  // Discarding leads back to the ready state with its hint, even though there was no usable take.
  EXPECT_EQ(screen->progress(), 0);
  EXPECT_TRUE(driver.findText("点击录制"));
  EXPECT_FALSE(shows("accept"));
}

TEST_F(VideoScreenTest, ClosingWhileRecordingCompletesTheFileAndHandsNothingBack) {
  present();
  untilCaptureRuns();
  ASSERT_TRUE(driver.tapName("record"));
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return timeLabel() == "00:01"; }));
  driver.advance(2);
  screen->recorder()->captureSession()->stopRunning();
  ASSERT_TRUE(driver.tap("取消"));
  driver.settle();
  EXPECT_FALSE(host->presentedViewController());
  // The file is completed after the screen has been dismissed, so the test waits until the movie
  // can be read.
  ASSERT_TRUE(MainQueue::shared().runUntil(
      [&] {
        return platform::MovieAsset::assetWithURL(YQRecordVideoViewController::videoURL())
            ->isReadable();
      },
      60));
  // The save test gets its hand-back within one second, so two seconds are enough for a late one
  // to show up here.
  driver.advance(2);
  EXPECT_TRUE(handBack->videos.empty());
}

}  // namespace
