/*
 * Tests the path from sample buffers to a finished movie file. A writer gets its inputs, starts
 * writing, starts its time line, takes buffers and is finished or cancelled, and calls outside
 * that order are refused or lose their buffer. Encoding runs on the writer's own thread, so an
 * append can succeed and its frame still fail later; the tests therefore wait for the finish
 * handler before they judge the file. One test feeds the writer from a whole capture session, the
 * others from synthetic frames, and the last one talks to the encoder directly.
 */
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <chrono>
#include <cstdint>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "MovieTestSupport.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/CaptureDataOutput.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/MovieFileEncoder.h"
#include "platform/media/MovieSettings.h"
#include "platform/net/Error.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"

using namespace platform;
using platform::testing::MediaControls;
using platform::testing::MediaFixtures;

namespace {

// Hands a capture session's buffers to a writer, starting its time line at the first frame.
class Recorder : public CaptureSampleBufferDelegate {
 public:
  Recorder(AssetWriterPtr writer, AssetWriterInputPtr video, AssetWriterInputPtr audio)
      : writer_(std::move(writer)), video_(std::move(video)), audio_(std::move(audio)) {}
  void captureOutputDidOutputSampleBuffer(CaptureOutput&, const SampleBufferPtr& buffer,
                                          CaptureConnection& connection) override {
    // Video and audio arrive on two serial queues. The lock keeps the start of the time line, the
    // appends and the results from overlapping.
    std::lock_guard lock(mutex_);
    if (connection.mediaType() == MediaType::Video) {
      // The first frame's own time becomes the start of the movie, and it has to be set before
      // that frame is appended, since buffers that come before the start are dropped.
      if (!started_) writer_->startSessionAtSourceTime(buffer->presentationTime());
      started_ = true;
      // The append stands to the left of && so that it still runs after an earlier one was
      // refused.
      ok_ = video_->appendSampleBuffer(buffer) && ok_;
      ++frames_;
    } else if (started_) {
      // Sound that arrives before the first frame is skipped, as there is no time line yet to
      // place it on.
      ok_ = audio_->appendSampleBuffer(buffer) && ok_;
    }
  }
  // Read without the lock; the test calls it after the session has stopped and the writer has
  // finished.
  bool ok() const { return ok_; }
  int frames() const { return frames_; }

 private:
  std::mutex mutex_;
  AssetWriterPtr writer_;
  AssetWriterInputPtr video_;
  AssetWriterInputPtr audio_;
  bool started_ = false;
  // Once an append has been refused this stays false.
  bool ok_ = true;
  int frames_ = 0;
};

class MovieWriterTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
  MainQueue& queue = MainQueue::shared();
};

// Runs the whole chain with a clip as the camera and a WAV file as the microphone: session, two
// data outputs on their own queues, recorder, writer, file. The file is then opened as an asset to
// compare size, rotation, duration and tracks with what went in.
TEST_F(MovieWriterTest, ACaptureSessionBecomesASquareMovieWithItsRotationAndBothTracks) {
  Permissions::shared().setCamera(AuthorizationStatus::Authorized);
  Permissions::shared().setMicrophone(AuthorizationStatus::Authorized);
  const auto clip = home.path() / "scene.mp4";
  MediaFixtures::writeMp4(clip, 1, 320, 240);
  const auto wav = home.path() / "voice.wav";
  MediaFixtures::writeWav(wav, 3, 44100, 2);
  ASSERT_TRUE(MediaControls::setCameraScene(DevicePosition::Back, clip));
  ASSERT_TRUE(MediaControls::setCaptureMicrophoneInput(wav));

  auto session = std::make_shared<CaptureSession>();
  // The medium preset goes with the 480 × 360 format given to the video input below.
  session->setSessionPreset(SessionPreset::Medium);
  session->addInput(CaptureDeviceInput::deviceInputWithDevice(
      CaptureDevice::defaultDeviceWithMediaType(MediaType::Video)));
  session->addInput(CaptureDeviceInput::deviceInputWithDevice(
      CaptureDevice::defaultDeviceWithMediaType(MediaType::Audio)));

  const auto movie = home.path() / "sywvideo.mp4";
  Error error;
  auto writer = AssetWriter::assetWriterWithURL(movie, "mp4", &error);
  ASSERT_TRUE(writer) << error.text();
  const auto settings = movietest::squareVideo();
  ASSERT_TRUE(writer->canApplyOutputSettings(settings));
  ASSERT_TRUE(writer->canApplyOutputSettings(AudioSettings{}));
  // Aspect fill scales the 480 × 360 camera frames by 480 / 360 to 640 × 480 and cuts 80 columns
  // off each side to get the square.
  auto video = AssetWriterInput::videoInput(settings, FormatDescription::video(480, 360));
  video->setExpectsMediaDataInRealTime(true);
  video->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
  ASSERT_TRUE(writer->canAddInput(video));
  writer->addInput(video);
  auto audio = AssetWriterInput::audioInput(AudioSettings{}, FormatDescription::audio(44100, 2));
  ASSERT_TRUE(writer->canAddInput(audio));
  writer->addInput(audio);
  EXPECT_FALSE(writer->canAddInput(AssetWriterInput::audioInput(AudioSettings{}, nullptr)))
      << "one input a media type";
  // From here on the set of inputs is fixed, so both had to be added before.
  ASSERT_TRUE(writer->startWriting()) << writer->error()->text();
  EXPECT_FALSE(writer->canAddInput(video)) << "not once writing";

  auto recorder = std::make_shared<Recorder>(writer, video, audio);
  auto videoQueue = std::make_shared<SerialQueue>("syw.videoWriter.videoOutput");
  auto audioQueue = std::make_shared<SerialQueue>("syw.videoWriter.audioOutput");
  auto videoOutput = CaptureDataOutput::videoDataOutput();
  // The count of exactly 50 frames below needs each one delivered, so late frames must not be
  // thrown away.
  videoOutput->setAlwaysDiscardsLateVideoFrames(false);
  videoOutput->setSampleBufferDelegate(recorder, videoQueue);
  auto audioOutput = CaptureDataOutput::audioDataOutput();
  audioOutput->setSampleBufferDelegate(recorder, audioQueue);
  session->addOutput(videoOutput);
  session->addOutput(audioOutput);
  session->startRunning();
  // Frames come every 0.04 s, at 0, 0.04 and so on up to 1.96; a full 2 s would reach one more.
  // The clip itself lasts only 1 s, so the camera has to go on delivering past its end.
  queue.advance(1.99);  // 50 frames of the 25-a-second clip
  session->stopRunning();

  std::promise<bool> finished;
  writer->finishWritingWithCompletionHandler(
      [&finished] { finished.set_value(!MainQueue::shared().isMainThread()); });
  // The wait comes before the checks because status, recorder results and file are only final once
  // the handler has been called.
  EXPECT_TRUE(finished.get_future().get()) << "the completion comes off the main thread";
  ASSERT_EQ(writer->status(), AssetWriter::Status::Completed);
  EXPECT_TRUE(recorder->ok());
  EXPECT_EQ(recorder->frames(), 50);
  EXPECT_FALSE(
      video->appendSampleBuffer(movietest::frame(FormatDescription::video(480, 360), 0, 9)))
      << "nothing after the end";

  auto asset = MovieAsset::assetWithURL(movie);
  ASSERT_TRUE(asset->isReadable());
  // 50 frames of 0.04 s make 2 s; the tolerance is a little over the length of one frame.
  EXPECT_NEAR(asset->durationSeconds(), 2.0, 0.045) << "within one frame of what was appended";
  const auto videoTracks = asset->tracksWithMediaType(MediaType::Video);
  ASSERT_EQ(videoTracks.size(), 1u);
  EXPECT_EQ(videoTracks[0].naturalWidth, 480);
  EXPECT_EQ(videoTracks[0].naturalHeight, 480);
  EXPECT_EQ(videoTracks[0].preferredTransform, (AffineTransform{0, 1, -1, 0, 0, 0}));
  EXPECT_EQ(imageOrientationOfTransform(videoTracks[0].preferredTransform),
            ImageOrientation::Right);
  const auto audioTracks = asset->tracksWithMediaType(MediaType::Audio);
  ASSERT_EQ(audioTracks.size(), 1u);
  EXPECT_EQ(audioTracks[0].sampleRate, 44100);
  EXPECT_EQ(audioTracks[0].channels, 2);

  // The frames are the camera's: a picture, not black.
  AssetImageGenerator grabber(asset);
  // {1, 1} is 1 s, the middle of the movie.
  auto picture = grabber.copyImageAtTime({1, 1});
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 480);
  EXPECT_NE(picture->rgbAt(240, 240), 0u);
}

// Follows the refusals in the order a caller meets them: no writer at all, settings that cannot be
// applied, and a start that fails.
TEST_F(MovieWriterTest, AWriterThatCannotBeMadeOrStarted) {
  Error error;
  const auto plainFile = home.path() / "plain";
  std::ofstream(plainFile) << "x";
  // plainFile is a file, so it cannot serve as the folder of the new movie.
  EXPECT_EQ(AssetWriter::assetWriterWithURL(plainFile / "movie.mp4", "mp4", &error), nullptr);
  EXPECT_NE(error.localizedDescription().find("no folder"), std::string::npos);
  EXPECT_EQ(AssetWriter::assetWriterWithURL(plainFile, "mp4", &error), nullptr)
      << "the file is already there";
  // Here the path is usable and the file type alone is the reason for refusal.
  EXPECT_EQ(AssetWriter::assetWriterWithURL(home.path() / "a.mov", "mov", &error), nullptr);

  auto writer = AssetWriter::assetWriterWithURL(home.path() / "a.mp4", "mp4");
  ASSERT_TRUE(writer);
  auto odd = movietest::squareVideo();
  // Each of these settings starts from a set the writer accepts and changes a single field, so the
  // refusal can only come from that field. Baseline H.264 stores colour at half the width and
  // height, which an odd width such as 481 does not divide into.
  odd.width = 481;
  EXPECT_FALSE(writer->canApplyOutputSettings(odd));
  auto noRate = movietest::squareVideo();
  noRate.averageBitRate = 0;
  EXPECT_FALSE(writer->canApplyOutputSettings(noRate));
  auto otherCodec = movietest::squareVideo();
  otherCodec.codec = "hevc";
  EXPECT_FALSE(writer->canApplyOutputSettings(otherCodec));
  AudioSettings sixChannels;
  sixChannels.channels = 6;
  EXPECT_FALSE(writer->canApplyOutputSettings(sixChannels));

  // Refused settings above left the writer usable, whereas a failed start is final: the status
  // becomes Failed, the error is set and no file is left.
  EXPECT_FALSE(writer->startWriting()) << "no input";
  EXPECT_EQ(writer->status(), AssetWriter::Status::Failed);
  ASSERT_TRUE(writer->error());
  EXPECT_FALSE(std::filesystem::exists(home.path() / "a.mp4"));

  // Refused settings fail at the start with the encoder's reason.
  auto refused = AssetWriter::assetWriterWithURL(home.path() / "b.mp4", "mp4");
  // addInput takes the odd width without complaint; the refusal only comes out when writing
  // starts.
  refused->addInput(AssetWriterInput::videoInput(odd, nullptr));
  EXPECT_FALSE(refused->startWriting());
  EXPECT_NE(refused->error()->localizedDescription().find("settings"), std::string::npos);
}

TEST_F(MovieWriterTest, AppendsOutsideWritingAreRefusedAndAFailedAppendFailsTheWriter) {
  const auto file = home.path() / "broken.mp4";
  auto writer = AssetWriter::assetWriterWithURL(file, "mp4");
  auto format = FormatDescription::video(640, 480);
  auto video = AssetWriterInput::videoInput(movietest::squareVideo(), format);
  writer->addInput(video);
  // The input belongs to a writer, but that writer is not writing yet, so the buffer is refused
  // and not kept for later.
  EXPECT_FALSE(video->appendSampleBuffer(movietest::frame(format, 0, 0))) << "not started";
  EXPECT_FALSE(video->isReadyForMoreMediaData());
  ASSERT_TRUE(writer->startWriting());
  // The order matters: writing first, then the time line, then the frames. A frame appended
  // between the two calls would be accepted but dropped.
  writer->startSessionAtSourceTime({0, 90000});
  EXPECT_TRUE(video->isReadyForMoreMediaData());
  EXPECT_TRUE(video->appendSampleBuffer(movietest::frame(format, 0, 0)));
  // A frame the encoder cannot take (no pixels at all).
  EXPECT_TRUE(video->appendSampleBuffer(SampleBuffer::videoFrame(
      FormatDescription::video(0, 0), MediaTime::seconds(0.1, 90000), {}, {})));
  std::promise<void> done;
  // The empty frame was accepted above because the encoder only meets it later, on the writer's
  // thread. Finishing waits for that work, so the failure is certain to show in the status
  // afterwards.
  writer->finishWritingWithCompletionHandler([&done] { done.set_value(); });
  done.get_future().get();
  EXPECT_EQ(writer->status(), AssetWriter::Status::Failed);
  ASSERT_TRUE(writer->error());
  EXPECT_FALSE(std::filesystem::exists(file)) << "no half-written file";
  // A failed writer takes no more frames, even good ones.
  EXPECT_FALSE(video->appendSampleBuffer(movietest::frame(format, 2, 0.2)));
}

// The same when the failure has happened before finishing is asked for.
TEST_F(MovieWriterTest, AWriterThatFailedBeforeFinishingLeavesNoFile) {
  const auto file = home.path() / "failed.mp4";
  auto writer = AssetWriter::assetWriterWithURL(file, "mp4");
  auto format = FormatDescription::video(640, 480);
  auto video = AssetWriterInput::videoInput(movietest::squareVideo(), format);
  writer->addInput(video);
  ASSERT_TRUE(writer->startWriting());
  writer->startSessionAtSourceTime({0, 90000});
  EXPECT_TRUE(video->appendSampleBuffer(movietest::frame(format, 0, 0)));
  EXPECT_TRUE(video->appendSampleBuffer(SampleBuffer::videoFrame(
      FormatDescription::video(0, 0), MediaTime::seconds(0.1, 90000), {}, {})));
  // The writer's own thread takes the frames; a bound for a writer that never fails.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // No handler reports a failure that comes between appends, so the status has to be polled until
  // the writer's thread has met the empty frame.
  while (writer->status() != AssetWriter::Status::Failed &&
         std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::yield();
  }
  ASSERT_EQ(writer->status(), AssetWriter::Status::Failed);
  // Failing alone does not delete the file. That is left to the finish below, which must call its
  // handler for a failed writer too, or the wait would never end.
  ASSERT_TRUE(std::filesystem::exists(file)) << "written so far";
  std::promise<void> done;
  writer->finishWritingWithCompletionHandler([&done] { done.set_value(); });
  done.get_future().get();
  EXPECT_FALSE(std::filesystem::exists(file)) << "no half-written file";
}

// A second file in the same folder shows that cancelling removes only the writer's own output.
TEST_F(MovieWriterTest, CancellingRemovesTheUnfinishedFileAndNothingElse) {
  const auto keep = home.path() / "keep.mp4";
  std::ofstream(keep) << "another file";
  const auto file = home.path() / "cancelled.mp4";
  auto writer = AssetWriter::assetWriterWithURL(file, "mp4");
  auto format = FormatDescription::video(640, 480);
  auto video = AssetWriterInput::videoInput(movietest::squareVideo(), format);
  writer->addInput(video);
  ASSERT_TRUE(writer->startWriting());
  writer->startSessionAtSourceTime({0, 90000});
  // Some frames are handed over first, so that the cancel meets a writer with work already under
  // way or waiting.
  for (int i = 0; i < 5; ++i) video->appendSampleBuffer(movietest::frame(format, i, i / 30.0));
  writer->cancelWriting();
  // The status changes at once, while the file is removed later on the writer's thread. That is
  // why the file is checked only after the finish handler below.
  EXPECT_EQ(writer->status(), AssetWriter::Status::Cancelled);
  EXPECT_FALSE(video->appendSampleBuffer(movietest::frame(format, 6, 0.2)));
  std::promise<void> done;  // comes after the cancel has run on the writer's thread
  writer->finishWritingWithCompletionHandler([&done] { done.set_value(); });
  done.get_future().get();
  // Finishing after a cancel must not turn the result into Completed or Failed.
  EXPECT_EQ(writer->status(), AssetWriter::Status::Cancelled);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(std::filesystem::exists(keep));
}

TEST_F(MovieWriterTest, BuffersBeforeTheTimeLineStartsAreLeftOut) {
  const auto file = home.path() / "late.mp4";
  auto writer = AssetWriter::assetWriterWithURL(file, "mp4");
  auto format = FormatDescription::video(480, 480);
  auto video = AssetWriterInput::videoInput(movietest::squareVideo(), format);
  writer->addInput(video);
  ASSERT_TRUE(writer->startWriting());
  // Before the time line starts a frame is accepted but goes nowhere, so a true result here does
  // not mean that it will be in the movie.
  EXPECT_TRUE(video->appendSampleBuffer(movietest::frame(format, 0, 0))) << "taken, dropped";
  writer->startSessionAtSourceTime(MediaTime::seconds(1, 90000));
  // The frames run from 0 s to 59/30 s. Those numbered 0 to 29 lie before the start at 1 s and are
  // left out; 30 to 59 remain, and 30 frames at 30 a second make 1 s of movie.
  for (int i = 0; i < 60; ++i) video->appendSampleBuffer(movietest::frame(format, i, i / 30.0));
  std::promise<void> done;
  writer->finishWritingWithCompletionHandler([&done] { done.set_value(); });
  done.get_future().get();
  ASSERT_EQ(writer->status(), AssetWriter::Status::Completed);
  EXPECT_NEAR(MovieAsset::assetWithURL(file)->durationSeconds(), 1.0, 0.04)
      << "frames from 1 s to 2 s";
}

// A camera on the manual clock can deliver in an instant what would take seconds in real time. The
// input must then stay ready and take each frame, although it was told to expect real-time data.
TEST_F(MovieWriterTest, UnderTheManualClockTheWriterIsNeverBehindAndKeepsEveryFrame) {
  const auto file = home.path() / "burst.mp4";
  auto writer = AssetWriter::assetWriterWithURL(file, "mp4");
  auto format = FormatDescription::video(480, 480);
  auto video = AssetWriterInput::videoInput(movietest::squareVideo(), format);
  video->setExpectsMediaDataInRealTime(true);
  writer->addInput(video);
  ASSERT_TRUE(writer->startWriting());
  writer->startSessionAtSourceTime(MediaTime::seconds(0, 90000));
  // Far more frames than the encoder takes ahead, all at once: a camera on the manual clock.
  std::vector<SampleBufferPtr> frames;
  // Filling the pixels takes time, so the frames are made beforehand. The append loop then runs
  // without pauses in which the encoder could catch up.
  for (int i = 0; i < 4 * AssetWriter::kMaxPending; ++i) {
    frames.push_back(movietest::frame(format, i, i / 30.0));
  }
  int refused = 0;
  for (const auto& frame : frames) {
    // Counted instead of checked on the spot, so that a failure is reported once with the number
    // of frames concerned.
    if (!video->isReadyForMoreMediaData()) ++refused;
    EXPECT_TRUE(video->appendSampleBuffer(frame));
  }
  EXPECT_EQ(refused, 0);
  std::promise<void> done;
  writer->finishWritingWithCompletionHandler([&done] { done.set_value(); });
  done.get_future().get();
  ASSERT_EQ(writer->status(), AssetWriter::Status::Completed);
  // A lost frame would shorten the movie by 1/30 s, so many losses could not hide within the
  // tolerance of 0.04 s.
  EXPECT_NEAR(MovieAsset::assetWithURL(file)->durationSeconds(),
              4.0 * AssetWriter::kMaxPending / 30, 0.04);
}

}  // namespace

// A picture libswscale refuses to scale (a Bayer picture cropped to one row) is an error of the
// encoder, not a frame of whatever memory held.
TEST(MovieFileEncoderTest, APictureLibswscaleRefusesIsNotEncoded) {
  platform::testing::TestHome home;
  MovieFileEncoder::Options options;
  // The settings have to be present before their fields can be changed. Only video is set up here,
  // so the encoder is opened without any choice of sound.
  options.video = VideoSettings{};
  options.video->width = 32;
  options.video->height = 32;
  options.video->averageBitRate = 100000;
  Error error;
  auto encoder = MovieFileEncoder::open(home.path() / "bayer.mp4", options, &error);
  ASSERT_TRUE(encoder) << error.text();
  // One row of 16 pixels at one byte each, which is also the stride given below.
  std::vector<std::uint8_t> bayer(16, 0x80);
  const std::uint8_t* planes[4] = {bayer.data(), nullptr, nullptr, nullptr};
  const int strides[4] = {16, 0, 0, 0};
  // An RGGB pattern spans two rows, red and green above green and blue, so a single row lacks half
  // of it. The result must be false with a reason in error, and nothing may be encoded from the
  // picture that was never scaled.
  EXPECT_FALSE(encoder->encodeVideo(planes, strides, AV_PIX_FMT_BAYER_RGGB8, 16, 1, 0, &error));
  EXPECT_NE(error.text().find("cannot scale the picture"), std::string::npos) << error.text();
  // A picture it can scale still goes in.
  std::vector<std::uint8_t> bgra(32 * 32 * 4, 0x80);
  const std::uint8_t* bgraPlanes[4] = {bgra.data(), nullptr, nullptr, nullptr};
  // Four bytes a pixel make a stride of 128 bytes for a row of 32.
  const int bgraStrides[4] = {32 * 4, 0, 0, 0};
  // The same encoder is used again, at 0.1 s, so a refused picture must not leave it unusable.
  EXPECT_TRUE(encoder->encodeVideo(bgraPlanes, bgraStrides, AV_PIX_FMT_BGRA, 32, 32, 0.1, &error));
}
