/*
 * Runs capture sessions from camera or microphone input to data output on a simulated clock and
 * checks the buffers that arrive. MediaControls puts a picture, clip or sound file behind a
 * device, a session joins the device's input to an output, and queue.advance() moves the time in
 * which frames fall due. Each output delivers on a serial queue of its own to a collector, so a
 * test stops the session or drains the queue before it counts. Device connections, locks and user
 * permissions are changed along the way to check what is refused and what goes silent or black.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "CaptureTestSupport.h"
#include "platform/base/NotificationCenter.h"
#include "platform/media/CameraScene.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureDeviceInput.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"

using namespace platform;
using capturetest::BufferCollector;
using platform::testing::MediaControls;
using platform::testing::MediaFixtures;

namespace {

class CaptureSessionTest : public ::testing::Test {
 protected:
  // Runs after the members are built, so the home already exists. Permission is granted here
  // because a denied camera or microphone gives a null input; the permission tests undo it with
  // reset().
  CaptureSessionTest() { capturetest::allowCameraAndMicrophone(); }

  CaptureDeviceInputPtr cameraInput(DevicePosition position = DevicePosition::Back) {
    return CaptureDeviceInput::deviceInputWithDevice(CaptureDevice::cameraWithPosition(position));
  }
  CaptureDeviceInputPtr microphoneInput() {
    return CaptureDeviceInput::deviceInputWithDevice(
        CaptureDevice::defaultDeviceWithMediaType(MediaType::Audio));
  }
  // An output on a queue of its own whose buffers `collector` keeps.
  CaptureDataOutputPtr output(MediaType type, std::shared_ptr<BufferCollector>& collector) {
    // Collector and output get the same queue, which lets offQueue() tell whether a buffer came in
    // anywhere else. The collector is handed back through the reference parameter, replacing what
    // the caller's pointer held.
    auto queue = std::make_shared<SerialQueue>("test.output");
    collector = std::make_shared<BufferCollector>(queue);
    auto out = type == MediaType::Video ? CaptureDataOutput::videoDataOutput()
                                        : CaptureDataOutput::audioDataOutput();
    out->setSampleBufferDelegate(collector, queue);
    return out;
  }
  // The frames the back camera gives a Low-preset session in `seconds`.
  std::vector<SampleBufferPtr> lowFrames(double seconds) {
    auto session = std::make_shared<CaptureSession>();
    session->setSessionPreset(SessionPreset::Low);
    session->addInput(cameraInput());
    std::shared_ptr<BufferCollector> frames;
    session->addOutput(output(MediaType::Video, frames));
    session->startRunning();
    queue.advance(seconds);
    // Stopped before the buffers are read, so that no delivery is still under way when the list is
    // returned.
    session->stopRunning();
    return frames->buffers();
  }
  static std::uint32_t pixelAt(const SampleBuffer& frame, int x, int y) {
    // Rows are bytesPerRow() apart, which need not be width × 4, and a pixel takes four bytes. For
    // x = 10, y = 180 the offset is 180 × bytesPerRow() + 40.
    const auto* p = &frame.pixels()[(static_cast<std::size_t>(y) * frame.bytesPerRow()) + x * 4];
    // The fourth byte is left out, so black is 0 and white 0xffffff whatever it holds. Both values
    // read the same in either colour order.
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }

  platform::testing::TestHome home;
  MainQueue& queue = MainQueue::shared();
};

TEST_F(CaptureSessionTest, BackCameraFedFromAVideoDeliversFramesAtItsRateOfThePresetSize) {
  const auto clip = home.path() / "clip.mp4";
  MediaFixtures::writeMp4(clip, 2, 160, 120);  // 25 frames a second
  ASSERT_TRUE(MediaControls::setCameraScene(DevicePosition::Back, clip));
  auto session = std::make_shared<CaptureSession>();
  session->setSessionPreset(SessionPreset::Medium);
  auto input = cameraInput();
  ASSERT_TRUE(input);
  ASSERT_TRUE(session->canAddInput(input));
  session->addInput(input);
  std::shared_ptr<BufferCollector> frames;
  auto video = output(MediaType::Video, frames);
  // With discarding off a slow collector does not lose frames, so the exact count below can be
  // relied on.
  video->setAlwaysDiscardsLateVideoFrames(false);
  ASSERT_TRUE(session->canAddOutput(video));
  session->addOutput(video);

  queue.advance(5);  // time before the start does not count
  session->startRunning();
  EXPECT_TRUE(session->isRunning());
  // Just short of a second: at 0.04 s a frame, number 24 is due at 0.96 s and number 25 only at
  // 1.00 s, which makes 25 frames counting number 0.
  queue.advance(0.99);
  session->stopRunning();
  EXPECT_FALSE(session->isRunning());

  const auto got = frames->buffers();
  ASSERT_EQ(got.size(), 25u) << "0, 0.04 … 0.96 s";
  EXPECT_FALSE(frames->offQueue()) << "delivered on the output's queue";
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i]->mediaType(), MediaType::Video);
    EXPECT_EQ(got[i]->formatDescription()->dimensions(), (FrameSize{480, 360}));
    // Compares the pointers, not the contents: the frames of one run share a single format object.
    EXPECT_EQ(got[i]->formatDescription(), got[0]->formatDescription()) << "one format";
    // Times come from the clock, which stood at 5 s when the session started, and not from the
    // clip's own beginning. Frame 3, for example, is stamped 5.12 s.
    EXPECT_NEAR(got[i]->presentationTime().toSeconds(), 5 + i * 0.04, 1e-4);
    EXPECT_EQ(got[i]->pixels().size(), 480u * 360 * 4);
  }
  // The 160 × 120 clip, upright, fitted into the 360 × 480 view: 360 × 270, so in the frame
  // (which lies on its side) it fills columns 105 … 374 of every row; black around it.
  EXPECT_EQ(pixelAt(*got[3], 10, 180), 0u);
  // The clip grows by 360 / 160 = 2.25 to 360 × 270, which leaves (480 - 270) / 2 = 105 black
  // columns on each side. Column 10 lies in that border, column 240 in the picture.
  EXPECT_NE(pixelAt(*got[3], 240, 180), 0u);
  EXPECT_NE(got[0]->pixels(), got[1]->pixels()) << "the video moves";

  queue.advance(1);
  EXPECT_EQ(frames->buffers().size(), 25u) << "nothing after the stop";
}

TEST_F(CaptureSessionTest, AStillPictureIsSeenUprightAtThirtyFramesASecond) {
  // Top half black, bottom half white: upright, the top is the frame's left side.
  std::vector<std::uint8_t> rgb(200 * 200 * 3, 255);
  // Rows are stored from the top, so the first 200 × 100 pixels, three bytes each, are the upper
  // half.
  std::fill(rgb.begin(), rgb.begin() + 200 * 100 * 3, 0);
  const auto picture = home.path() / "halves.png";
  MediaFixtures::writePng(picture, 200, 200, rgb);
  ASSERT_TRUE(MediaControls::setCameraScene(DevicePosition::Back, picture));
  auto session = std::make_shared<CaptureSession>();
  session->setSessionPreset(SessionPreset::Vga640x480);
  session->addInput(cameraInput());
  std::shared_ptr<BufferCollector> frames;
  auto video = output(MediaType::Video, frames);
  video->setAlwaysDiscardsLateVideoFrames(false);
  session->addOutput(video);
  session->startRunning();
  // A still has no rate of its own and is given at 30 frames a second: number 29 is due at about
  // 0.967 s, number 30 at 1 s, after the stop. That makes 30 frames.
  queue.advance(0.99);
  session->stopRunning();
  const auto got = frames->buffers();
  ASSERT_EQ(got.size(), 30u);
  // The 480 × 640 view holds the square picture as 480 × 480, rows 80 … 559 of the view,
  // which are the frame's columns 80 … 559.
  EXPECT_EQ(pixelAt(*got[0], 200, 240), 0u) << "the picture's top half, left in the frame";
  // The 480 columns of the picture split at 320: 80 … 319 show the black half and 320 … 559 the
  // white one. Column 200 is in the first, 440 in the second, and 20 lies outside the picture.
  EXPECT_EQ(pixelAt(*got[0], 440, 240), 0xffffffu) << "its bottom half, right in the frame";
  EXPECT_EQ(pixelAt(*got[0], 20, 240), 0u) << "black beside the picture";
}

TEST_F(CaptureSessionTest, TheMicrophoneDeliversTheFilesSamplesThenSilence) {
  const auto wav = home.path() / "voice.wav";
  MediaFixtures::writeWav(wav, 0.05, 44100, 2, 440, 0.5);
  ASSERT_TRUE(MediaControls::setCaptureMicrophoneInput(wav));
  // Skips the 44 bytes of a plain WAV header, so that only the samples are compared.
  const auto bytes = MediaFixtures::read(wav).substr(44);
  std::vector<std::int16_t> expected(bytes.size() / 2);
  // Copies the bytes into 16-bit values; a cast of the string's data could break the alignment and
  // aliasing rules.
  std::memcpy(expected.data(), bytes.data(), bytes.size());

  auto session = std::make_shared<CaptureSession>();
  auto microphone = microphoneInput();
  ASSERT_TRUE(microphone);
  session->addInput(microphone);
  std::shared_ptr<BufferCollector> sound;
  session->addOutput(output(MediaType::Audio, sound));
  session->startRunning();
  queue.advance(0.5);
  session->stopRunning();

  const auto got = sound->buffers();
  // A buffer of 1024 frames is due at its start time. 22050 / 1024 is 21.5, cut to 21, and the
  // buffer at time 0 adds one: 22 buffers, the last starting at about 0.488 s.
  ASSERT_EQ(got.size(), static_cast<std::size_t>(0.5 * 44100 / 1024) + 1);
  std::vector<std::int16_t> heard;
  for (std::size_t i = 0; i < got.size(); ++i) {
    // The time is an exact fraction, frames so far over the sample rate, so it can be compared
    // without a tolerance. Buffer 2 starts at 2048 / 44100.
    EXPECT_EQ(got[i]->presentationTime(), (MediaTime{static_cast<std::int64_t>(i) * 1024, 44100}));
    EXPECT_EQ(got[i]->numSamples(), 1024u);
    EXPECT_EQ(got[i]->formatDescription()->sampleRate(), 44100);
    EXPECT_EQ(got[i]->formatDescription()->channels(), 2);
    heard.insert(heard.end(), got[i]->samples().begin(), got[i]->samples().end());
  }
  // Must hold before the next check, because std::equal reads as many samples from heard as
  // expected has. It also makes sure that there is a tail to test for silence.
  ASSERT_GT(heard.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), heard.begin()))
      << "44.1 kHz stereo passes unchanged";
  // After the end of the file the microphone goes on delivering buffers, filled with zeros; the
  // file does not start again.
  EXPECT_TRUE(std::all_of(heard.begin() + static_cast<long>(expected.size()), heard.end(),
                          [](std::int16_t s) { return s == 0; }));
}

TEST_F(CaptureSessionTest, AMonoSixteenKilohertzFileIsResampledToStereo) {
  const auto wav = home.path() / "speech.wav";
  MediaFixtures::writeWav(wav, 1, 16000, 1, 440, 0.5);
  ASSERT_TRUE(MediaControls::setMicrophoneInput(wav)) << "the microphone takes it too";
  auto session = std::make_shared<CaptureSession>();
  session->addInput(microphoneInput());
  std::shared_ptr<BufferCollector> sound;
  session->addOutput(output(MediaType::Audio, sound));
  session->startRunning();
  // Half a second longer than the file, so the buffers hold the tone and the silence after it.
  queue.advance(1.5);
  session->stopRunning();
  std::size_t loud = 0;
  std::size_t frames = 0;
  for (const auto& buffer : sound->buffers()) {
    const auto& s = buffer->samples();
    // Samples are interleaved, left then right, so a step of two moves on by one frame; i + 1
    // keeps the right sample within the buffer.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
      EXPECT_EQ(s[i], s[i + 1]) << "both channels hear the same";
      // The threshold leaves out the silence, and also the few samples of the tone that lie close
      // to zero where the wave changes sign.
      if (std::abs(s[i]) > 100) ++loud;
      ++frames;
    }
  }
  EXPECT_GT(frames, 44100u);
  // Accepts 42336 ± 2205 loud frames, that is 40131 to 44541. Playing the 16 kHz samples at 44.1
  // kHz without resampling would give about 16000 and fail.
  EXPECT_NEAR(static_cast<double>(loud), 44100 * 0.96, 44100 * 0.05) << "one second of tone";
}

TEST_F(CaptureSessionTest, InputsAndOutputsAreAddedOnlyWhereTheSessionCanTakeThem) {
  auto session = std::make_shared<CaptureSession>();
  EXPECT_EQ(session->sessionPreset(), SessionPreset::High);
  EXPECT_TRUE(session->canSetSessionPreset(SessionPreset::Hd1280x720));
  session->setSessionPreset(SessionPreset::Hd1280x720);
  EXPECT_EQ(frameSizeOfPreset(session->sessionPreset()), (FrameSize{1280, 720}));
  EXPECT_EQ(frameSizeOfPreset(SessionPreset::Medium), (FrameSize{480, 360}));

  auto back = cameraInput();
  auto front = cameraInput(DevicePosition::Front);
  session->addInput(back);
  EXPECT_FALSE(session->canAddInput(back)) << "already there";
  EXPECT_FALSE(session->canAddInput(front)) << "one camera at a time";
  EXPECT_FALSE(session->canAddInput(nullptr));
  // The limit is on cameras, not on inputs: a microphone still fits beside the camera.
  EXPECT_TRUE(session->canAddInput(microphoneInput()));

  auto video = CaptureDataOutput::videoDataOutput();
  // A connection exists only while the output is in a session, and only for the output's own media
  // type. The checks below follow it through adding and removing.
  EXPECT_EQ(video->connectionWithMediaType(MediaType::Video), nullptr) << "not yet in a session";
  session->addOutput(video);
  EXPECT_NE(video->connectionWithMediaType(MediaType::Video), nullptr);
  EXPECT_EQ(video->connectionWithMediaType(MediaType::Audio), nullptr);
  EXPECT_FALSE(session->canAddOutput(video));
  auto other = std::make_shared<CaptureSession>();
  EXPECT_FALSE(other->canAddOutput(video)) << "it belongs to the first session";
  // Removing the output frees it: its connection goes and the other session, which refused it a
  // moment ago, can now take it.
  session->removeOutput(video);
  EXPECT_EQ(video->connectionWithMediaType(MediaType::Video), nullptr);
  EXPECT_TRUE(other->canAddOutput(video));
}

TEST_F(CaptureSessionTest, SwitchingCamerasInAConfigurationChangeBringsTheNewCamerasFormat) {
  const auto picture = home.path() / "page.png";
  MediaFixtures::writeCodePicture(picture, 300, 400, "", "", {});
  MediaControls::setCameraScene(DevicePosition::Back, picture);
  auto session = std::make_shared<CaptureSession>();
  session->setSessionPreset(SessionPreset::Medium);
  auto back = cameraInput();
  session->addInput(back);
  std::shared_ptr<BufferCollector> frames;
  auto video = output(MediaType::Video, frames);
  video->setAlwaysDiscardsLateVideoFrames(false);
  session->addOutput(video);
  session->startRunning();
  queue.advance(0.49);  // 15 frames

  // Until the commit the session may pass through incomplete states. The back camera has to go
  // first, since a session takes one camera at a time and would refuse the front one.
  session->beginConfiguration();
  session->removeOutput(video);
  session->removeInput(back);
  auto front = cameraInput(DevicePosition::Front);
  ASSERT_TRUE(session->canAddInput(front));
  session->addInput(front);
  std::shared_ptr<BufferCollector> after;
  auto rebuilt = output(MediaType::Video, after);
  rebuilt->setAlwaysDiscardsLateVideoFrames(false);
  session->addOutput(rebuilt);
  queue.advance(0.5);  // no frames while the change is open
  session->commitConfiguration();
  // Runs as long as the first part, so the new output should also get 15 frames.
  queue.advance(0.49);
  session->stopRunning();
  frames->drain();  // the removed output's queue

  // 0.49 s at 30 frames a second holds the frames from 0 to 14 / 30 = 0.467 s.
  ASSERT_EQ(frames->buffers().size(), 15u);
  const auto got = after->buffers();
  ASSERT_EQ(got.size(), 15u);
  // Compares pointers: the new camera brings a new format object, although its contents match the
  // old one, as the next check shows.
  EXPECT_NE(got[0]->formatDescription(), frames->buffers()[0]->formatDescription())
      << "a new camera, a new format";
  EXPECT_TRUE(
      got[0]->formatDescription()->sameFormatAs(*frames->buffers()[0]->formatDescription()));
  // Only the back camera was given the picture; a camera without a scene delivers black.
  EXPECT_EQ(got[0]->pixels(), CameraScene::blackFrame({480, 360})) << "the front camera sees black";
  // The commit came at 0.49 + 0.5 = 0.99 s, so a frame taken while the change was open would be
  // stamped earlier. The bound lies slightly lower to leave room for rounding.
  EXPECT_GT(got[0]->presentationTime().toSeconds(), 0.98);
}

TEST_F(CaptureSessionTest, MissingDevicesAndRefusedInputs) {
  MediaControls::setCameraConnected(DevicePosition::Front, false);
  EXPECT_EQ(CaptureDevice::cameraWithPosition(DevicePosition::Front), nullptr);
  ASSERT_NE(CaptureDevice::defaultDeviceWithMediaType(MediaType::Video), nullptr);
  // With the front camera gone the default for video is the back one; with both gone it is null,
  // while the microphone stays in the list.
  EXPECT_EQ(CaptureDevice::defaultDeviceWithMediaType(MediaType::Video)->position(),
            DevicePosition::Back);
  MediaControls::setCameraConnected(DevicePosition::Back, false);
  EXPECT_EQ(CaptureDevice::defaultDeviceWithMediaType(MediaType::Video), nullptr);
  EXPECT_EQ(CaptureDevice::devices().size(), 1u) << "the microphone stays";
  Error error;
  EXPECT_EQ(CaptureDeviceInput::deviceInputWithDevice(nullptr, &error), nullptr);
  EXPECT_FALSE(error.localizedDescription().empty());

  MediaControls::setCameraConnected(DevicePosition::Back, true);
  auto camera = CaptureDevice::defaultDeviceWithMediaType(MediaType::Video);
  MediaControls::setDeviceRefusesInput(camera, true);
  // Cleared before each use, so that a text left from an earlier failure cannot satisfy the check.
  error = Error();
  EXPECT_EQ(CaptureDeviceInput::deviceInputWithDevice(camera, &error), nullptr);
  EXPECT_NE(error.localizedDescription().find("cannot be opened"), std::string::npos);
  // Lifted again before permission is denied below, so that the last refusal can come only from
  // the missing permission.
  MediaControls::setDeviceRefusesInput(camera, false);
  EXPECT_NE(CaptureDeviceInput::deviceInputWithDevice(camera), nullptr);

  // The camera object was fetched earlier and is still connected: permission is checked when the
  // input is opened.
  Permissions::shared().setCamera(AuthorizationStatus::Denied);
  error = Error();
  EXPECT_EQ(CaptureDeviceInput::deviceInputWithDevice(camera, &error), nullptr)
      << "no camera without the user's leave";
  EXPECT_EQ(error.domain(), "platform.media");
}

TEST_F(CaptureSessionTest, ConfiguringADeviceNeedsItsLock) {
  auto camera = CaptureDevice::cameraWithPosition(DevicePosition::Back);
  EXPECT_TRUE(camera->isFocusPointOfInterestSupported());
  EXPECT_TRUE(camera->isFocusModeSupported(FocusMode::ContinuousAutoFocus));
  EXPECT_FALSE(CaptureDevice::cameraWithPosition(DevicePosition::Front)
                   ->isFocusModeSupported(FocusMode::ContinuousAutoFocus))
      << "the front camera's focus is fixed";
  EXPECT_TRUE(camera->isExposureModeSupported(ExposureMode::ContinuousAutoExposure));

  // Set without the lock on purpose: the call raises no error, and the point stays at the centre,
  // 0.5, 0.5.
  camera->setFocusPointOfInterest({0.2, 0.2});
  EXPECT_EQ(camera->focusPointOfInterest(), (CaptureDevice::UnitPoint{0.5, 0.5}))
      << "ignored without the lock";
  // The setters below take effect only between lock and unlock; the values are read back after the
  // unlock to show that they last.
  ASSERT_TRUE(camera->lockForConfiguration());
  camera->setFocusPointOfInterest({0.5, 0.45});
  camera->setFocusMode(FocusMode::AutoFocus);
  camera->setExposurePointOfInterest({0.5, 0.45});
  camera->setExposureMode(ExposureMode::AutoExpose);
  // Without this the scene change further down would go unreported.
  camera->setSubjectAreaChangeMonitoringEnabled(true);
  camera->unlockForConfiguration();
  EXPECT_EQ(camera->focusPointOfInterest(), (CaptureDevice::UnitPoint{0.5, 0.45}));
  EXPECT_EQ(camera->focusMode(), FocusMode::AutoFocus);
  EXPECT_EQ(camera->exposureMode(), ExposureMode::AutoExpose);
  EXPECT_TRUE(camera->isSubjectAreaChangeMonitoringEnabled());

  // A monitoring camera tells when its scene changes.
  int changes = 0;
  // The integer is only a token for the observer's owner; nothing reads its value.
  auto owner = std::make_shared<int>(0);
  NotificationCenter::defaultCenter().addObserver(CaptureDevice::kSubjectAreaDidChangeNotification,
                                                  std::shared_ptr<const void>(owner),
                                                  [&](const Notification&) { ++changes; });
  // Setting no scene at all also counts as a change, and it is announced exactly once, before the
  // call returns.
  MediaControls::setCameraScene(DevicePosition::Back, std::nullopt);
  EXPECT_EQ(changes, 1);

  MediaControls::setDeviceLockFails(camera, true);
  Error error;
  EXPECT_FALSE(camera->lockForConfiguration(&error));
  EXPECT_NE(error.localizedDescription().find("cannot be locked"), std::string::npos);
}

TEST_F(CaptureSessionTest, PermissionRequestsAnswerOffTheMainThread) {
  EXPECT_EQ(CaptureDevice::authorizationStatusForMediaType(MediaType::Video),
            AuthorizationStatus::Authorized);
  // Takes back the permission given by the fixture; only an undecided status leads to a question.
  Permissions::shared().reset();
  EXPECT_EQ(CaptureDevice::authorizationStatusForMediaType(MediaType::Video),
            AuthorizationStatus::NotDetermined);
  Permissions::shared().setUserAllows(false);
  std::promise<std::pair<bool, bool>> answer;  // granted, on the main thread
  CaptureDevice::requestAccessForMediaType(MediaType::Video, [&](bool granted) {
    answer.set_value({granted, isMainThread()});
  });
  // get() blocks this thread without running the main queue, so an answer posted there would never
  // arrive. Once it returns, the new status has been stored and can be read below.
  const auto [granted, onMain] = answer.get_future().get();
  EXPECT_FALSE(granted);
  EXPECT_FALSE(onMain);
  EXPECT_EQ(CaptureDevice::authorizationStatusForMediaType(MediaType::Video),
            AuthorizationStatus::Denied);

  // Audio is still undecided although video has just been denied, since each media type has its
  // own status. There is therefore no second reset here.
  Permissions::shared().setUserAllows(true);
  std::promise<bool> microphone;
  CaptureDevice::requestAccessForMediaType(MediaType::Audio,
                                           [&](bool ok) { microphone.set_value(ok); });
  EXPECT_TRUE(microphone.get_future().get());
  EXPECT_EQ(CaptureDevice::authorizationStatusForMediaType(MediaType::Audio),
            AuthorizationStatus::Authorized);
}

TEST_F(CaptureSessionTest, AMicrophoneOpenedBeforeTheUserWasAskedAsksAndStaysSilentUntilAllowed) {
  const auto wav = home.path() / "voice.wav";
  MediaFixtures::writeWav(wav, 0.5, 44100, 2, 440, 0.5);
  ASSERT_TRUE(MediaControls::setCaptureMicrophoneInput(wav));
  // The user's answer is fixed before the input is opened, because opening it is what asks.
  Permissions::shared().reset();
  Permissions::shared().setUserAllows(false);

  auto microphone = microphoneInput();
  ASSERT_TRUE(microphone) << "the phone asks the user and opens the input meanwhile";
  // The answer comes off the main thread.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // There is no callback to wait for here, so the status is polled while another thread sets it.
  // The ten-second limit keeps a lost answer from hanging the test; the check after the loop then
  // fails.
  while (CaptureDevice::authorizationStatusForMediaType(MediaType::Audio) ==
             AuthorizationStatus::NotDetermined &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  ASSERT_EQ(CaptureDevice::authorizationStatusForMediaType(MediaType::Audio),
            AuthorizationStatus::Denied);
  EXPECT_EQ(Permissions::shared().timesAsked(), 1);

  auto session = std::make_shared<CaptureSession>();
  session->addInput(microphone);
  std::shared_ptr<BufferCollector> sound;
  session->addOutput(output(MediaType::Audio, sound));
  session->startRunning();
  queue.advance(0.2);
  session->stopRunning();
  const auto got = sound->buffers();
  // Buffers must still arrive: a denied microphone opened earlier delivers zeros, it does not stop
  // delivering. Without this check an empty list would pass the loop below.
  ASSERT_FALSE(got.empty());
  for (const auto& buffer : got) {
    EXPECT_TRUE(std::all_of(buffer->samples().begin(), buffer->samples().end(), [](std::int16_t s) {
      return s == 0;
    })) << "nothing is heard without the user's leave";
  }
  // The status decides: an undecided microphone gives an input and asks, a denied one gives null
  // and does not ask again.
  EXPECT_EQ(microphoneInput(), nullptr) << "refused: no input any more";
  EXPECT_EQ(Permissions::shared().timesAsked(), 1) << "asked once";
}

// Files a camera or the microphone cannot use: a clear reason, black frames (or silence), no
// crash and no hang.
TEST_F(CaptureSessionTest, BadFilesGiveAReasonAndBlackFrames) {
  const auto text = home.path() / "notes.png";
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // file is used.
  std::ofstream(text) << "this is no picture at all";
  const auto empty = home.path() / "empty.mp4";
  std::ofstream(empty).close();
  const auto clip = home.path() / "clip.mp4";
  MediaFixtures::writeMp4(clip, 1, 160, 120);
  const auto truncated = home.path() / "truncated.mp4";
  // Keeps the first 600 bytes of a real clip, so the file starts like a video but breaks off.
  std::ofstream(truncated, std::ios::binary) << MediaFixtures::read(clip).substr(0, 600);
  // A PNG whose header claims 20000 × 20000 pixels.
  const auto huge = home.path() / "huge.png";
  {
    std::vector<std::uint8_t> rgb(4 * 4 * 3, 128);
    MediaFixtures::writePng(huge, 4, 4, rgb);
    auto bytes = MediaFixtures::read(huge);
    // Width and height as two big-endian 32-bit numbers: 0x4e20 is 20000. They start at byte 16 of
    // a PNG, after the 8-byte signature and the length and type of the first chunk, 4 bytes each.
    const char size[8] = {0, 0, 0x4e, 0x20, 0, 0, 0x4e, 0x20};
    bytes.replace(16, 8, size, 8);
    std::ofstream(huge, std::ios::binary) << bytes;
  }
  struct Case {
    std::filesystem::path file;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {home.path() / "missing.jpg", "no file"},
      {text, "no picture or video"},
      {empty, "no picture or video"},
      {truncated, ""},
      {huge, ""},
  };
  auto camera = CaptureDevice::cameraWithPosition(DevicePosition::Back);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    std::string reason;
    // A file that cannot be used is refused with a reason, and the camera is left with the black
    // scene rather than an unusable one.
    EXPECT_FALSE(camera->setScene(c.file, &reason));
    EXPECT_FALSE(reason.empty());
    // The wording is compared only where the case names it; otherwise it is enough that some
    // reason is given.
    if (!c.reason.empty()) {
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
    EXPECT_EQ(camera->sceneDescription(), "black");

    // The camera still works after the refusal: a session on it delivers black frames of the Low
    // size, 192 × 144.
    const auto frames = lowFrames(0.1);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0]->pixels(), CameraScene::blackFrame({192, 144}));
  }
  std::string reason;
  auto microphone = CaptureDevice::defaultDeviceWithMediaType(MediaType::Audio);
  // The microphone refuses in the same way: it gives a reason and keeps no file.
  EXPECT_FALSE(microphone->setSoundFile(text, &reason));
  EXPECT_NE(reason.find("no sound"), std::string::npos) << reason;
  EXPECT_FALSE(microphone->soundFile());
}

TEST_F(CaptureSessionTest, ASessionLetGoWhileRunningStopsCleanly) {
  auto session = std::make_shared<CaptureSession>();
  session->addInput(cameraInput());
  session->addInput(microphoneInput());
  std::shared_ptr<BufferCollector> frames;
  std::shared_ptr<BufferCollector> sound;
  session->addOutput(output(MediaType::Video, frames));
  session->addOutput(output(MediaType::Audio, sound));
  session->startRunning();
  queue.advance(0.2);
  // Runs the main queue until a frame has arrived, so the session is dropped in the middle of its
  // work and not before it has begun.
  EXPECT_TRUE(queue.runUntil([&] { return !frames->buffers().empty(); }));
  // Gives up the only reference this test holds, without calling stopRunning() first; letting go
  // has to end the deliveries by itself.
  session.reset();
  // Both queues are emptied before counting, so that buffers already on their way do not look like
  // deliveries made after the end.
  frames->drain();
  sound->drain();
  const auto seen = frames->buffers().size() + sound->buffers().size();
  queue.advance(1);
  EXPECT_EQ(frames->buffers().size() + sound->buffers().size(), seen);
}

TEST_F(CaptureSessionTest, HeldFormatsOutliveTheirBuffers) {
  FormatDescriptionPtr held;
  {
    // 0.01 s is enough for the frame due at time 0; the next would come a thirtieth of a second
    // later.
    const auto frames = lowFrames(0.01);  // the session and its buffers go at the block's end
    ASSERT_FALSE(frames.empty());
    // From the end of the block this pointer alone keeps the format in use here, so its fields
    // must not depend on the buffer or the session.
    held = frames[0]->formatDescription();
  }
  EXPECT_EQ(held->dimensions(), (FrameSize{192, 144}));
  EXPECT_EQ(held->mediaType(), MediaType::Video);
}

// A camera taken away while its session runs (`camera none`): no more frames, and the session
// (and the preview's dump) tell it is not running, until the camera is back.
TEST_F(CaptureSessionTest, ACameraTakenAwayStopsTheFramesAndTheSessionSaysSo) {
  const auto picture = home.path() / "isbn.png";
  MediaFixtures::writeCodePicture(picture, 300, 300, "EAN-13", "9787535342690",
                                  {10, 100, 280, 100});
  ASSERT_TRUE(MediaControls::setCameraScene(DevicePosition::Back, picture));
  auto session = std::make_shared<CaptureSession>();
  session->setSessionPreset(SessionPreset::Low);
  session->addInput(cameraInput());
  std::shared_ptr<BufferCollector> frames;
  session->addOutput(output(MediaType::Video, frames));
  auto layer = CaptureVideoPreviewLayer::layerWithSession(session);
  // Joins the facts with spaces, so one search can span two neighbouring facts, such as "running"
  // followed by "camera=back:isbn.png".
  const auto dump = [&] {
    std::vector<std::string> facts;
    layer->describe(facts);
    std::string text;
    for (const auto& fact : facts) text += fact + " ";
    return text;
  };
  session->startRunning();
  EXPECT_NE(dump().find("running camera=back:isbn.png"), std::string::npos) << dump();

  // Taken away without a stopRunning() and before the clock has moved, so not even the frame at
  // time 0 has been delivered. The session reports the loss at once.
  MediaControls::setCameraConnected(DevicePosition::Back, false);
  EXPECT_FALSE(session->isRunning());
  EXPECT_EQ(dump().find("running"), std::string::npos) << dump();
  EXPECT_EQ(dump().find("camera=back"), std::string::npos) << dump();
  EXPECT_NE(dump().find("stopped no camera"), std::string::npos) << dump();
  queue.advance(1);
  session->stopRunning();  // every frame taken has been delivered
  EXPECT_TRUE(frames->buffers().empty()) << "frames from a camera taken away";

  // A scanner opened while there is no camera runs a session without one: nothing runs.
  auto cameraless = std::make_shared<CaptureSession>();
  auto emptyLayer = CaptureVideoPreviewLayer::layerWithSession(cameraless);
  cameraless->startRunning();
  std::vector<std::string> facts;
  emptyLayer->describe(facts);
  // Looks for a whole fact equal to "running" in the list, unlike the searches in the joined text
  // above.
  EXPECT_EQ(std::find(facts.begin(), facts.end(), "running"), facts.end());
  EXPECT_NE(std::find(facts.begin(), facts.end(), "no camera"), facts.end());
  cameraless->stopRunning();

  MediaControls::setCameraConnected(DevicePosition::Back, true);
  // The same session starts again with the input it already has; nothing needs to be added anew
  // when the camera returns.
  session->startRunning();
  EXPECT_TRUE(session->isRunning());
  EXPECT_NE(dump().find("running camera=back:isbn.png"), std::string::npos) << dump();
  queue.advance(1);
  session->stopRunning();
  // The collector was empty until the restart, so whatever it holds now was taken after the camera
  // came back.
  EXPECT_FALSE(frames->buffers().empty()) << "no frames once the camera is back";
}

// The program's end stops every running session and waits for its deliveries: afterwards no
// frame reaches an output, whoever still holds the session.
TEST_F(CaptureSessionTest, StoppingAllStopsEveryRunningSessionAndItsDeliveries) {
  std::vector<std::shared_ptr<CaptureSession>> sessions;
  std::vector<std::shared_ptr<BufferCollector>> collectors;
  // Two sessions run side by side, one on each camera, since a single session takes only one.
  for (auto position : {DevicePosition::Back, DevicePosition::Front}) {
    auto session = std::make_shared<CaptureSession>();
    session->setSessionPreset(SessionPreset::Low);
    session->addInput(cameraInput(position));
    std::shared_ptr<BufferCollector> frames;
    session->addOutput(output(MediaType::Video, frames));
    session->startRunning();
    sessions.push_back(session);
    collectors.push_back(frames);
  }
  auto idle = std::make_shared<CaptureSession>();  // never started: left alone
  queue.advance(0.5);
  // Called while the vector still holds both sessions, so they are stopped by this call and not by
  // being destroyed.
  CaptureSession::stopAllRunning();
  std::vector<std::size_t> counts;
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    EXPECT_FALSE(sessions[i]->isRunning());
    // Counted without draining first: stopAllRunning() has to return with its deliveries finished,
    // and a late one would make the count differ in the loop below.
    counts.push_back(collectors[i]->buffers().size());
    EXPECT_GT(counts.back(), 0u);
  }
  queue.advance(1);
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    // Drained so that a buffer still waiting in the queue would be counted and noticed.
    collectors[i]->drain();
    EXPECT_EQ(collectors[i]->buffers().size(), counts[i]);
  }
  EXPECT_FALSE(idle->isRunning());
  // Drops the references to the stopped sessions; the second call then finds only the idle one
  // alive and must cope with that.
  sessions.clear();
  CaptureSession::stopAllRunning();  // nothing left to stop
}

}  // namespace
