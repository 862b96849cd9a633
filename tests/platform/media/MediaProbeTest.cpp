#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/media/MediaProbe.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"

using platform::MediaInfo;
using platform::MediaProbe;
using platform::MediaTrack;
using platform::testing::MediaFixtures;

namespace {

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
    if (track.kind != MediaTrack::Kind::Video) continue;
    EXPECT_EQ(track.width, 160);
    EXPECT_EQ(track.height, 120);
  }
}

TEST_F(MediaProbeTest, BadBytesDoNotPlay) {
  MediaFixtures::writeMp3(path("whole.mp3"), 3);
  const auto bytes = MediaFixtures::read(path("whole.mp3"));
  std::ofstream(path("cut.mp3"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  MediaFixtures::writeMp4(path("whole.mp4"), 2);
  const auto video = MediaFixtures::read(path("whole.mp4"));
  std::ofstream(path("cut.mp4"), std::ios::binary) << video.substr(0, video.size() * 2 / 3);
  std::ofstream(path("text.mp3")) << "这不是音频 — just some words in a file named like audio\n";
  std::ofstream(path("empty.mp3")).flush();

  for (const auto* name : {"cut.mp3", "cut.mp4", "text.mp3", "empty.mp3", "missing.mp3"}) {
    auto info = MediaProbe::probeFile(path(name));
    EXPECT_FALSE(info.playable) << name;
    EXPECT_FALSE(info.reason.empty()) << name;
  }
}

// MPEG-1 layer III frames at 128 kbit/s and 44.1 kHz (417 bytes each) of silence, with no
// Info tag: nothing but the frames themselves tells their length.
std::string plainMp3Frames(int count) {
  std::string frame(417, '\0');
  frame[0] = '\xFF';
  frame[1] = '\xFB';
  frame[2] = '\x90';
  frame[3] = '\xC4';
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += frame;
  return bytes;
}

TEST_F(MediaProbeTest, AFileEndingBeforeItsAnnouncedLengthIsCutShort) {
  MediaFixtures::writeWav(path("whole.wav"), 1);
  const auto wav = MediaFixtures::read(path("whole.wav"));
  const auto mp3 = plainMp3Frames(100);
  std::string id3v2 = std::string("ID3\x03\x00\x00\x00\x00\x00\x0A", 10) + std::string(10, 'x');
  const std::string id3v1 = "TAG" + std::string(125, ' ');
  struct Case {
    const char* name;
    std::string bytes;
    bool playable;
  };
  const std::vector<Case> cases = {
      {"whole.wav", wav, true},
      {"cut.wav", wav.substr(0, wav.size() * 6 / 10), false},
      {"frames.mp3", mp3, true},
      {"cut-frames.mp3", mp3.substr(0, mp3.size() - 200), false},
      {"tagged.mp3", id3v2 + mp3 + id3v1, true},
      {"cut-tagged.mp3", id3v2 + mp3.substr(0, mp3.size() - 10), false},
  };
  for (const auto& c : cases) {
    std::ofstream(path(c.name), std::ios::binary) << c.bytes;
    const auto info = MediaProbe::probeFile(path(c.name));
    EXPECT_EQ(info.playable, c.playable) << c.name << ": " << info.reason;
    if (!c.playable) {
      EXPECT_EQ(info.reason, "cut short") << c.name;
    }
  }
  EXPECT_NEAR(MediaProbe::probeFile(path("frames.mp3")).duration, 100 * kMp3FrameSeconds,
              kMp3FrameSeconds);
}

TEST_F(MediaProbeTest, PartialBytesAskForMoreOrAnswer) {
  MediaFixtures::writeMp4(path("late-index.mp4"), 2);  // the index is written last
  MediaFixtures::writeMp4(path("fast.mp4"), 2, 160, 120, true);
  MediaFixtures::writeMp3(path("a.mp3"), 3);
  auto size = [&](const std::string& name) {
    return static_cast<std::int64_t>(std::filesystem::file_size(path(name)));
  };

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

  auto live = MediaProbe::probePartial(path("a.mp3"), 8192, -1);
  ASSERT_EQ(live.outcome, MediaProbe::Outcome::Known);
  EXPECT_TRUE(live.info.playable);
}

}  // namespace
