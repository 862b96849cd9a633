/*
 * Drives the recording screen by taps, with a WAV file as the microphone, and checks its state,
 * clock and buttons and the MP3 handed to the delegate. Sound and pauses follow the manual clock,
 * but encoding takes real time, so run() and untilConverted() let the converter reach a pause
 * before they move the clock. A full take is a tap, the recording, a second tap, the delay of the
 * stop signal and the converter's end; done() then asks for the hand-back.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/media/AudioFileReader.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "publish/YQRecordAudioViewController.h"

using platform::AuthorizationStatus;
using platform::MainQueue;
using platform::testing::MediaControls;

namespace {

// Keeps a list and not just the last take, so that a second hand-back would show.
struct AudioHandBack : YQRecordAudioViewControllerDelegate {
  std::vector<std::pair<std::filesystem::path, std::string>> takes;
  void didRecordAudioViewController(YQRecordAudioViewController&, const std::filesystem::path& file,
                                    const std::string& duration) override {
    takes.emplace_back(file, duration);
  }
};

// Seconds of sound in an MP3 file, decoded to the end.
double decodedSeconds(const std::filesystem::path& mp3) {
  std::string reason;
  auto reader = platform::AudioFileReader::open(mp3, 44100, 2, reason);
  // A file that cannot be opened gives -1, which no expected length comes near.
  if (!reader) return -1;
  std::size_t frames = 0;
  while (!reader->atEnd()) frames += reader->read(4096).size() / 2;
  // The two channels are interleaved, so half the samples read are frames, and 44,100 frames make
  // a second.
  return frames / 44100.0;
}

class AudioRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Permissions::shared().setMicrophone(AuthorizationStatus::Authorized);
    const auto wav = home.path() / "voice.wav";
    platform::testing::MediaFixtures::writeWav(wav, 20);
    ASSERT_TRUE(MediaControls::setMicrophoneInput(wav));
  }

  // Called by each test and not by SetUp, because some tests change the permission or the folders
  // before the screen exists.
  void show() {
    screen = std::make_shared<YQRecordAudioViewController>();
    screen->setDelegate(handBack);
    shown = std::make_unique<platform::testing::ShownScreen>(screen);
    driver.layout();
  }

  void tapRecord() { ASSERT_TRUE(driver.tapName("record")); }

  // Moves the clock on by `seconds`, a tenth at a time, but only while the take's converter
  // (once it runs) pauses, so it reads every block as a phone's would.
  void run(double seconds) {
    // Rounded, since cutting off a product that falls just below a whole number would lose a tenth
    // of a second.
    for (int steps = static_cast<int>(std::lround(seconds * 10)); steps > 0; --steps) {
      // Asked for at every step, as the converter may come into being in the middle of a run.
      auto converter = screen->converter();
      if (converter && converter->isStarted()) {
        ASSERT_TRUE(MainQueue::shared().runUntil(
            [&] { return converter->isWaiting() || converter->isFinishConvert; }));
      }
      driver.advance(0.1);
    }
  }

  // Lets the converter finish: whenever it pauses, the clock moves on to wake it, so a converter
  // that is still some blocks behind catches up. A long take's encoding takes real time.
  void untilConverted() {
    auto converter = screen->converter();
    ASSERT_TRUE(converter);
    // The bound turns a converter that does not end into a failed assertion after the loop instead
    // of a test that hangs.
    for (int pauses = 0; pauses < 2000 && !converter->isFinishConvert; ++pauses) {
      ASSERT_TRUE(MainQueue::shared().runUntil(
          [&] { return converter->isWaiting() || converter->isFinishConvert; }, 120));
      if (!converter->isFinishConvert) driver.advance(1);
    }
    ASSERT_TRUE(converter->isFinishConvert);
  }

  // Records `seconds`, stops, and lets the converter end.
  void takeOf(double seconds) {
    // `seconds` must be more than 2, because the record button does not take a second tap sooner.
    tapRecord();
    run(seconds);
    tapRecord();
    // The stop signal comes 2 s later; the converter sees it when its pause ends.
    run(3.1);
    untilConverted();
  }

  // True after a hand-back or an alert alike, so the caller has to check which of the two came.
  bool done() {
    if (!driver.tapName("accept")) return false;
    return MainQueue::shared().runUntil(
        [&] { return !handBack->takes.empty() || driver.visibleAlert() != nullptr; });
  }

  // Returns the first label text with a colon in the middle of five characters, such as "00:05",
  // or an empty string when no label has that form.
  std::string clock() {
    for (const auto& view : driver.findAll({.className = "Label"})) {
      auto text = std::dynamic_pointer_cast<platform::Label>(view)->text();
      if (text.size() == 5 && text[2] == ':') return text;
    }
    return "";
  }

  std::string recordImage() {
    auto button = std::dynamic_pointer_cast<platform::Button>(driver.findName("record"));
    auto image = button ? button->currentBackgroundImage() : nullptr;
    return image && image->name() ? *image->name() : "";
  }

  // Hidden views are searched too, so a view that is absent and one that is hidden both give
  // false.
  bool shows(const std::string& name) {
    auto view = driver.find({.name = name, .includeHidden = true});
    return view && !view->isEffectivelyHidden();
  }

  // Members end in reverse order: the shown screen goes first, then the screen and its delegate,
  // and the home with its files last.
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<AudioHandBack> handBack = std::make_shared<AudioHandBack>();
  std::shared_ptr<YQRecordAudioViewController> screen;
  std::unique_ptr<platform::testing::ShownScreen> shown;
};

TEST_F(AudioRecorderTest, EachStateShowsItsButtonsAndTheClockStartsAtOneSecond) {
  show();
  // The progress numbers in the order met here: 0 before a take, 1 recording, 2 stopped, 3
  // playing, 4 playback paused.
  struct Row {
    int progress;
    const char* image;
    bool takeButtons;
    bool hint;
  };
  auto expect = [&](const Row& row) {
    EXPECT_EQ(screen->progress(), row.progress);
    EXPECT_EQ(recordImage(), row.image);
    EXPECT_EQ(shows("discard"), row.takeButtons);
    EXPECT_EQ(shows("accept"), row.takeButtons);
    EXPECT_EQ(driver.findText("点击录制") != nullptr &&
                  !driver.findText("点击录制")->isEffectivelyHidden(),
              row.hint);
  };
  expect({0, "write-record-audio-start", false, true});
  EXPECT_EQ(clock(), "00:00");

  tapRecord();
  expect({1, "write-record-audio-progress", false, false});
  driver.advance(0.5);
  EXPECT_EQ(clock(), "00:01");
  run(2.6);
  tapRecord();
  expect({2, "write-record-audio-done", true, false});
  run(2.1);
  tapRecord();
  expect({3, "write-record-audio-progress", true, false});
  // Long enough for the button to take a tap again, yet short of the 3.1 s recorded, so the tap
  // pauses a playback that is still going.
  run(2.1);
  tapRecord();
  expect({4, "write-record-audio-done", true, false});
  untilConverted();
}

TEST_F(AudioRecorderTest, ASecondTapWithinTwoSecondsIsNotTaken) {
  show();
  tapRecord();
  driver.advance(1);
  EXPECT_FALSE(driver.tapName("record"));
  EXPECT_EQ(screen->progress(), 1);
  // Brings the time since the first tap to 2.1 s, just past the lock.
  run(1.1);
  tapRecord();
  EXPECT_EQ(screen->progress(), 2);
  run(2.5);
  untilConverted();
}

TEST_F(AudioRecorderTest, DeniedMicrophoneAsksForTheSettingsAndChangesNothing) {
  platform::Permissions::shared().setMicrophone(AuthorizationStatus::Denied);
  show();
  tapRecord();
  auto alert = driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "请到“设置-隐私-麦克风”选项中，允许书芽屋访问你的麦克风。");
  EXPECT_TRUE(alert->actionTitled("设置"));
  EXPECT_TRUE(driver.answerAlert("取消"));
  EXPECT_EQ(screen->progress(), 0);
  // No converter means that the tap started no take behind the alert.
  EXPECT_FALSE(screen->converter());
}

TEST_F(AudioRecorderTest, AShortTakeIsHandedBackAsAnMp3OfItsLength) {
  show();
  takeOf(4.3);
  ASSERT_TRUE(done());
  ASSERT_EQ(handBack->takes.size(), 1u);
  // The length shown is rounded up to whole seconds, 4.3 s to 00:05, while the sound in the file
  // keeps its true length.
  EXPECT_EQ(handBack->takes[0].second, "00:05");
  EXPECT_EQ(handBack->takes[0].first,
            platform::Folders::documents() / "audio" / "DiaryAudioFile.mp3");
  EXPECT_TRUE(platform::Folders::isExcludedFromBackup(platform::Folders::documents() / "audio"));
  // LAME adds its delay and padding: at most about two frames of 1152 samples.
  EXPECT_NEAR(decodedSeconds(handBack->takes[0].first), 4.3, 0.08);
  EXPECT_FALSE(driver.find({.className = "ProgressHUD"}));
}

TEST_F(AudioRecorderTest, DoneRightAfterTheStopWaitsForTheConvertersLastPass) {
  show();
  tapRecord();
  run(3);
  tapRecord();
  // Tapped directly and not through done(), which would wait for the hand-back before the message
  // could be checked.
  ASSERT_TRUE(driver.tapName("accept"));
  EXPECT_TRUE(driver.findText("正在转码中，请稍后"));
  // The stop signal is due 2 s after the tap: at 1.5 s nothing may be handed back, and at 3.1 s in
  // all the signal is past.
  run(1.5);
  EXPECT_TRUE(handBack->takes.empty());
  run(1.6);
  untilConverted();
  driver.advance(0.1);
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return !handBack->takes.empty(); }));
  EXPECT_EQ(handBack->takes[0].second, "00:03");
  EXPECT_NEAR(decodedSeconds(handBack->takes[0].first), 3, 0.08);
}

TEST_F(AudioRecorderTest, AFifteenMinuteTakeStopsAtItsLimitAndEncodesEveryBlock) {
  show();
  tapRecord();
  // Five seconds beyond the limit of 900 s. The clock stands still there, but the state stays at
  // recording and the converter unfinished until the user's tap.
  run(905);
  EXPECT_EQ(clock(), "15:00");
  EXPECT_EQ(screen->progress(), 1);
  EXPECT_FALSE(screen->converter()->isFinishConvert);
  tapRecord();
  EXPECT_EQ(screen->progress(), 2);
  run(2.5);
  untilConverted();
  ASSERT_TRUE(done());
  ASSERT_EQ(handBack->takes.size(), 1u);
  EXPECT_EQ(handBack->takes[0].second, "15:00");
  EXPECT_NEAR(decodedSeconds(handBack->takes[0].first), 900, 0.08);
}

TEST_F(AudioRecorderTest, PlaybackToItsEndShowsTheFullLengthAndDoneHandsBackTheWholeTake) {
  show();
  takeOf(3.4);
  tapRecord();  // plays
  run(2.1);
  EXPECT_EQ(clock(), "00:02");
  tapRecord();  // pauses part-way
  EXPECT_EQ(screen->progress(), 4);
  run(2.1);
  tapRecord();  // plays on to the end
  // Going on from 2.1 s, another 2.1 s passes the end at 3.4 s; a playback begun anew would still
  // be running.
  run(2.1);
  EXPECT_EQ(screen->progress(), 2);
  EXPECT_EQ(clock(), "00:04");
  EXPECT_EQ(recordImage(), "write-record-audio-done");
  tapRecord();
  run(2.1);
  tapRecord();  // paused two seconds in
  EXPECT_EQ(screen->progress(), 4);
  ASSERT_TRUE(done());
  // The length handed back is that of the take, not the two seconds at which playback was paused.
  EXPECT_EQ(handBack->takes.at(0).second, "00:04");
}

TEST_F(AudioRecorderTest, DiscardDuringPlaybackStopsItAndASecondTakeRewritesTheMp3) {
  show();
  takeOf(6);
  const auto mp3 = platform::Folders::documents() / "audio" / "DiaryAudioFile.mp3";
  const auto firstSize = std::filesystem::file_size(mp3);
  tapRecord();
  run(1);
  ASSERT_TRUE(driver.tapName("discard"));
  ASSERT_TRUE(driver.answerAlert("放弃"));
  EXPECT_EQ(screen->progress(), 0);
  EXPECT_EQ(clock(), "00:00");
  EXPECT_FALSE(shows("discard"));
  run(2);
  EXPECT_EQ(clock(), "00:00");  // nothing plays on

  takeOf(2.5);
  ASSERT_TRUE(done());
  EXPECT_EQ(handBack->takes.at(0).second, "00:03");
  // 2.5 s after a take of 6 s: a smaller file shows that the second take replaced the first and
  // was not added to it.
  EXPECT_LT(std::filesystem::file_size(mp3), firstSize);
  EXPECT_NEAR(decodedSeconds(mp3), 2.5, 0.08);
}

TEST_F(AudioRecorderTest, AnInterruptionStopsTheRecordingAndKeepsTheState) {
  show();
  tapRecord();
  run(2.5);
  MediaControls::postInterruptionBegan();
  run(1);
  // The interruption ends the sound but not the state, so the user's own tap is still needed to
  // reach 2.
  EXPECT_EQ(screen->progress(), 1);
  const auto shownAtStop = clock();
  run(1);
  EXPECT_EQ(clock(), shownAtStop);
  run(1.5);
  untilConverted();  // the stop signal went with the stop
  tapRecord();
  EXPECT_EQ(screen->progress(), 2);
  ASSERT_TRUE(done());
  EXPECT_EQ(handBack->takes.at(0).second, "00:03");
}

TEST_F(AudioRecorderTest, AConverterThatCannotWriteEndsTheWaitWithTheMessage) {
  // A file where the audio folder belongs: the MP3 cannot be made.
  std::filesystem::create_directories(platform::Folders::documents());
  // The temporary stream closes at the end of this statement, so the file is in place before the
  // screen is made.
  std::ofstream(platform::Folders::documents() / "audio") << "not a folder";
  show();
  takeOf(3);
  // A failed conversion also sets isFinishConvert, which lets takeOf() return; succeeded() tells
  // the two ends apart.
  EXPECT_FALSE(screen->converter()->succeeded());
  ASSERT_TRUE(done());
  EXPECT_TRUE(handBack->takes.empty());
  auto alert = driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "录音编码失败");
  EXPECT_FALSE(driver.find({.className = "ProgressHUD"}));
}

}  // namespace
