/*
 * Tests what happens when a video post of the feed is played: which addresses become sources,
 * which lookup fills in for missing ones, and whether the player stays open. VideoWorld puts
 * ScriptedLookups in the place of the cloud lookups, loads a feed of one post with openWith and
 * opens its player with play. Scripted answers have to be set before the player is opened;
 * afterwards a test reads labels, playing address, stored sources and messages. Network status and
 * displayed screen are process-wide, so VideoWorld sets them when made and resets them when
 * destroyed. The last test builds its own feed of two posts and holds the answers back to choose
 * their order.
 */
#include <gtest/gtest.h>

#include <thread>

#include "FeedFixture.h"
#include "community/YQReaderClubVideoCell.h"
#include "foundation/YQScreenMakers.h"
#include "platform/base/NotificationCenter.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "player/LTIJKMediaPlayerControl.h"
#include "player/LTIJKMediaPlayerView.h"
#include "player/YQTXYVideoPlayModel.h"
#include "publish/YQUploadManager.h"

using nlohmann::json;
using Status = platform::ReachabilityMonitor::Status;

namespace {

// Cloud-video lookups that count their calls and answer as the test says; the file-path one
// answers from a thread of its own, as the cloud-video client does.
struct ScriptedLookups {
  // Both counters go up before the answer is given, so a test can tell a lookup that gave nothing
  // from one that was not made.
  int pathCalls = 0;
  int fileIdCalls = 0;
  std::string lastPath;
  std::optional<std::string> lastFileId;
  // Left null, it makes the path lookup answer with no model, which the failure test relies on.
  std::shared_ptr<YQTXYVideoPlayModel> pathAnswer;
  json fileIdAnswer;

  // The lambdas capture this object by pointer, so it must stay in place for as long as the screen
  // can still start a lookup.
  YQContentVideoSources::Lookups lookups() {
    YQContentVideoSources::Lookups l;
    l.byPath = [this](const std::string& path, YQContentVideoSources::PathDone done) {
      ++pathCalls;
      lastPath = path;
      std::thread worker([this, done] { done(pathAnswer); });
      // Joining here means done has already run on the worker thread when byPath returns. A test
      // can then check what happened on that thread before it lets the main queue run.
      worker.join();
    };
    l.byFileId = [this](const std::optional<std::string>& id,
                        YQContentVideoSources::FileIdDone done) {
      ++fileIdCalls;
      lastFileId = id;
      // Answered on the calling thread, before byFileId returns, unlike the path lookup.
      done(fileIdAnswer);
    };
    return l;
  }
};

// A feed of one video post whose player the test opens.
struct VideoWorld : FeedFixture {
  ScriptedLookups scripted;
  std::shared_ptr<YQContentModel> video;

  // The reset comes first to drop the status an earlier test simulated, and the new status is in
  // place before monitoring starts.
  explicit VideoWorld(Status network = Status::ReachableViaWiFi) {
    platform::ReachabilityMonitor::shared().resetForTesting();
    platform::ReachabilityMonitor::shared().setSimulatedStatus(network);
    platform::ReachabilityMonitor::shared().startMonitoring();
    // The lambda uses this fixture's nav, so the destructor has to clear it before the fixture is
    // gone.
    YQScreenMakers::displayedScreen() = [this] { return nav->topViewController(); };
  }
  // The player is dismissed and given a second to close while the screen and the simulated network
  // still exist; the shared state is reset after that. A player that a test has closed already is
  // dismissed once more here, because the screen keeps it.
  ~VideoWorld() {
    if (screen && screen->playerView()) screen->playerView()->dismiss();
    driver.advance(1);
    YQScreenMakers::displayedScreen() = nullptr;
    platform::ReachabilityMonitor::shared().resetForTesting();
  }
  // The changes are laid over a post with id 9, type "2" and author "2002"; the sources are later
  // stored under that "9". The lookups are set before the push, so the screen does not appear
  // without them. at(0) throws if the page did not arrive, which stops the test early.
  void openWith(const json& changes) {
    answerPage("0", feedPage({post(9, "2", "2002", changes)}, "-1"));
    screen = std::make_shared<YQReaderClubViewController>();
    screen->setLookups(scripted.lookups());
    nav->pushViewController(screen, false);
    settle();
    video = screen->contents().at(0);
  }
  // Settling lets an answer that is passed on through the main queue take effect. Tests that check
  // the state before that call showVideoWithFrame themselves.
  void play() {
    screen->showVideoWithFrame({63, 200, 250, 140.5}, video);
    settle();
  }
  // Gives the labels in the player's own order, which the tests expect from low to high. A source
  // without a type shows as "?", so it fails the comparison instead of vanishing from it.
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    if (!screen->playerView()) return out;
    for (const auto& s : screen->playerView()->sources()) out.push_back(s.type.value_or("?"));
    return out;
  }
  // No player and a player without an address both give nullopt, so tests that care about the
  // difference check playerView as well.
  std::optional<std::string> playing() const {
    return screen->playerView() ? screen->playerView()->url() : std::nullopt;
  }
};

// The key becomes part of the address: "f10" gives one that ends in f10.mp4. The playing address
// therefore tells which definition was picked.
json playURLs(const std::vector<std::string>& keys, const std::string& extension = ".mp4") {
  json urls = json::object();
  for (const auto& key : keys) urls[key] = "http://127.0.0.1:9/" + key + extension;
  return urls;
}

TEST(YQReaderClubVideo, TheRecordsOwnAddressesGiveTheSourcesAndTheHighestPlays) {
  struct Case {
    std::vector<std::string> keys;
    std::string extension;
    std::vector<std::string> labels;
    std::optional<std::string> plays;
  };
  const std::vector<Case> cases = {
      {{"f10", "f30"}, ".mp4", {"标清", "超清"}, "http://127.0.0.1:9/f30.mp4"},
      {{"f0", "f10", "f20"}, ".mp4", {"标清", "高清"}, "http://127.0.0.1:9/f20.mp4"},
      {{"f0"}, ".mp4", {"原始"}, "http://127.0.0.1:9/f0.mp4"},
      {{"f0", "f30"}, ".mp4", {"超清"}, "http://127.0.0.1:9/f30.mp4"},
      {{"f0"}, ".m3u8", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    VideoWorld world;
    world.openWith(
        {{"is_mvs", "1"}, {"mvs_video_info", {{"video_play_url", playURLs(c.keys, c.extension)}}}});
    world.play();
    auto player = world.screen->playerView();
    ASSERT_TRUE(player);
    EXPECT_EQ(world.labels(), c.labels) << c.keys.size() << c.extension;
    EXPECT_EQ(world.playing(), c.plays);
    EXPECT_EQ(world.scripted.pathCalls + world.scripted.fileIdCalls, 0) << "no lookup";
    EXPECT_TRUE(player->window()) << "the player stays open";
    EXPECT_TRUE(player->fullScreenMode());
    // at throws when "9" has no entry, so the empty case also proves that an empty list was
    // stored.
    EXPECT_EQ(world.screen->source().at("9").size(), c.labels.size()) << "stored, even empty";
  }
}

TEST(YQReaderClubVideo, ThePlayerIsSetUpBeforeItPlays) {
  VideoWorld world;
  // Without a pending upload no strip would show, and the check that the video hides it would
  // prove nothing.
  world.storePendingUpload();
  world.openWith({{"is_mvs", "1"},
                  {"title", "Bear"},
                  {"mvs_video_info", {{"video_play_url", playURLs({"f10"})}}}});
  std::vector<json> stops;
  // The address of stops is the observer's key. The same key removes it again after play, which
  // must happen before stops goes out of scope because the lambda writes to it.
  platform::NotificationCenter::defaultCenter().addObserver(
      "syw.com.DetailAudioContentAudioShouldDownNotification", &stops,
      [&](const platform::Notification& note) { stops.push_back(note.userInfo); });
  world.play();
  platform::NotificationCenter::defaultCenter().removeObserversOf(&stops);
  auto player = world.screen->playerView();
  EXPECT_TRUE(player->hideCloseButton());
  EXPECT_EQ(player->videoTitle(), "Bear");
  EXPECT_TRUE(player->shouldAutoplay());
  EXPECT_TRUE(player->pauseInBackground());
  EXPECT_EQ(player->window(), platform::Application::shared().keyWindow());
  EXPECT_EQ(stops, std::vector<json>({{{"object", "all"}}}));
  EXPECT_FALSE(world.stripShown()) << "the full-screen video hides the strip";
  EXPECT_EQ(player->mediaControl()->backButton()->image()->name(), "pl-video-player-backclose");
}

TEST(YQReaderClubVideo, BackInFullScreenClosesThePlayerAndBringsTheStripBack) {
  VideoWorld world;
  world.storePendingUpload();
  world.openWith({{"is_mvs", "1"}, {"mvs_video_info", {{"video_play_url", playURLs({"f10"})}}}});
  world.play();
  auto player = world.screen->playerView();
  EXPECT_FALSE(world.stripShown());
  world.driver.advance(2);  // the controls fade in, the loading indicator goes
  const auto tapped = world.driver.tap(player->mediaControl()->backButton());
  ASSERT_TRUE(tapped) << tapped.reason;
  world.driver.advance(1);
  EXPECT_FALSE(player->window());
  EXPECT_TRUE(world.stripShown()) << "the strip comes back";
  EXPECT_EQ(world.screen->playerView(), player) << "kept until the next video";
}

// The record has f20 and f30 but neither f10 nor f0, and that sends it to the path lookup. The
// answer's addresses take over fully: p20 plays and the record's own f30 is not offered.
TEST(YQReaderClubVideo, WithoutLowOrOriginalAddressesThePathLookupAnswersOnTheMainQueue) {
  VideoWorld world;
  world.openWith({{"is_mvs", "1"},
                  {"resource_path", "/videos/a.mp4"},
                  {"mvs_video_info", {{"video_play_url", playURLs({"f20", "f30"})}}}});
  world.scripted.pathAnswer = std::make_shared<YQTXYVideoPlayModel>();
  world.scripted.pathAnswer->play_url_f20 = "http://127.0.0.1:9/p20.mp4";
  world.scripted.pathAnswer->play_url_f10 = "http://127.0.0.1:9/p10.mp4";
  // Called without settling: the lookup has been made and answered by now, but its result still
  // waits for the main queue.
  world.screen->showVideoWithFrame({0, 0, 250, 140}, world.video);
  EXPECT_EQ(world.scripted.pathCalls, 1);
  EXPECT_EQ(world.scripted.lastPath, "/videos/a.mp4");
  EXPECT_TRUE(world.screen->source().empty()) << "nothing stored on the answering thread";
  world.settle();
  EXPECT_EQ(world.labels(), std::vector<std::string>({"标清", "高清"}));
  EXPECT_EQ(world.playing(), "http://127.0.0.1:9/p20.mp4");
  // A second tap in the same visit plays the stored list without a lookup.
  world.play();
  EXPECT_EQ(world.scripted.pathCalls, 1);
  EXPECT_EQ(world.playing(), "http://127.0.0.1:9/p20.mp4");
}

// The first case has no addresses and a null path answer, the second a null file-id answer, the
// third an empty playSet. An empty playSet counts as a failure just like null.
TEST(YQReaderClubVideo, ALookupThatGivesNothingSaysSoAndClosesThePlayer) {
  struct Case {
    json changes;
    json fileIdAnswer;
  };
  const std::vector<Case> cases = {
      {{{"is_mvs", "1"}, {"resource_path", "/v.mp4"}}, nullptr},
      {{{"is_mvs", "0"}, {"vid", "v-1"}}, nullptr},
      {{{"is_mvs", "0"}, {"vid", "v-1"}}, {{"playSet", json::array()}}},
  };
  for (const auto& c : cases) {
    VideoWorld world;
    world.scripted.fileIdAnswer = c.fileIdAnswer;
    world.openWith(c.changes);
    world.play();
    // Gives the closed player time to leave the window before the driver searches for one.
    world.driver.advance(1);
    EXPECT_EQ(world.messages(), std::vector<std::string>({"获取播放信息失败"})) << c.changes.dump();
    EXPECT_FALSE(world.screen->playerView());
    EXPECT_TRUE(world.screen->source().empty());
    EXPECT_FALSE(world.driver.findClass<LTIJKMediaPlayerView>());
  }
}

// Definitions 10 and 20 become 标清 and 高清, whether sent as number or as string; 0, 1 and 40 give no
// source. The list is ordered by definition and not by the answer, where 20 comes before 10, so
// d20 plays.
TEST(YQReaderClubVideo, TheVideoOnDemandAnswerGivesItsKnownDefinitions) {
  VideoWorld world;
  world.scripted.fileIdAnswer = {{"code", 0},
                                 {"playSet",
                                  {{{"definition", 0}, {"url", "http://127.0.0.1:9/d0.mp4"}},
                                   {{"definition", "1"}, {"url", "http://127.0.0.1:9/d1.mp4"}},
                                   {{"definition", 20}, {"url", "http://127.0.0.1:9/d20.mp4"}},
                                   {{"definition", "10"}, {"url", "http://127.0.0.1:9/d10.mp4"}},
                                   {{"definition", "40"}, {"url", "http://127.0.0.1:9/d40.mp4"}}}}};
  world.openWith({{"is_mvs", "0"}, {"vid", "v-1"}});
  world.play();
  EXPECT_EQ(world.scripted.lastFileId, "v-1");
  EXPECT_EQ(world.labels(), std::vector<std::string>({"标清", "高清"}));
  EXPECT_EQ(world.playing(), "http://127.0.0.1:9/d20.mp4");
}

// A blank or null vid starts no lookup. An answer without a playSet is not treated as a failure,
// in contrast to an empty playSet: no message appears and the player stays open with no address.
TEST(YQReaderClubVideo, NothingToPlayLeavesThePlayerOpen) {
  struct Case {
    json changes;
    json fileIdAnswer;
    int fileIdCalls;
  };
  const std::vector<Case> cases = {
      {{{"is_mvs", "0"}, {"vid", " "}}, nullptr, 0},
      {{{"is_mvs", "0"}, {"vid", nullptr}}, nullptr, 0},
      {{{"is_mvs", "0"}, {"vid", "v-1"}}, {{"code", "ok"}}, 1},
  };
  for (const auto& c : cases) {
    VideoWorld world;
    world.scripted.fileIdAnswer = c.fileIdAnswer;
    world.openWith(c.changes);
    world.play();
    EXPECT_EQ(world.scripted.fileIdCalls, c.fileIdCalls) << c.changes.dump();
    ASSERT_TRUE(world.screen->playerView());
    EXPECT_TRUE(world.screen->playerView()->window());
    EXPECT_FALSE(world.playing());
    EXPECT_TRUE(world.messages().empty());
  }
}

// Picks f30 out of f10, f20 and f30, the same choice as on WiFi.
TEST(YQReaderClubVideo, OnAMobileNetworkTheHighestSourcePlaysAllTheSame) {
  VideoWorld world(Status::ReachableViaWWAN);
  world.openWith(
      {{"is_mvs", "1"}, {"mvs_video_info", {{"video_play_url", playURLs({"f10", "f20", "f30"})}}}});
  world.play();
  EXPECT_EQ(world.playing(), "http://127.0.0.1:9/f30.mp4");
}

TEST(YQReaderClubVideo, ThePlayIconOfTheRowOpensThePlayerOverTheCover) {
  VideoWorld world;
  world.openWith({{"is_mvs", "1"}, {"mvs_video_info", {{"video_play_url", playURLs({"f10"})}}}});
  // The cast gives null when the row is of another kind, so the check below also proves the row
  // class.
  auto cell = std::dynamic_pointer_cast<YQReaderClubVideoCell>(world.cell(0));
  ASSERT_TRUE(cell);
  // Goes through the row's own tap handling, where play would call the screen directly.
  ASSERT_TRUE(world.driver.tap(cell->mediaTypeView()));
  world.settle();
  ASSERT_TRUE(world.screen->playerView());
  EXPECT_EQ(world.playing(), "http://127.0.0.1:9/f10.mp4");
}

TEST(YQReaderClubVideo, ALateLookupAnswerActsOnlyForTheRecordItWasAskedFor) {
  // Both lookups hold their answers until the test gives them.
  std::vector<YQContentVideoSources::FileIdDone> pending;
  // byPath stays unset: both posts have is_mvs "0" and a vid, which leads to the file-id lookup.
  YQContentVideoSources::Lookups held;
  held.byFileId = [&pending](const std::optional<std::string>&,
                             YQContentVideoSources::FileIdDone done) {
    pending.push_back(std::move(done));
  };
  const json fileIdAnswer = {
      {"code", 0}, {"playSet", {{{"definition", "10"}, {"url", "http://127.0.0.1:9/a10.mp4"}}}}};
  struct Case {
    std::string name;
    bool closeFirst;  // the first video is closed before the second one opens
  };
  for (const auto& c : std::vector<Case>{{"replaced", false}, {"closed", true}}) {
    SCOPED_TRACE(c.name);
    VideoWorld world;
    world.answerPage("0", feedPage({post(9, "2", "2002", {{"is_mvs", "0"}, {"vid", "v-9"}}),
                                    post(10, "2", "2002", {{"is_mvs", "0"}, {"vid", "v-10"}})},
                                   "-1"));
    world.screen = std::make_shared<YQReaderClubViewController>();
    world.screen->setLookups(held);
    world.nav->pushViewController(world.screen, false);
    world.settle();
    // Makes the indexes start afresh in each case: pending[0] belongs to post 9 and pending[1] to
    // post 10.
    pending.clear();
    world.screen->showVideoWithFrame({0, 0, 250, 140}, world.screen->contents().at(0));
    auto first = world.screen->playerView();
    if (c.closeFirst) {
      first->dismiss();
      world.driver.advance(1);
      ASSERT_FALSE(first->window());
      // Answers while no other video is open, so nothing but the closing can keep the player from
      // starting.
      pending[0](fileIdAnswer);
      world.settle();
      EXPECT_FALSE(first->url()) << "a closed player does not start";
    }
    world.screen->showVideoWithFrame({0, 0, 250, 140}, world.screen->contents().at(1));
    world.settle();
    auto second = world.screen->playerView();
    ASSERT_NE(first, second);
    // Shows that the second video asked for itself, and guards the indexes used below.
    ASSERT_EQ(pending.size(), 2u);

    // The same callback is called more than once in this test, to try a failure and a success for
    // post 9 without opening it again.
    pending[0](nullptr);  // the first record's lookup fails late
    world.settle();
    EXPECT_TRUE(world.messages().empty());
    EXPECT_EQ(world.screen->playerView(), second);
    EXPECT_TRUE(second->window()) << "the other record's video stays open";

    pending[0](fileIdAnswer);  // and a late answer for it does not play in the other player
    world.settle();
    EXPECT_FALSE(world.playing());
    EXPECT_EQ(world.screen->source().count("9"), 1u) << "kept for the record's next tap";
    EXPECT_EQ(world.screen->source().count("10"), 0u);

    pending[1](nullptr);  // the shown record's own failure closes its player
    world.settle();
    EXPECT_EQ(world.messages(), std::vector<std::string>({"获取播放信息失败"}));
    EXPECT_FALSE(world.screen->playerView());
    // The screen lets go of the player at once; the player itself needs this time to leave the
    // window.
    world.driver.advance(1);
    EXPECT_FALSE(second->window());
  }
}

}  // namespace
