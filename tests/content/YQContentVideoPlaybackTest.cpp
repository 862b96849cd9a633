/*
 * Tests the playback class on its own, without a detail screen: where sources come from, which one
 * starts for the network at hand, who is told when a list is stored, and how the player's view
 * moves with the table. PlaybackWorld hands it a record through a function, along with scripted
 * lookups, so a test fills in the record after construction and then taps. Own addresses are
 * stored within the call; an answer given on another thread is stored on the main queue, so the
 * driver has to settle before source() shows it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "../share/ShareTestWorld.h"
#include "content/YQContentVideoPlayback.h"
#include "platform/net/ReachabilityMonitor.h"
#include "player/DUDurodiVideoPlayer.h"
#include "player/YQTXYVideoPlayModel.h"
#include "records/YQContentDetailModel.h"

namespace {
using Status = platform::ReachabilityMonitor::Status;
using List = YQContentVideoSources::List;

// An entry without a type shows as ?, so the result keeps the list's length.
std::vector<std::string> labels(const List& list) {
  std::vector<std::string> out;
  for (const auto& s : list) out.push_back(s.type.value_or("?"));
  return out;
}

// Lookups that count their calls and answer as the test says: the file-path one from a thread
// of its own, as the cloud-video client may.
struct ScriptedLookups {
  int pathCalls = 0;
  int fileIdCalls = 0;
  std::string lastPath;
  std::shared_ptr<YQTXYVideoPlayModel> pathAnswer;
  nlohmann::json fileIdAnswer;
  std::thread::id answeredOn;

  YQContentVideoSources::Lookups lookups() {
    YQContentVideoSources::Lookups l;
    l.byPath = [this](const std::string& path, YQContentVideoSources::PathDone done) {
      ++pathCalls;
      lastPath = path;
      std::thread worker([this, done] {
        answeredOn = std::this_thread::get_id();
        done(pathAnswer);
      });
      // Joining before returning means the callback has run by the time the call ends, so the test
      // reads the fields without a race. The main thread is blocked meanwhile, so whatever was
      // queued for it waits until the driver settles.
      worker.join();
    };
    l.byFileId = [this](const std::optional<std::string>&, YQContentVideoSources::FileIdDone done) {
      ++fileIdCalls;
      done(fileIdAnswer);
    };
    return l;
  }
};

struct PlaybackWorld : sharetest::ShareWorld {
  std::shared_ptr<YQContentDetailModel> content = std::make_shared<YQContentDetailModel>();
  ScriptedLookups scripted;
  std::unique_ptr<YQContentVideoPlayback> playback;

  explicit PlaybackWorld(Status network = Status::ReachableViaWiFi, bool withLookups = true) {
    platform::ReachabilityMonitor::shared().resetForTesting();
    platform::ReachabilityMonitor::shared().setSimulatedStatus(network);
    platform::ReachabilityMonitor::shared().startMonitoring();
    content->content_id = "9";
    content->title = "Video";
    // The record is read through the function, so changes a test makes to content later are seen.
    playback = std::make_unique<YQContentVideoPlayback>(
        [this] { return content; },
        withLookups ? scripted.lookups() : YQContentVideoSources::Lookups{});
  }
  ~PlaybackWorld() {
    // Playing is stopped before the playback object goes, while the window and the driver of the
    // base class still exist.
    if (playback->videoPlayer()) playback->videoPlayer()->cancelPlay();
    playback.reset();
    platform::ReachabilityMonitor::shared().resetForTesting();
  }
  void tap() {
    playback->showVideoWithFrame({0, 100, 375, 211});
    driver.settle();
  }
  std::optional<std::string> playing() const {
    const auto& player = playback->videoPlayer();
    if (!player || !player->currentVideo()) return std::nullopt;
    return player->currentVideo()->type;
  }
};

// f10, f20 and f30 become 标清, 高清 and 超清. A json object of this kind sorts its keys, so writing f30
// first has no effect on what the code sees.
const nlohmann::json kAllDefinitions = {{"f30", "http://127.0.0.1:9/v30.mp4"},
                                        {"f10", "http://127.0.0.1:9/v10.mp4"},
                                        {"f20", "http://127.0.0.1:9/v20.mp4"}};

TEST(YQContentVideoPlayback, OwnAddressesPlayAtOnceHighestOnWifiLowestOnCellular) {
  for (const auto& [network, expected] : std::vector<std::pair<Status, std::string>>{
           {Status::ReachableViaWiFi, "超清"}, {Status::ReachableViaWWAN, "标清"}}) {
    PlaybackWorld world(network);
    world.content->is_mvs = "1";
    world.content->video_play_url = kAllDefinitions;
    world.tap();
    EXPECT_EQ(world.playing(), expected);
    // The network changes only which entry starts; the stored list runs from low to high in both
    // cases.
    EXPECT_EQ(labels(world.playback->source()), (std::vector<std::string>{"标清", "高清", "超清"}));
    EXPECT_EQ(world.playback->source()[0].sourceURL, "http://127.0.0.1:9/v10.mp4");
    EXPECT_TRUE(world.playback->videoPlayer()->isShowInWindowMode());
    EXPECT_EQ(world.scripted.pathCalls + world.scripted.fileIdCalls, 0) << "no lookup";
  }
}

TEST(YQContentVideoPlayback, FilePathAnswerFromAnotherThreadIsStoredOnTheMainQueue) {
  {
    PlaybackWorld world;
    world.content->is_mvs = "1";
    // Its own "f20" and "f30" are not used without an "f10".
    world.content->video_play_url = {{"f20", "http://127.0.0.1:9/own20.mp4"},
                                     {"f30", "http://127.0.0.1:9/own30.mp4"}};
    world.content->resource_path = "/videos/a.mp4";
    world.scripted.pathAnswer = std::make_shared<YQTXYVideoPlayModel>();
    world.scripted.pathAnswer->play_url_f20 = "http://127.0.0.1:9/p20.mp4";
    world.scripted.pathAnswer->play_url_f10 = "http://127.0.0.1:9/p10.mp4";
    // Called directly and not through tap(), which would settle and so run the main queue before
    // the checks below.
    world.playback->showVideoWithFrame({0, 100, 375, 211});
    EXPECT_EQ(world.scripted.pathCalls, 1);
    EXPECT_EQ(world.scripted.lastPath, "/videos/a.mp4");
    EXPECT_NE(world.scripted.answeredOn, std::this_thread::get_id());
    EXPECT_TRUE(world.playback->source().empty()) << "not stored on the answering thread";
    world.driver.settle();
    EXPECT_EQ(labels(world.playback->source()), (std::vector<std::string>{"标清", "高清"}));
    EXPECT_EQ(world.playing(), "高清");
    EXPECT_EQ(world.playback->videoPlayer()->currentVideo()->sourceURL,
              "http://127.0.0.1:9/p20.mp4");

    // Known sources: a second tap plays at once, without a new lookup.
    world.tap();
    EXPECT_EQ(world.scripted.pathCalls, 1);
  }

  // Gone, the first world's player says nothing more (its address refuses it) while the next
  // is shown.
  PlaybackWorld failing;
  // The record has neither addresses nor a path, and pathAnswer is null, so no source can be found
  // and the user is told.
  failing.content->is_mvs = "1";
  failing.tap();
  EXPECT_EQ(failing.driver.messages().texts(), std::vector<std::string>{"获取播放信息失败"});
  EXPECT_FALSE(failing.playing());
}

TEST(YQContentVideoPlayback, FileIdDefinitionsPickTheirLabels) {
  struct Case {
    nlohmann::json answer;
    std::vector<std::string> sources;
    std::optional<std::string> plays;
    std::vector<std::string> messages;
  };
  const auto item = [](const nlohmann::json& definition, const std::string& url) {
    return nlohmann::json{{"definition", definition}, {"url", url}};
  };
  // A code that is present is enough: "anything" is not a failure, though the answer without a
  // code is, even with a usable item. Definitions 0 and 1 are dropped, and 30 and 10 are sorted
  // into 标清 and 超清. The highest starts here, where the full screen starts the last usable item.
  const std::vector<Case> cases = {
      {{{"code", 0},
        {"playSet",
         {item(0, "http://127.0.0.1:9/0.mp4"), item("30", "http://127.0.0.1:9/30.mp4"),
          item(1, "http://127.0.0.1:9/1.mp4"), item(10, "http://127.0.0.1:9/10.mp4")}}},
       {"标清", "超清"},
       "超清",
       {}},
      // Only other definitions: nothing plays and nothing is said.
      {{{"code", "anything"}, {"playSet", {item(0, "http://127.0.0.1:9/0.mp4")}}}, {}, {}, {}},
      {{{"playSet", {item(10, "http://127.0.0.1:9/10.mp4")}}}, {}, {}, {"获取播放信息失败"}},
      {nullptr, {}, {}, {"获取播放信息失败"}},
  };
  for (const auto& c : cases) {
    PlaybackWorld world;
    world.content->vid = "file-1";
    world.scripted.fileIdAnswer = c.answer;
    world.tap();
    EXPECT_EQ(world.scripted.fileIdCalls, 1);
    EXPECT_EQ(labels(world.playback->source()), c.sources) << c.answer.dump();
    EXPECT_EQ(world.playing(), c.plays) << c.answer.dump();
    // The addresses lead nowhere: a played one may also say that it cannot play, whenever the
    // connection fails; only the lookup's own messages are compared.
    auto said = world.driver.messages().texts();
    std::erase(said, std::string("当前视频资源不可播放"));
    EXPECT_EQ(said, c.messages) << c.answer.dump();
  }
  // Without a file id nothing is asked.
  PlaybackWorld world;
  world.tap();
  EXPECT_EQ(world.scripted.fileIdCalls, 0);
}

TEST(YQContentVideoPlayback, WithoutLookupsNothingPlaysAndNothingIsSaid) {
  PlaybackWorld world(Status::ReachableViaWiFi, false);
  // A vid would otherwise lead to a file-id lookup; with an empty function in its place, the tap
  // has to end quietly, without a call or a message.
  world.content->vid = "file-1";
  world.content->is_mvs = "0";
  world.tap();
  EXPECT_FALSE(world.playing());
  EXPECT_TRUE(world.driver.messages().texts().empty());
  EXPECT_FALSE(world.playback->videoPlayer()->isShowInWindowMode());
}

TEST(YQContentVideoPlayback, TheLatestWaitIsServedOnceAndTheFirstSettingEndsIt) {
  PlaybackWorld world;
  world.content->vid = "file-1";
  world.scripted.fileIdAnswer = {{"code", 0}, {"playSet", nlohmann::json::array()}};
  std::vector<std::string> served;
  // The two waits share one place: the second replaces the first before a list is stored, so
  // "first" is never served. Serving a wait also removes it, which leaves a single "second:0" for
  // the empty playSet.
  world.playback->lookUpSources([&](const List&) { served.push_back("first"); });
  world.playback->lookUpSources(
      [&](const List& list) { served.push_back("second:" + std::to_string(list.size())); });
  world.driver.settle();
  EXPECT_EQ(served, std::vector<std::string>{"second:0"});
  // A list stored at once (own addresses) is seen by the wait set before it.
  world.content->is_mvs = "1";
  world.content->video_play_url = kAllDefinitions;
  world.playback->lookUpSources(
      [&](const List& list) { served.push_back("at once:" + std::to_string(list.size())); });
  // Checked without settling, because own addresses are stored during the call.
  EXPECT_EQ(served.back(), "at once:3");
}

TEST(YQContentVideoPlayback, DocksUnderTheBarsOnceAndStaysThere) {
  PlaybackWorld world;
  world.content->is_mvs = "1";
  world.content->video_play_url = kAllDefinitions;
  world.tap();
  // Held here so that the view can still be checked after dismiss().
  auto view = world.playback->videoPlayer()->view();
  world.playback->tableDidScroll(50, 64);
  world.driver.advance(0.3);
  EXPECT_DOUBLE_EQ(view->frame().origin.y, 100) << "not passed yet";
  // An offset of 150 moves the player from 100 to 64, the lower edge of the bars, where 50 did
  // not; only its position changes and its height stays 211.
  world.playback->tableDidScroll(150, 64);
  world.driver.advance(0.3);
  EXPECT_DOUBLE_EQ(view->frame().origin.y, 64);
  EXPECT_DOUBLE_EQ(view->frame().height(), 211);
  world.playback->tableDidScroll(0, 64);
  world.driver.advance(0.3);
  EXPECT_DOUBLE_EQ(view->frame().origin.y, 64) << "never back down";

  world.playback->dismiss();
  world.driver.advance(0.5);
  EXPECT_FALSE(view->superview());
}

}  // namespace
