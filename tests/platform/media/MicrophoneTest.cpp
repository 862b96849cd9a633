/*
 * Runs the microphone on a clock the tests move by hand, with a WAV file in place of a real input.
 * A recording test grants permission, sets the input, starts, advances the queue and then inspects
 * the buffers it was handed. Permissions, microphone and queue are shared objects, so the order of
 * these steps matters.
 */
#include <gtest/gtest.h>

#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/media/Microphone.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"

using platform::AuthorizationStatus;
using platform::MainQueue;
using platform::Microphone;
using platform::Permissions;
using platform::testing::MediaControls;
using platform::testing::MediaFixtures;

namespace {

class MicrophoneTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
  Microphone& microphone = Microphone::shared();
  MainQueue& queue = MainQueue::shared();
};

TEST_F(MicrophoneTest, RecordingNeedsPermission) {
  // Empty until the callback runs, which tells "not answered yet" from "refused"; EXPECT_FALSE
  // below tests for emptiness, not for the bool.
  std::optional<bool> answer;
  Microphone::requestPermission([&](bool granted) { answer = granted; });
  EXPECT_FALSE(answer) << "answered on a later turn";
  queue.runUntilIdle();
  EXPECT_EQ(answer, false);
  EXPECT_FALSE(microphone.start([](const Microphone::Buffer&) {}));
  Permissions::shared().setMicrophone(AuthorizationStatus::Authorized);
  Microphone::requestPermission([&](bool granted) { answer = granted; });
  queue.runUntilIdle();
  EXPECT_EQ(answer, true);
}

TEST_F(MicrophoneTest, DeliversTheFixturesSamplesWithLevelsThenSilence) {
  Permissions::shared().setMicrophone(AuthorizationStatus::Authorized);
  const auto wav = home.path() / "speech.wav";
  // 0.25 s at 16000 Hz in mono is 4000 samples, a 440 Hz sine of amplitude 0.5.
  MediaFixtures::writeWav(wav, 0.25, 16000, 1, 440, 0.5);
  ASSERT_TRUE(MediaControls::setMicrophoneInput(wav));
  const auto expected = MediaFixtures::read(wav).substr(44);  // the samples after the header

  std::vector<Microphone::Buffer> buffers;
  ASSERT_TRUE(microphone.start([&](const Microphone::Buffer& b) { buffers.push_back(b); }));
  EXPECT_FALSE(microphone.start([](const Microphone::Buffer&) {})) << "already recording";
  queue.advance(0.35);
  // A buffer covers 0.1 s, so 0.35 s completes three. The speech ends halfway through the third,
  // whose remaining 0.05 s must be zeros.
  ASSERT_EQ(buffers.size(), 3u);
  std::string heard;
  for (const auto& b : buffers) {
    heard.append(reinterpret_cast<const char*>(b.samples.data()), b.samples.size() * 2);
  }
  EXPECT_EQ(heard.substr(0, expected.size()), expected);
  EXPECT_EQ(heard.substr(expected.size()), std::string(heard.size() - expected.size(), '\0'));
  EXPECT_NEAR(buffers[0].level, 0.5 / std::sqrt(2.0), 0.01) << "a sine's root mean square";
  // 20 × log10(0.3536) is about -9.03.
  EXPECT_NEAR(buffers[0].decibels, -9.03, 0.1);
  EXPECT_DOUBLE_EQ(buffers[2].time, 0.2);
  microphone.stop();
  queue.advance(1);
  EXPECT_EQ(buffers.size(), 3u);

  // Emptied so that index 0 and the count below belong to the second recording.
  buffers.clear();
  ASSERT_TRUE(MediaControls::setMicrophoneInput(std::nullopt));
  ASSERT_TRUE(microphone.start([&](const Microphone::Buffer& b) { buffers.push_back(b); }));
  queue.advance(0.1);
  ASSERT_EQ(buffers.size(), 1u);
  EXPECT_EQ(buffers[0].level, 0);
  // The logarithm of level 0 has no finite value, so silence is reported as a fixed constant.
  EXPECT_EQ(buffers[0].decibels, Microphone::kSilenceDecibels);
}

TEST_F(MicrophoneTest, RefusesInputItCannotHear) {
  const auto stereo = home.path() / "stereo.wav";
  // Differs from the accepted input in both rate and channel count, so this does not show which
  // one is refused.
  MediaFixtures::writeWav(stereo, 0.1, 44100, 2);
  EXPECT_FALSE(MediaControls::setMicrophoneInput(stereo));
  EXPECT_FALSE(MediaControls::setMicrophoneInput(home.path() / "none.wav"));
}

}  // namespace
