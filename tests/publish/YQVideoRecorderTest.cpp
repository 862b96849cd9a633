/*
 * Drives the recorder against a simulated camera and microphone on a clock moved by hand, then
 * checks the encoder settings, the order of its reports and the movie it leaves. The fixture feeds
 * both devices from generated files and gives the recorder a delegate that writes its reports into
 * a list. A recording test makes the recorder, starts the session and waits until buffers have
 * shown the formats, since a start before that fails. It then starts recording, moves the clock to
 * produce frames, and stops. Results come over queues, so tests wait for a named report before
 * they read the movie.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/media/MovieAsset.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/QueueHold.h"
#include "platform/testing/TestHome.h"
#include "publish/YQVideoRecorder.h"

using platform::AuthorizationStatus;
using platform::MainQueue;
using platform::MediaType;
using platform::testing::MediaControls;

namespace {

// Turns the delegate calls into one list of words, so that a test can compare their order and
// number in a single expectation. The last callback covers both endings: an error gives "failed",
// its absence "finished".
struct RecorderReports : YQVideoRecorderDelegate {
  std::vector<std::string> reports;
  // Overwritten at every ending, so a finished recording clears the error of the one before it.
  std::optional<platform::Error> error;
  void recorderDidBeginRecording(YQVideoRecorder&) override { reports.push_back("began"); }
  void recorderDidEndRecording(YQVideoRecorder&) override { reports.push_back("ended"); }
  void recorder(YQVideoRecorder&, const std::filesystem::path&,
                const std::optional<platform::Error>& failure) override {
    reports.push_back(failure ? "failed" : "finished");
    error = failure;
  }
};

class VideoRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Permissions::shared().setCamera(AuthorizationStatus::Authorized);
    platform::Permissions::shared().setMicrophone(AuthorizationStatus::Authorized);
    const auto scene = home.path() / "scene.mp4";
    platform::testing::MediaFixtures::writeMp4(scene, 20, 160, 120);
    ASSERT_TRUE(MediaControls::setCameraScene(platform::DevicePosition::Back, scene));
    // Both positions have a scene, so swapping the cameras in the middle of a recording still has
    // pictures to deliver.
    ASSERT_TRUE(MediaControls::setCameraScene(platform::DevicePosition::Front, scene));
    const auto voice = home.path() / "voice.wav";
    platform::testing::MediaFixtures::writeWav(voice, 20);
    ASSERT_TRUE(MediaControls::setCaptureMicrophoneInput(voice));
    // Several tests put their movie straight into this folder, and one writes a file there with an
    // ofstream, which does not create missing folders.
    std::filesystem::create_directories(platform::Folders::temporary());
  }

  void makeRecorder(std::filesystem::path path) {
    recorder = YQVideoRecorder::initWithOutputFilePath(std::move(path), {480, 480});
    recorder->setDelegate(reports);
  }

  // Runs the capture until `seen` holds. The recorder learns the formats of the camera and the
  // microphone from their first buffers, which come on queues of their own.
  void captureUntil(const std::function<bool()>& seen) {
    // At most 50 rounds of 0.1 seconds, so 5 seconds of clock. The wait inside a round gives the
    // buffers' queues time to deliver before the clock moves again.
    for (int i = 0; i < 50 && !seen(); ++i) {
      MainQueue::shared().advance(0.1);
      MainQueue::shared().runUntil(seen, 0.2);
    }
    // A failed assertion returns from this helper but not from its caller, so settleCapture still
    // runs after it.
    ASSERT_TRUE(seen());
  }
  bool cameraSeen() const { return recorder->outputVideoFormatDescription() != nullptr; }
  // Lets every buffer the capture has taken reach the recorder and starts the capture again:
  // a recording started now holds only what the clock shows the camera from here on.
  void settleCapture() {
    recorder->captureSession()->stopRunning();
    recorder->captureSession()->startRunning();
  }
  // For a session without sound: with the microphone refused, untilCaptureSeen would use up its
  // rounds and fail.
  void untilCameraSeen() {
    captureUntil([&] { return cameraSeen(); });
    settleCapture();
  }
  void untilCaptureSeen() {
    captureUntil([&] { return cameraSeen() && recorder->outputAudioFormatDescription(); });
    settleCapture();
  }

  // Searches the whole list, so a report left by an earlier recording satisfies it at once. A test
  // that waits for the same word twice has to clear the list in between.
  void untilReport(const std::string& report) {
    ASSERT_TRUE(MainQueue::shared().runUntil(
        [&] {
          return std::find(reports->reports.begin(), reports->reports.end(), report) !=
                 reports->reports.end();
        },
        60));
  }

  // Stops the capture first, which hands on every frame already taken, then the recording:
  // the movie then holds all that the clock showed the camera, however far the frames lagged.
  void stopAfterEveryFrame() {
    recorder->captureSession()->stopRunning();
    recorder->stopRecording();
  }

  // Records a second from idle; the movie.
  std::shared_ptr<platform::MovieAsset> recordASecond() {
    recorder->startRecording();
    // The clock stands still until the recording has begun, so the whole second captured next
    // falls inside the movie.
    untilReport("began");
    capture(1);
    stopAfterEveryFrame();
    untilReport("finished");
    return platform::MovieAsset::assetWithURL(recorder->outputFilePath());
  }

  void capture(double seconds) {
    // Steps of a tenth: capture(1.5) makes 15 of them. Rounding keeps a product that lands just
    // below a whole number from losing a step, as a bare cast would.
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 10)); ++i) {
      MainQueue::shared().advance(0.1);
    }
  }

  // Members are destroyed in reverse order, so the recorder goes first, then its delegate, and the
  // folder holding their files last.
  platform::testing::TestHome home;
  std::shared_ptr<RecorderReports> reports = std::make_shared<RecorderReports>();
  std::shared_ptr<YQVideoRecorder> recorder;
};

TEST_F(VideoRecorderTest, EncoderSettingsFollowTheOutputSizeCrossed) {
  struct Row {
    platform::Size size;
    platform::SessionPreset preset;
    int width;
    int height;
    int bitRate;
  };
  // Width and height change places because the track is turned a quarter: 640 by 360 is encoded
  // 360 wide and 640 high. The bit rate is ten bits per pixel: 640 × 360 × 10 = 2304000, and 320 ×
  // 480 × 10 = 1536000.
  for (const Row& row : {Row{{480, 480}, platform::SessionPreset::Medium, 480, 480, 2304000},
                         Row{{640, 360}, platform::SessionPreset::Medium, 360, 640, 2304000},
                         Row{{320, 480}, platform::SessionPreset::Hd1280x720, 480, 320, 1536000}}) {
    auto made = YQVideoRecorder::initWithOutputFilePath(home.path() / "m.mp4", row.size);
    EXPECT_EQ(made->captureSession()->sessionPreset(), row.preset);
    const auto video = made->videoCompressionSettings();
    EXPECT_EQ(video.codec, "h264");
    EXPECT_EQ(video.scalingMode, "aspect fill");
    EXPECT_EQ(video.width, row.width);
    EXPECT_EQ(video.height, row.height);
    EXPECT_EQ(video.averageBitRate, row.bitRate);
    EXPECT_EQ(video.expectedSourceFrameRate, 30);
    EXPECT_EQ(video.maxKeyFrameInterval, 30);
    EXPECT_EQ(video.profileLevel, "baseline");
    const auto audio = made->audioCompressionSettings();
    EXPECT_EQ(audio.format, "aac");
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(audio.sampleRate, 44100);
    EXPECT_EQ(audio.bitRate, 64000);
  }
}

TEST_F(VideoRecorderTest, ARecordingIsASquareTurnedMovieOfItsLength) {
  const auto file = platform::Folders::temporary() / "sywvideo.mp4";
  makeRecorder(file);
  recorder->startRunning();
  untilCaptureSeen();

  {
    // The writer's report that it is prepared waits: the recorder is still starting.
    platform::testing::QueueHold writerReports("syw.YQVideoWriter.writerDelegateCallback");
    recorder->startRecording();
    recorder->startRecording();  // not idle: nothing
    recorder->stopRecording();   // still starting: nothing
    EXPECT_EQ(recorder->recordingStatus(), YQVideoRecorder::StartingRecording);
  }
  // The hold ended with the block above, so the writer's report can now get through and complete
  // the start.
  untilReport("began");
  EXPECT_EQ(recorder->recordingStatus(), YQVideoRecorder::Recording);
  capture(1.5);
  recorder->swapFrontAndBackCameras();  // goes on recording with the other camera
  capture(1.5);
  stopAfterEveryFrame();
  untilReport("finished");
  // One of each: the second start and the early stop added no report, and the camera swap did not
  // split the recording.
  EXPECT_EQ(reports->reports, (std::vector<std::string>{"began", "ended", "finished"}));
  EXPECT_EQ(recorder->recordingStatus(), YQVideoRecorder::Idle);

  auto movie = platform::MovieAsset::assetWithURL(file);
  ASSERT_TRUE(movie->isReadable());
  // 1.5 seconds from each camera; the tolerance leaves room for frames at the edges.
  EXPECT_NEAR(movie->durationSeconds(), 3, 0.25);
  auto video = movie->tracksWithMediaType(MediaType::Video);
  ASSERT_EQ(video.size(), 1u);
  EXPECT_EQ(video[0].naturalWidth, 480);
  EXPECT_EQ(video[0].naturalHeight, 480);
  // A quarter turn as a matrix: a = cos 90° = 0, b = sin 90° = 1, c = -sin 90° = -1. The player
  // turns the frames; the stored pixels stay as encoded.
  EXPECT_NEAR(video[0].preferredTransform.a, 0, 1e-6);
  EXPECT_NEAR(video[0].preferredTransform.b, 1, 1e-6);
  EXPECT_NEAR(video[0].preferredTransform.c, -1, 1e-6);
  EXPECT_EQ(movie->tracksWithMediaType(MediaType::Audio).size(), 1u);
  recorder->stopRunning();
}

TEST_F(VideoRecorderTest, AWriterThatCannotStartReportsTheErrorWithoutAnEndAndLeavesNoFile) {
  // The movie's folder is missing: the writer cannot be made.
  const auto file = home.path() / "missing" / "sywvideo.mp4";
  makeRecorder(file);
  recorder->startRunning();
  // Both formats are known before the start, so the missing folder is what is left to make it
  // fail.
  untilCaptureSeen();
  recorder->startRecording();
  untilReport("failed");
  EXPECT_EQ(reports->reports, std::vector<std::string>{"failed"});
  EXPECT_EQ(recorder->recordingStatus(), YQVideoRecorder::Idle);
  EXPECT_FALSE(std::filesystem::exists(file));
  recorder->stopRunning();
}

TEST_F(VideoRecorderTest, StartingBeforeAnyFrameFailsAndTheNextStartRecords) {
  const auto file = platform::Folders::temporary() / "sywvideo.mp4";
  // The path is already taken, so the recording made further down has to replace this file to
  // yield a readable movie of one second.
  std::ofstream(file) << "an older take";
  makeRecorder(file);
  recorder->startRecording();  // no camera frame yet
  untilReport("failed");
  ASSERT_TRUE(reports->error);
  EXPECT_EQ(reports->error->localizedDescription(), "记录无法开始");

  recorder->startRunning();
  untilCaptureSeen();
  reports->reports.clear();
  // The same recorder is used again: a failed start must leave it idle and able to record.
  EXPECT_NEAR(recordASecond()->durationSeconds(), 1, 0.25);
  recorder->stopRunning();
}

TEST_F(VideoRecorderTest, StartingBeforeTheMicrophonesFirstBufferFailsRatherThanRecordMute) {
  const auto file = platform::Folders::temporary() / "sywvideo.mp4";
  {
    // The microphone's buffers wait on their way to the recorder; the camera's come.
    platform::testing::QueueHold sound("syw.videoWriter.audioOutput");
    makeRecorder(file);
    recorder->startRunning();
    // Waits for the camera alone, since the held queue keeps the audio format from ever arriving
    // inside this block.
    captureUntil([&] { return cameraSeen(); });
    recorder->startRecording();
    untilReport("failed");
    ASSERT_TRUE(reports->error);
    EXPECT_EQ(reports->error->localizedDescription(), "记录无法开始");
    EXPECT_EQ(recorder->recordingStatus(), YQVideoRecorder::Idle);
    // Confirms that the missing audio format was the state in which the start failed.
    EXPECT_FALSE(recorder->outputAudioFormatDescription());
  }
  untilCaptureSeen();
  reports->reports.clear();
  auto movie = recordASecond();
  EXPECT_NEAR(movie->durationSeconds(), 1, 0.25);
  EXPECT_EQ(movie->tracksWithMediaType(MediaType::Audio).size(), 1u);
  recorder->stopRunning();
}

TEST_F(VideoRecorderTest, WithoutAMicrophoneTheMovieHasPicturesOnly) {
  // Set before the recorder exists, so the refusal is in place whenever it asks for its sound
  // input.
  MediaControls::setDeviceRefusesInput(
      platform::CaptureDevice::defaultDeviceWithMediaType(MediaType::Audio), true);
  const auto file = platform::Folders::temporary() / "sywvideo.mp4";
  makeRecorder(file);
  recorder->startRunning();
  untilCameraSeen();
  auto movie = recordASecond();
  EXPECT_NEAR(movie->durationSeconds(), 1, 0.25);
  EXPECT_EQ(movie->tracksWithMediaType(MediaType::Video).size(), 1u);
  EXPECT_TRUE(movie->tracksWithMediaType(MediaType::Audio).empty());
  recorder->stopRunning();
}

}  // namespace
