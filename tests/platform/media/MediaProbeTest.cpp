/*
 * Checks what MediaProbe reports for media the fixtures write: length, codec and picture size, or
 * a refusal that comes with a reason. Each test writes its own files under a TestHome and hands
 * their paths to probeFile, or to probePartial along with a count of bytes at hand and the total.
 * Wrong or shortened bytes must come back as an answer.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/media/MediaProbe.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"

using platform::MediaInfo;
using platform::MediaProbe;
using platform::MediaTrack;
using platform::testing::MediaFixtures;

namespace {

// An MP3 is made of whole frames, here 1152 samples or about 0.026 s each, so its length is
// compared within one frame.
constexpr double kMp3FrameSeconds = 1152.0 / 44100;

class MediaProbeTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) { return (home.path() / name).string(); }
  platform::testing::TestHome home;
};

TEST_F(MediaProbeTest, ReadsLengthsAndTracksOfRealFiles) {
  MediaFixtures::writeWav(path("a.wav"), 1.5);
  MediaFixtures::writeMp3(path("a.mp3"), 3);
  MediaFixtures::writeM4a(path("a.m4a"), 2);
  MediaFixtures::writeMp4(path("a.mp4"), 2, 160, 120);

  auto wav = MediaProbe::probeFile(path("a.wav"));
  ASSERT_TRUE(wav.playable) << wav.reason;
  EXPECT_DOUBLE_EQ(wav.duration, 1.5);
  // Fatal, because tracks[0] below would read past the end of an empty list.
  ASSERT_EQ(wav.tracks.size(), 1u);
  EXPECT_EQ(wav.tracks[0].sampleRate, 16000);

  auto mp3 = MediaProbe::probeFile(path("a.mp3"));
  ASSERT_TRUE(mp3.playable) << mp3.reason;
  EXPECT_NEAR(mp3.duration, 3, kMp3FrameSeconds);
  EXPECT_EQ(mp3.tracks.at(0).codec, "mp3");
  EXPECT_FALSE(mp3.hasVideo());

  auto m4a = MediaProbe::probeFile(path("a.m4a"));
  ASSERT_TRUE(m4a.playable) << m4a.reason;
  EXPECT_NEAR(m4a.duration, 2, 0.05);
  EXPECT_EQ(m4a.tracks.at(0).codec, "aac");

  auto mp4 = MediaProbe::probeFile(path("a.mp4"));
  ASSERT_TRUE(mp4.playable) << mp4.reason;
  EXPECT_NEAR(mp4.duration, 2, 0.05);
  ASSERT_TRUE(mp4.hasVideo());
  ASSERT_TRUE(mp4.hasAudio());
  for (const auto& track : mp4.tracks) {
    // No track order is assumed. Without the hasVideo check above, a file lacking video would pass
    // with nothing compared.
    if (track.kind != MediaTrack::Kind::Video) continue;
    EXPECT_EQ(track.width, 160);
    EXPECT_EQ(track.height, 120);
  }
}

TEST_F(MediaProbeTest, BadBytesDoNotPlay) {
  MediaFixtures::writeMp3(path("whole.mp3"), 3);
  const auto bytes = MediaFixtures::read(path("whole.mp3"));
  // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
  // probe.
  std::ofstream(path("cut.mp3"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  MediaFixtures::writeMp4(path("whole.mp4"), 2);
  const auto video = MediaFixtures::read(path("whole.mp4"));
  std::ofstream(path("cut.mp4"), std::ios::binary) << video.substr(0, video.size() * 2 / 3);
  std::ofstream(path("text.mp3")) << "这不是音频 — just some words in a file named like audio\n";
  // Opening alone creates a file of no bytes; missing.mp3 is never written, which covers an absent
  // path.
  std::ofstream(path("empty.mp3")).flush();

  for (const auto* name : {"cut.mp3", "cut.mp4", "text.mp3", "empty.mp3", "missing.mp3"}) {
    auto info = MediaProbe::probeFile(path(name));
    EXPECT_FALSE(info.playable) << name;
    EXPECT_FALSE(info.reason.empty()) << name;
  }
}

TEST_F(MediaProbeTest, PartialBytesAskForMoreOrAnswer) {
  MediaFixtures::writeMp4(path("late-index.mp4"), 2);  // the index is written last
  MediaFixtures::writeMp4(path("fast.mp4"), 2, 160, 120, true);
  MediaFixtures::writeMp3(path("a.mp3"), 3);
  auto size = [&](const std::string& name) {
    return static_cast<std::int64_t>(std::filesystem::file_size(path(name)));
  };

  // The whole file is on disk, so only the count passed here says that half has arrived.
  auto late = MediaProbe::probePartial(path("late-index.mp4"), size("late-index.mp4") / 2,
                                       size("late-index.mp4"));
  EXPECT_EQ(late.outcome, MediaProbe::Outcome::NeedsMoreBytes);

  auto fast = MediaProbe::probePartial(path("fast.mp4"), size("fast.mp4") / 2, size("fast.mp4"));
  ASSERT_EQ(fast.outcome, MediaProbe::Outcome::Known);
  EXPECT_TRUE(fast.info.playable) << fast.info.reason;
  EXPECT_NEAR(fast.info.duration, 2, 0.05);

  auto mp3 = MediaProbe::probePartial(path("a.mp3"), 4096, size("a.mp3"));
  ASSERT_EQ(mp3.outcome, MediaProbe::Outcome::Known);
  EXPECT_NEAR(mp3.info.duration, 3, kMp3FrameSeconds);

  // With -1 as the total no length is checked, only that it plays.
  auto live = MediaProbe::probePartial(path("a.mp3"), 8192, -1);
  ASSERT_EQ(live.outcome, MediaProbe::Outcome::Known);
  EXPECT_TRUE(live.info.playable);
}

}  // namespace
