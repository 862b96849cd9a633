/*
 * Plays audio pages of an offer course through taps, notifications and lock screen commands, and
 * checks the page, its player and the reported progress. The fixture serves a short sound file and
 * opens the pages; a test then acts, moves the driver's clock on and settles before it reads the
 * result. Notifications, remote commands and the now playing info are shared by all pages, so an
 * action on one page can change another. Some tests rely on that, and others compare with a count
 * taken at the start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "OfferCourseFixture.h"
#include "classroom/YQClassroomOfferCourseAudioView.h"
#include "classroom/YQClassroomOfferCourseListViewController.h"
#include "classroom/YQClassroomOfferCourseLockView.h"
#include "classroom/YQClassroomOfferCoursePageController.h"
#include "classroom/YQClassroomOfferCourseVideoView.h"
#include "platform/base/NotificationCenter.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/RemoteCommandCenter.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ShapeLayer.h"
#include "player/DUDurodiVideoPlayer.h"

using Audio = YQClassroomOfferCourseAudioView;
using nlohmann::json;
using platform::testing::FakeAnswer;
using platform::testing::MediaControls;

namespace {
// Two audio pages (4 s each) after a video page.
struct AudioFixture : OfferCourseFixture {
  // The file has to be written before the service can serve the bytes read back from it. The
  // second audio's picture points to a path that is not served here, so its load fails; the lock
  // screen test relies on that.
  explicit AudioFixture(double width = 375) : OfferCourseFixture(width) {
    platform::testing::MediaFixtures::writeMp3(home.path() / "a.mp3", 4);
    service.serveFile("/a.mp3", platform::testing::MediaFixtures::read(home.path() / "a.mp3"));
    auto second = audio("c4", service.url("/a.mp3"));
    second["radio_img"] = service.url("/missing.png");
    open(json::array({video("c1"), audio("c3", service.url("/a.mp3")), second}));
  }
  ~AudioFixture() {
    // Stops the video page's player before the fixture goes. Both pointers are checked because a
    // test may have released the page by then.
    if (list() && list()->videoPlayer()) list()->videoPlayer()->cancelPlay();
  }
  // An index out of range throws, and a page of another kind, such as the video at 0, gives null.
  std::shared_ptr<Audio> audioAt(std::size_t index) const {
    return std::dynamic_pointer_cast<Audio>(list()->pageViews().at(index));
  }
  // Scrolls to the page of `audio` and taps its play button; while it plays the button's veil
  // is hidden, so the cover is tapped first to show it, as a person would.
  void tapPlay(const std::shared_ptr<Audio>& audio) {
    const auto& pages = list()->pageViews();
    const auto index = std::find(pages.begin(), pages.end(), audio) - pages.begin();
    scrollTo(static_cast<double>(index) * width());
    if (audio->coverMaskView()->isHidden()) tap(audio->coverView());
    tap(audio->playButton());
  }
  // Taps and then gives the player 0.1 s to get ready, so that the page has left its loading
  // state. The button is a toggle: called on a page that is playing, this pauses it.
  void play(const std::shared_ptr<Audio>& audio) {
    tapPlay(audio);
    driver.advance(0.1);
    settle();
  }
  // Tells only whether the rotation is attached to the layer, not whether it moves. A test that
  // needs movement or standstill compares the layer's local time.
  static bool turning(const Audio& audio) {
    return audio.coverView()->layer().animationForKey(Audio::kRotationKey) != nullptr;
  }
  void post(const char* name) {
    platform::NotificationCenter::defaultCenter().post(name);
    settle();
  }
};
}  // namespace

TEST(OfferCourseAudio, PlaysTurnsAndMovesTheRingThenPausesAndResumesWhereItStood) {
  AudioFixture f;
  auto audio = f.audioAt(1);
  EXPECT_EQ(audio->audioState.get(), Audio::NotPrepared);
  EXPECT_TRUE(audio->trackView()->isHidden());
  f.tapPlay(audio);
  // The player exists right after the tap, but the page counts as playing only once the clock has
  // moved and the player is ready.
  EXPECT_TRUE(audio->currentPlayer());
  f.driver.advance(0.1);
  f.settle();
  EXPECT_EQ(audio->audioState.get(), Audio::Playing);
  EXPECT_FALSE(audio->isLoading());
  EXPECT_FALSE(audio->trackView()->isHidden());
  EXPECT_TRUE(audio->coverMaskView()->isHidden());
  EXPECT_TRUE(audio->playButton()->isSelected());
  EXPECT_TRUE(AudioFixture::turning(*audio));
  // About two ticks per point of the ring.
  ASSERT_TRUE(audio->tickInterval());
  const double disc = audio->audioView()->frame().width();
  EXPECT_EQ(disc, f.width() - 106);
  // The ring is 375 - 106 = 269 points across and about 845 round. Half of 4 s divided by that
  // gives a tick of about 0.0024 s.
  EXPECT_NEAR(*audio->tickInterval(), 0.5 * 4 / (std::numbers::pi * disc), 1e-3);
  const auto knobAtStart = audio->trackView()->frame();
  f.driver.advance(1);
  const double progress = audio->progressLayer()->strokeEnd();
  // One second of four is 0.25. The tolerance of 0.05 takes in the 0.1 s that had already passed,
  // which makes it 0.275.
  EXPECT_NEAR(progress, 0.25, 0.05);
  EXPECT_NE(audio->trackView()->frame().origin, knobAtStart.origin);
  const auto knob = audio->trackView()->frame().center();
  const auto centre = audio->coverView()->frame().center();
  // The ring is centred on the cover, so the knob's distance from that centre must be the radius,
  // 134.5 points, at any progress.
  EXPECT_NEAR(std::hypot(knob.x - centre.x, knob.y - centre.y), disc / 2, 1e-6) << "on the ring";
  EXPECT_GT(knob.x, centre.x) << "a quarter of the way round, clockwise";
  EXPECT_EQ(f.progressReports(), 1u);
  EXPECT_TRUE(audio->stateView()->isHighlighted());

  f.tapPlay(audio);
  const double position = audio->avPlayer()->currentTime();
  EXPECT_EQ(audio->audioState.get(), Audio::Paused);
  EXPECT_FALSE(audio->isPlaying());
  EXPECT_FALSE(audio->coverMaskView()->isHidden());
  EXPECT_FALSE(audio->playButton()->isSelected());
  // The layer's local time stands for the angle of the cover: it must hold still while paused and
  // go on from the same value, or the picture would jump on resume.
  const double angle = audio->coverView()->layer().localTime();
  f.driver.advance(2);
  EXPECT_EQ(audio->coverView()->layer().localTime(), angle) << "the cover stands still";
  EXPECT_EQ(audio->progressLayer()->strokeEnd(), progress);
  f.tapPlay(audio);
  EXPECT_EQ(audio->audioState.get(), Audio::Playing);
  EXPECT_NEAR(audio->coverView()->layer().localTime(), angle, 1e-6) << "goes on from its angle";
  EXPECT_NEAR(audio->avPlayer()->currentTime(), position, 1e-6);
  EXPECT_EQ(f.progressReports(), 3u) << "each tap on an unread content's button reports";
}

TEST(OfferCourseAudio, TheCoverTapTogglesTheVeilAndTheEndStartsOver) {
  AudioFixture f;
  auto audio = f.audioAt(1);
  f.play(audio);
  EXPECT_TRUE(audio->coverMaskView()->isHidden());
  // Beside the button, on the cover and then on its veil.
  const platform::Point beside{20, audio->coverView()->bounds().height() / 2};
  ASSERT_TRUE(f.driver.tap(audio->coverView(), beside));
  EXPECT_FALSE(audio->coverMaskView()->isHidden());
  EXPECT_TRUE(audio->playButton()->isSelected()) << "the pause picture";
  ASSERT_TRUE(f.driver.tap(audio->coverMaskView(), beside));
  // The veil comes and goes without touching playback, so the page is still playing after both
  // taps.
  EXPECT_TRUE(audio->coverMaskView()->isHidden());
  EXPECT_TRUE(audio->isPlaying());

  std::vector<long> states;
  // Observed only after playback has begun, so the list holds just the changes that the end of the
  // item causes.
  audio->audioState.observe([&](long state, long) { states.push_back(state); });
  MediaControls::endItem(*audio->avPlayer());
  f.settle();
  // Reaching the end passes through Paused before it plays again, and observers see both steps.
  // The position near 0 shows that it starts over.
  EXPECT_EQ(states, (std::vector<long>{Audio::Paused, Audio::Playing}));
  EXPECT_TRUE(audio->isPlaying());
  EXPECT_NEAR(audio->avPlayer()->currentTime(), 0, 0.05);
}

TEST(OfferCourseAudio, OnePlaysAtATimeAndOnlyItsOwnIdSparesIt) {
  AudioFixture f;
  auto first = f.audioAt(1);
  auto second = f.audioAt(2);
  // Both plays go through the button, so starting the second is what pauses the first and takes
  // away its current player.
  f.play(first);
  f.play(second);
  EXPECT_EQ(first->audioState.get(), Audio::Paused);
  EXPECT_FALSE(first->currentPlayer());
  EXPECT_TRUE(second->isPlaying()) << "its own notification spares it";
  struct Case {
    json info;
    bool pauses;
  };
  // Only the row with the second page's own id leaves it playing. Any other value, or no id at
  // all, counts as meant for everyone.
  for (const auto& c : std::vector<Case>{{{{"contentId", "c4"}}, false},
                                         {{{"contentId", ""}}, true},
                                         {{{"contentId", "0"}}, true},
                                         {json::object(), true}}) {
    SCOPED_TRACE(c.info.dump());
    // A row that paused the page leaves it to be started again here. After the first row it still
    // plays, and a tap would pause it.
    if (!second->isPlaying()) f.tapPlay(second);
    platform::NotificationCenter::defaultCenter().post(Audio::kShouldPauseNotification, c.info);
    EXPECT_EQ(second->isPlaying(), !c.pauses);
  }
  // A video's play pauses every audio.
  f.tapPlay(second);
  ASSERT_TRUE(second->isPlaying());
  f.scrollTo(0);
  // The video is a different kind of page, so this checks that the pause also crosses from video
  // to audio.
  f.tap(std::dynamic_pointer_cast<YQClassroomOfferCourseVideoView>(f.list()->pageViews()[0])
            ->playButton());
  EXPECT_FALSE(second->isPlaying());
}

TEST(OfferCourseAudio, ATapWhileLoadingMakesNoSecondPlayerAndAFailedLoadSaysSo) {
  AudioFixture f;
  auto audio = f.audioAt(1);
  // Holds the player back for a second, so that the next tap surely falls into the loading state.
  MediaControls::setPlayerReadinessDelay(1);
  f.tapPlay(audio);
  ASSERT_TRUE(audio->isLoading());
  const auto player = audio->avPlayer();
  f.tapPlay(audio);
  // The second tap keeps the player that is loading. A new one would leave two players for one
  // page.
  EXPECT_EQ(audio->avPlayer(), player);
  EXPECT_EQ(f.progressReports(), 2u) << "the list's block runs for each tap";
  f.driver.advance(1.1);
  f.settle();
  EXPECT_TRUE(audio->isPlaying());
  // An item that fails after its player got ready stops the page that showed it playing.
  auto late = f.audioAt(2);
  f.tapPlay(late);
  // The delay set above still holds for this page, so it too needs more than a second before it
  // plays.
  f.driver.advance(1.1);
  f.settle();
  ASSERT_TRUE(late->isPlaying());
  // The failure comes after the page already shows playback, so the state change alone is not
  // enough: the veil has to return and the button must lose its pause picture.
  MediaControls::failItem(*late->avPlayerItem(),
                          platform::Error::net(platform::Error::kNetworkConnectionLost));
  f.settle();
  EXPECT_EQ(late->audioState.get(), Audio::Failed);
  EXPECT_FALSE(late->isPlaying());
  EXPECT_FALSE(late->coverMaskView()->isHidden());
  EXPECT_FALSE(late->playButton()->isSelected());

  OfferCourseFixture g;
  g.open(json::array({OfferCourseFixture::audio("c3", g.service.url("/nothing.mp3")),
                      OfferCourseFixture::audio("c4", "")}));
  auto broken = std::dynamic_pointer_cast<Audio>(g.list()->pageViews()[0]);
  g.tap(broken->playButton());
  // Half a second lets the load of a file that is not served fail, which has to end the loading
  // state and show the message.
  g.driver.advance(0.5);
  g.settle();
  EXPECT_EQ(broken->audioState.get(), Audio::Failed);
  EXPECT_FALSE(broken->isLoading());
  EXPECT_TRUE(g.shownMessage(Audio::kLoadFailedMessage));
  const auto failedPlayer = broken->avPlayer();
  g.driver.advance(2);  // the message takes the touches while it shows
  g.tap(broken->playButton());
  EXPECT_EQ(broken->avPlayer(), failedPlayer) << "no retry";

  auto silent = std::dynamic_pointer_cast<Audio>(g.list()->pageViews()[1]);
  g.scrollTo(g.width());
  g.tap(silent->playButton());
  EXPECT_EQ(silent->audioState.get(), Audio::NotPrepared);
  EXPECT_FALSE(silent->avPlayer());
  // Two taps on the broken page and one on the silent page make three. Reporting progress does not
  // depend on whether anything could be played.
  EXPECT_EQ(g.progressReports(), 3u);
}

TEST(OfferCourseAudio, InterruptionsReachThePageTheUserLastPlayed) {
  AudioFixture f;
  auto audio = f.audioAt(1);
  auto other = f.audioAt(2);
  f.play(audio);
  MediaControls::postInterruptionBegan();
  f.settle();
  EXPECT_EQ(audio->audioState.get(), Audio::Paused);
  // The end of the interruption starts the page again with false as well as with true further
  // down, so the flag makes no difference here.
  MediaControls::postInterruptionEnded(false);
  f.settle();
  EXPECT_TRUE(audio->isPlaying());
  // Paused by the user before the call, it still plays when the call ends.
  f.tapPlay(audio);
  MediaControls::postInterruptionBegan();
  MediaControls::postInterruptionEnded(true);
  f.settle();
  EXPECT_TRUE(audio->isPlaying());
  // A page that was never played does not react to the interruption, so the call's end cannot
  // start two sounds.
  EXPECT_EQ(other->audioState.get(), Audio::NotPrepared);
}

TEST(OfferCourseAudio, TheBackgroundShowsTheLockScreenAndItsCommandsReachEachPageOnce) {
  AudioFixture f;
  auto audio = f.audioAt(1);
  auto other = f.audioAt(2);
  f.play(audio);
  auto& commands = platform::RemoteCommandCenter::shared();
  // The command centre is shared, so the test counts from what is registered now and does not
  // assume zero.
  const auto pauses = commands.pauseCommand().targetCount();
  // Posting twice shows that handlers are added once: two audio pages make two more targets, not
  // four.
  for (int i = 0; i < 2; ++i) f.post(platform::Application::kDidEnterBackgroundNotification);
  EXPECT_EQ(commands.pauseCommand().targetCount(), pauses + 2) << "one pair per page";
  EXPECT_EQ(commands.playCommand().targetCount(), pauses + 2);
  EXPECT_FALSE(AudioFixture::turning(*audio));
  // There is one info for all pages, and each page that enters the background can write it. That
  // is why the picture missing from the last page decides the artwork check below.
  const auto info = platform::NowPlayingInfoCenter::shared().nowPlayingInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->title, "Brown Bear");
  EXPECT_FALSE(info->artwork) << "the last page's picture did not load";

  MediaControls::invokeLockScreenCommand(MediaControls::LockScreenCommand::Pause);
  f.settle();
  EXPECT_FALSE(audio->isPlaying());
  MediaControls::invokeLockScreenCommand(MediaControls::LockScreenCommand::Play);
  f.settle();
  EXPECT_TRUE(audio->isPlaying());
  // Each page has its own play target, so the other page is paused here and the first is the one
  // left playing for the next steps.
  other->pause();

  // Active again while playing: a new turn from the upright position that moves.
  f.post(platform::Application::kDidEnterBackgroundNotification);
  EXPECT_FALSE(AudioFixture::turning(*audio));
  f.post(platform::Application::kDidBecomeActiveNotification);
  ASSERT_TRUE(AudioFixture::turning(*audio));
  const auto& cover = audio->coverView()->layer();
  // An attached animation would not show movement if the layer were still stopped. Speed 1 and a
  // local time that gains one second in one second prove that the cover turns.
  EXPECT_EQ(cover.speed(), 1);
  const double start = cover.localTime();
  f.driver.advance(1);
  EXPECT_NEAR(cover.localTime() - start, 1, 1e-6);

  // Pages that go take their handlers with them.
  f.show(std::make_shared<platform::ViewController>());
  // The pages are destroyed only when the last owner lets go, so the screen is replaced and the
  // fixture's and the test's own pointers are all reset before the targets are counted.
  f.page.reset();
  audio.reset();
  other.reset();
  f.settle();
  EXPECT_EQ(commands.pauseCommand().targetCount(), pauses);
  EXPECT_EQ(commands.playCommand().targetCount(), pauses);
}

TEST(OfferCourseAudio, WithoutACourseNameTheLockScreenSaysEnglishStart) {
  OfferCourseFixture f;
  // The course data carries no name, which makes the page fall back to its fixed title. Nothing
  // was played, yet the info is published, with 0 as elapsed time.
  f.open(json::array({OfferCourseFixture::audio("c3", "")}),
         {{"course_id", 101}, {"content_count", 1}});
  platform::NotificationCenter::defaultCenter().post(
      platform::Application::kDidEnterBackgroundNotification);
  const auto info = platform::NowPlayingInfoCenter::shared().nowPlayingInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->title, "英语启蒙");
  EXPECT_EQ(info->elapsedPlaybackTime, 0);
}

TEST(OfferCourseAudio, ALockedAudioShowsARoundVeilAndNothingToPlay) {
  OfferCourseFixture f;
  auto locked = OfferCourseFixture::audio("c3", "https://a.example/3.mp3");
  // This value alone locks the page; the sound address is present, so the hidden button does not
  // come from a missing file.
  locked["is_visible"] = 0;
  f.open(json::array({locked}));
  auto audio = std::dynamic_pointer_cast<Audio>(f.list()->pageViews()[0]);
  EXPECT_FALSE(audio->lockView()->isHidden());
  EXPECT_TRUE(audio->playButton()->isHidden());
  EXPECT_TRUE(audio->cycleLayer()->isHidden());
  // Half the height as corner radius turns the square veil into a circle that matches the round
  // cover.
  EXPECT_EQ(audio->lockView()->layer().cornerRadius(), audio->audioView()->frame().height() / 2);
  // The tap is expected to fail, so a locked cover cannot bring up the play button's veil.
  EXPECT_FALSE(f.driver.tap(audio->coverView()));
}

TEST(OfferCourseAudio, TheBackButtonPausesTheAudioBeforeThePagesGo) {
  AudioFixture f;
  auto nav = f.root->navigationController();
  // Keeps the page controller alive past the pop. Together with the audio pointer it makes sure
  // that the pause seen below comes from the back button and not from the pages being destroyed.
  auto pages = f.page;
  auto audio = f.audioAt(1);
  f.play(audio);
  ASSERT_TRUE(audio->isPlaying());
  f.tap(pages->backButton());
  // Gives the pop half a second to finish before the top controller is read.
  f.driver.advance(0.5);
  EXPECT_FALSE(audio->isPlaying());
  EXPECT_EQ(nav->topViewController(), f.root);
}
