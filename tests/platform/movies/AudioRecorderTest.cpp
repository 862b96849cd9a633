/*
 * Drives the sound recorder and player on a manual clock, with a WAV file fed in as the
 * microphone. Recording and playback move on when a test advances the main queue, so times, file
 * sizes and delegate calls can be checked closely. The delegates only log what they are told, and
 * the tests compare the logs with what should have happened. Two tests also open with AudioPlayer
 * what the recorder wrote.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioRecorder.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"

using namespace platform;
using platform::testing::MediaControls;
using platform::testing::MediaFixtures;

namespace {

struct RecorderEvents : AudioRecorderDelegate {
  void audioRecorderDidFinishRecording(AudioRecorder&, bool successfully) override {
    finished.push_back(successfully);
  }
  void audioRecorderEncodeErrorDidOccur(AudioRecorder&, const Error& error) override {
    errors.push_back(error);
  }
  std::vector<bool> finished;
  std::vector<Error> errors;
};

struct PlayerEvents : AudioPlayerDelegate {
  void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) override {
    finished.push_back(successfully);
    // Taken inside the callback, so it tells where the player stood at the moment of reporting,
    // not where it stands later.
    at = player.currentTime();
  }
  void audioPlayerDecodeErrorDidOccur(AudioPlayer&, const Error& error) override {
    errors.push_back(error);
  }
  std::vector<bool> finished;
  std::vector<Error> errors;
  double at = 0;
};

class AudioRecorderTest : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, and home is declared before the paths built
  // from it, so wav is usable here. Permission and input are not set on a recorder but through
  // shared and static calls, so they are renewed for each test.
  AudioRecorderTest() {
    Permissions::shared().setMicrophone(AuthorizationStatus::Authorized);
    MediaFixtures::writeWav(wav, 4, 44100, 2, 440, 0.5);
    MediaControls::setCaptureMicrophoneInput(wav);
  }
  platform::testing::TestHome home;
  MainQueue& queue = MainQueue::shared();
  std::filesystem::path wav = home.path() / "voice.wav";
  std::filesystem::path caf = home.path() / "DiaryAudioFile.caf";
};

TEST_F(AudioRecorderTest, TenSecondsOfTheMicrophoneBecomeAPcmFileAfterA4096ByteHeader) {
  auto recorder = AudioRecorder::withURL(caf, AudioRecorderSettings{});
  ASSERT_TRUE(recorder);
  auto events = std::make_shared<RecorderEvents>();
  recorder->setDelegate(events);
  ASSERT_TRUE(recorder->prepareToRecord());
  // Preparing already writes the whole header, so the samples start at a fixed offset.
  EXPECT_EQ(std::filesystem::file_size(caf), 4096u);
  // The limit of 900 s is far off; this recording is ended by stop().
  ASSERT_TRUE(recorder->recordForDuration(900));
  EXPECT_TRUE(recorder->isRecording());
  queue.advance(1);
  EXPECT_NEAR(recorder->currentTime(), 1, 1e-9);
  // One second of 44.1 kHz stereo in 16-bit samples takes 44100 × 2 × 2 = 176400 bytes, so the
  // file is now 180496 bytes long.
  EXPECT_EQ(std::filesystem::file_size(caf), 4096u + 44100 * 4) << "the file grows as it goes";
  queue.advance(9);
  EXPECT_NEAR(recorder->currentTime(), 10, 1e-9);
  recorder->stop();
  EXPECT_FALSE(recorder->isRecording());
  queue.runUntilIdle();
  EXPECT_EQ(events->finished, std::vector<bool>{true});

  const auto bytes = MediaFixtures::read(caf);
  ASSERT_EQ(bytes.size(), 4096u + 10 * 44100 * 4);
  EXPECT_EQ(bytes.substr(0, 4), "caff");
  // In CAF the data chunk opens with a 4-byte type, an 8-byte size and a 4-byte edit count. Those
  // 16 bytes end exactly at 4096, where the samples begin.
  EXPECT_EQ(bytes.substr(4096 - 16, 4), "data");
  // The WAV's samples (44.1 kHz stereo, so unchanged), then silence.
  const auto heard = MediaFixtures::read(wav).substr(44);
  // The input lasts 4 s, which is 705600 bytes after its 44-byte WAV header. The other 6 s must be
  // zeros: input that runs out does not end the recording.
  EXPECT_EQ(bytes.substr(4096, heard.size()), heard);
  EXPECT_EQ(bytes.substr(4096 + heard.size()),
            std::string(bytes.size() - 4096 - heard.size(), '\0'));

  auto player = AudioPlayer::withContentsOfURL(caf);
  ASSERT_TRUE(player) << "FFmpeg reads the recorder's file";
  EXPECT_NEAR(player->duration(), 10, 1e-3);
}

TEST_F(AudioRecorderTest, ARecordingStopsByItselfAtItsMaximumDuration) {
  auto recorder = AudioRecorder::withURL(caf, AudioRecorderSettings{});
  auto events = std::make_shared<RecorderEvents>();
  recorder->setDelegate(events);
  ASSERT_TRUE(recorder->recordForDuration(2));
  queue.advance(3);
  EXPECT_FALSE(recorder->isRecording());
  // The position stays at the limit although the clock went a second further.
  EXPECT_NEAR(recorder->currentTime(), 2, 1e-9);
  EXPECT_EQ(events->finished, std::vector<bool>{true});
  EXPECT_EQ(std::filesystem::file_size(caf), 4096u + 2 * 44100 * 4);
  EXPECT_TRUE(recorder->deleteRecording());
  EXPECT_FALSE(std::filesystem::exists(caf));
}

TEST_F(AudioRecorderTest, RefusalsAndEncodingErrors) {
  Error error;
  AudioRecorderSettings eightBit;
  eightBit.bitDepth = 8;
  EXPECT_EQ(AudioRecorder::withURL(caf, eightBit, &error), nullptr);

  Permissions::shared().setMicrophone(AuthorizationStatus::Denied);
  // Making a recorder needs no permission. It is record() that checks it, so the same recorder
  // works once leave is given.
  auto recorder = AudioRecorder::withURL(caf, AudioRecorderSettings{});
  EXPECT_FALSE(recorder->record()) << "no microphone without the user's leave";
  Permissions::shared().setMicrophone(AuthorizationStatus::Authorized);

  auto events = std::make_shared<RecorderEvents>();
  recorder->setDelegate(events);
  ASSERT_TRUE(recorder->record());
  EXPECT_FALSE(recorder->deleteRecording()) << "not while recording";
  queue.advance(0.5);
  // The fault waits for the next write, which comes during the 0.1 s below. The delegate then
  // hears both the error and a finish with false.
  MediaControls::failNextRecorderWrite(*recorder);
  queue.advance(0.1);
  queue.runUntilIdle();
  EXPECT_FALSE(recorder->isRecording());
  ASSERT_EQ(events->errors.size(), 1u);
  EXPECT_EQ(events->finished, std::vector<bool>{false});

  // A missing folder shows at record(), not when the recorder is made.
  auto nowhere = AudioRecorder::withURL(home.path() / "no" / "such.caf", AudioRecorderSettings{});
  EXPECT_FALSE(nowhere->record());
}

TEST_F(AudioRecorderTest, ThePlayerPlaysToTheEndAndReportsIt) {
  auto recorder = AudioRecorder::withURL(caf, AudioRecorderSettings{});
  recorder->record();
  // Twenty full ticks of 0.1 s are expected in the file, without the half tick left over, hence a
  // duration of 2 s.
  queue.advance(2.05);
  recorder->stop();
  auto player = AudioPlayer::withContentsOfURL(caf);
  ASSERT_TRUE(player);
  const double duration = player->duration();
  EXPECT_NEAR(duration, 2, 1e-3);
  auto events = std::make_shared<PlayerEvents>();
  player->setDelegate(events);
  ASSERT_TRUE(player->play());
  queue.advance(1.01);  // ten ticks of 0.1 s, whatever the rounding of their sum
  EXPECT_NEAR(player->currentTime(), 1, 1e-6);
  player->pause();
  queue.advance(5);
  EXPECT_NEAR(player->currentTime(), 1, 1e-6) << "paused";
  EXPECT_TRUE(events->finished.empty());
  // Playback resumes at 1 s, so the 2 s below are more than the 1 s that is left.
  player->play();
  queue.advance(2);
  EXPECT_EQ(events->finished, std::vector<bool>{true});
  EXPECT_NEAR(events->at, duration, 1e-6);
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(AudioRecorderTest, UndecodableOrBrokenFilesReportDecodingErrors) {
  const auto text = home.path() / "notes.caf";
  std::ofstream(text) << "no sound here";
  Error error;
  // Text is refused when the player is made, while the damage further down is only met during
  // playback.
  EXPECT_EQ(AudioPlayer::withContentsOfURL(text, &error), nullptr);
  EXPECT_FALSE(error.localizedDescription().empty());

  // A file that breaks off after the player was made.
  auto player = AudioPlayer::withContentsOfURL(wav);
  ASSERT_TRUE(player);
  auto events = std::make_shared<PlayerEvents>();
  player->setDelegate(events);
  std::filesystem::resize_file(wav, 44 + 44100 * 4);  // one second of four
  ASSERT_TRUE(player->play());
  queue.advance(3);
  // Unlike a failed recording, broken playback sends the error alone without a finish, and the
  // position stays where the sound ran out.
  ASSERT_EQ(events->errors.size(), 1u);
  EXPECT_TRUE(events->finished.empty());
  EXPECT_NEAR(player->currentTime(), 1, 0.01);
}

}  // namespace
