/*
 * Drives the shared audio session, remote command center and now-playing information as the system
 * would, with MediaControls playing the part of interruptions and lock-screen buttons. What the
 * program hears is gathered in vectors, so the order of calls is checked along with their content.
 * These objects are shared across tests, so each test creates its TestHome before touching them.
 */
#include <gtest/gtest.h>

#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/RemoteCommandCenter.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/TestHome.h"

using platform::AudioSession;
using platform::RemoteCommand;
using platform::RemoteCommandCenter;
using platform::testing::MediaControls;

TEST(AudioSessionTest, InterruptionsAreAnnouncedWithTheirTypeAndOption) {
  platform::testing::TestHome home;
  auto& session = AudioSession::shared();
  EXPECT_EQ(session.category(), "soloAmbient");
  session.setCategory("playback");
  session.setActive(true);
  session.overrideOutputToSpeaker(true);
  std::vector<std::pair<int, bool>> heard;
  // Each notification is read while it is being delivered, so the list keeps one pair per post, in
  // the order posted.
  platform::NotificationCenter::defaultCenter().addObserver(
      AudioSession::kInterruptionNotification, [&](const platform::Notification& n) {
        heard.emplace_back(AudioSession::interruptionType(n), AudioSession::shouldResume(n));
      });
  MediaControls::postInterruptionBegan();
  EXPECT_FALSE(session.isActive()) << "the system took the sound";
  MediaControls::postInterruptionEnded(true);
  MediaControls::postInterruptionEnded(false);
  // A beginning carries no leave to resume, so its flag reads false; the two endings differ just
  // in the option they were posted with.
  EXPECT_EQ(heard, (std::vector<std::pair<int, bool>>{{AudioSession::Began, false},
                                                      {AudioSession::Ended, true},
                                                      {AudioSession::Ended, false}}));
  // The interruption takes away the active state but leaves the category and the speaker override
  // as the program set them.
  EXPECT_EQ(session.category(), "playback");
  EXPECT_TRUE(session.outputsToSpeaker());
}

TEST(AudioSessionTest, LockScreenCommandsReachTheirHandlersUntilRemoved) {
  platform::testing::TestHome home;
  auto& center = RemoteCommandCenter::shared();
  using Command = MediaControls::LockScreenCommand;
  EXPECT_EQ(MediaControls::invokeLockScreenCommand(Command::Play),
            RemoteCommand::Status::CommandFailed)
      << "nobody listens";
  std::vector<std::string> calls;
  // The returned token is kept because removal goes by it; the other two handlers stay until the
  // test ends.
  auto play = center.playCommand().addTarget([&] {
    calls.push_back("play");
    return RemoteCommand::Status::Success;
  });
  center.pauseCommand().addTarget([&] {
    calls.push_back("pause");
    return RemoteCommand::Status::Success;
  });
  center.playCommand().addTarget([&] {
    calls.push_back("play again");
    return RemoteCommand::Status::Success;
  });
  EXPECT_EQ(MediaControls::invokeLockScreenCommand(Command::Play), RemoteCommand::Status::Success);
  EXPECT_EQ(MediaControls::invokeLockScreenCommand(Command::Pause), RemoteCommand::Status::Success);
  center.playCommand().removeTarget(play);
  MediaControls::invokeLockScreenCommand(Command::Play);
  // The first Play runs both its handlers in the order added, Pause adds its own entry, and the
  // second Play finds just "play again" left.
  EXPECT_EQ(calls, (std::vector<std::string>{"play", "play again", "pause", "play again"}));
  // Toggle is a command of its own: the play and pause handlers still registered do not answer for
  // it.
  EXPECT_EQ(MediaControls::invokeLockScreenCommand(Command::TogglePlayPause),
            RemoteCommand::Status::CommandFailed);

  auto cover = std::make_shared<int>(7);
  platform::NowPlayingInfoCenter::shared().setNowPlayingInfo(
      platform::NowPlayingInfo{"英语启蒙", cover, 180, 42, 1});
  const auto& info = platform::NowPlayingInfoCenter::shared().nowPlayingInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->title, "英语启蒙");
  EXPECT_EQ(info->artwork, cover);
  EXPECT_EQ(info->playbackDuration, 180);
  EXPECT_EQ(info->elapsedPlaybackTime, 42);
}

// Run after the tests above in one process, this would find their leftover handlers, playing
// information and speaker override if a new TestHome did not start afresh.
TEST(AudioSessionTest, AFreshTestStartsWithNoHandlersAndNoInformation) {
  platform::testing::TestHome home;
  EXPECT_EQ(RemoteCommandCenter::shared().playCommand().targetCount(), 0u);
  EXPECT_FALSE(platform::NowPlayingInfoCenter::shared().nowPlayingInfo());
  EXPECT_FALSE(AudioSession::shared().outputsToSpeaker());
}
