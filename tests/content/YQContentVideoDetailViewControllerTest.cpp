/*
 * Runs the whole video detail screen against a fake service: its layout, comment mode, choosing a
 * video source and opening the player, keeping a video offline, the share sheet and the web body.
 * VideoWorld sets the global state the screen reads and queues the answers common to the tests; a
 * test adds the detail and the comments, and then opens the screen. Sources come from the record's
 * own addresses or from the scripted lookups, and once stored they serve both the player and
 * offline requests. The offline list and the network monitor are shared by the process, so
 * VideoWorld's destructor clears them.
 */
#include <gtest/gtest.h>

#include "../share/ShareTestWorld.h"
#include "content/JCInputToolbar.h"
#include "content/YQContentVideoDetailViewController.h"
#include "content/YQDetailContentCell.h"
#include "content/YQDetailHandlerCell.h"
#include "content/YQDetailLikesCountCell.h"
#include "content/YQDetailVideoContentView.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Config.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/services/RecordingStatisticsClient.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"
#include "player/LTIJKMediaPlayerView.h"
#include "player/YQTXYVideoPlayModel.h"
#include "service/YQAccessToken.h"
#include "service/YQRequest.h"
#include "share/YQShareContentView.h"
#include "store/YQOfflineManager.h"

namespace {
using nlohmann::json;
using platform::testing::FakeAnswer;
using platform::testing::ServiceAnswers;
using Screen = YQContentVideoDetailViewController;

// The 9 and 77 in these paths have to match the content_id and goods_id of videoContent(), and the
// id open() gives the screen.
const std::string kDetail = "/syw/v2/contents/9";
const std::string kVideoComments = "/syw/v2/contents/9/comments";
const std::string kArticles = "/syw/v2/goods/77/contents/recommended";

// A record that opens but has no video: it carries neither vid nor is_mvs, so a test adds the kind
// of source it needs. Its user_id is the one VideoWorld saves, which makes the signed-in user its
// author.
json videoContent() {
  return {{"content_id", "9"},
          {"content_type", "2"},
          {"title", "Bear video"},
          {"content", "About bears"},
          {"cover_middle", "http://127.0.0.1:9/cover.png"},
          {"goods_id", "77"},
          {"goods_name", "Bears"},
          {"user_id", "5"},
          {"share_url", "https://web.example/c?id=9"},
          {"summary", "A bear"},
          {"share_img", "https://img.example/s.png"},
          {"praise", 2},
          {"praise_status", 0},
          {"collection_status", "0"},
          {"is_open", "1"}};
}

json commentsPage(int count, const std::string& next) {
  // Starts as an array so that a count of 0 sends an empty list; a default json would go out as
  // null.
  json items = json::array();
  for (int i = 0; i < count; ++i) {
    items.push_back({{"comment_id", std::to_string(100 + i)},
                     {"content", "comment " + std::to_string(i)},
                     {"user_id", "3"},
                     {"user_name", "Amy"}});
  }
  return {{"items", items}, {"next", next}};
}

// Cloud-video lookups the test answers, counting the calls.
struct Lookups {
  int calls = 0;
  json fileIdAnswer;
  // Null until a test sets it, which the screen takes as a failed lookup.
  std::shared_ptr<YQTXYVideoPlayModel> pathAnswer;
  // The callbacks hold a pointer to this object, so it has to outlive every call to them. They
  // answer within the call and read the answer at that moment, so a test can change it between two
  // taps.
  YQContentVideoSources::Lookups make() {
    YQContentVideoSources::Lookups l;
    l.byPath = [this](const std::string&, YQContentVideoSources::PathDone done) {
      ++calls;
      done(pathAnswer);
    };
    l.byFileId = [this](const std::optional<std::string>&, YQContentVideoSources::FileIdDone done) {
      ++calls;
      done(fileIdAnswer);
    };
    return l;
  }
};

struct VideoWorld : sharetest::ShareWorld {
  std::shared_ptr<platform::RecordingStatisticsClient> statistics =
      std::make_shared<platform::RecordingStatisticsClient>();
  Lookups lookups;
  std::shared_ptr<Screen> screen;

  // The network status is reset, set and only then monitored, so that monitoring starts from
  // Wi-Fi. Production mode goes off and the service.test address points to the fake service, so
  // requests reach the queued answers.
  VideoWorld() {
    YQGlobalConfig::setProductionMode(false);
    platform::Config::shared().set("service.test", service.baseURL());
    platform::StatisticsClient::install(statistics);
    YQAccessToken::manager().save(std::string("token"));
    YQGlobalConfig::saveUserId(std::string("5"));
    // Offline downloads start without asking on Wi-Fi.
    platform::ReachabilityMonitor::shared().resetForTesting();
    platform::ReachabilityMonitor::shared().setSimulatedStatus(
        platform::ReachabilityMonitor::Status::ReachableViaWiFi);
    platform::ReachabilityMonitor::shared().startMonitoring();
    service.on("GET", kArticles, FakeAnswer::json({{"items", json::array()}, {"next", "-1"}}));
    service.on("GET", "/account/v1/signs/qcmvs",
               FakeAnswer::json({{"sign", "s"}, {"bucket", "b"}, {"appid", "1"}, {"ttl", 3600}}));
  }
  ~VideoWorld() {
    YQOfflineManager::manager().removeAllObjects();
    platform::ReachabilityMonitor::shared().resetForTesting();
  }
  void answerDetail(const json& content) { service.on("GET", kDetail, FakeAnswer::json(content)); }
  // Comment mode and the lookups are set before the push, because pushing makes the screen load.
  // The detail answer has to be queued by then.
  void open(bool commentMode = false) {
    screen = std::make_shared<Screen>("9");
    screen->setCommentMode(commentMode);
    screen->setLookups(lookups.make());
    shown.navigation()->pushViewController(screen, false);
    settle();
  }
  // Service answers have to arrive first, as they queue the work the driver then runs; layout
  // comes last so that frames and offsets match the new rows.
  void settle() {
    ServiceAnswers::wait();
    driver.settle();
    driver.layout();
  }
  // A failed ASSERT leaves only this helper, not the calling test, so a test checks the player
  // after the tap.
  void tapCover() {
    auto touch = driver.tap(screen->videoContentView()->mediaTypeView());
    ASSERT_TRUE(touch) << touch.reason;
    driver.settle();
  }
  std::optional<std::string> playing() const {
    return screen->playerView() ? screen->playerView()->url() : std::nullopt;
  }
};

TEST(YQContentVideoDetailViewController, CoverAboveATableOfSectionsWithThreeContentRows) {
  VideoWorld world;
  world.answerDetail(videoContent());
  world.service.on("GET", kVideoComments, FakeAnswer::json(commentsPage(2, "-1")));
  world.open();
  auto& screen = *world.screen;
  EXPECT_EQ(screen.title(), "详情");
  // The order gives the section numbers used below: 1 is the content and 3 the comments.
  EXPECT_EQ(screen.sections(),
            (std::vector<std::string>{"title", "content", "relatebook", "comment"}));
  auto table = screen.tableView();
  EXPECT_EQ(table->numberOfRowsInSection(1), 3);
  EXPECT_TRUE(std::dynamic_pointer_cast<YQDetailContentCell>(
      table->cellForRowAtIndexPath(platform::IndexPath::forRow(0, 1))));
  EXPECT_TRUE(std::dynamic_pointer_cast<YQDetailHandlerCell>(
      table->cellForRowAtIndexPath(platform::IndexPath::forRow(1, 1))));
  EXPECT_TRUE(std::dynamic_pointer_cast<YQDetailLikesCountCell>(
      table->cellForRowAtIndexPath(platform::IndexPath::forRow(2, 1))));
  EXPECT_EQ(table->numberOfRowsInSection(3), 3) << "the write row and two comments";
  // The cover is fixed at the top, 16:9, the table under it.
  auto cover = screen.videoContentView();
  EXPECT_DOUBLE_EQ(cover->frame().height(), 375.0 * 9 / 16);
  EXPECT_DOUBLE_EQ(cover->frame().width(), 375);
  EXPECT_DOUBLE_EQ(table->frame().origin.y, cover->frame().maxY());
  EXPECT_EQ(cover->coverUrl(), "http://127.0.0.1:9/cover.png");
  EXPECT_EQ(world.statistics->events().back(), "begin content.videoDetail");
  EXPECT_EQ(table->style(), platform::TableViewStyle::Plain);
}

TEST(YQContentVideoDetailViewController, CommentModeScrollsTheWriteRowToTheTopOnce) {
  VideoWorld world;
  world.answerDetail(videoContent());
  world.service.on("GET", kVideoComments, FakeAnswer::json(commentsPage(12, "-1")));
  world.open(true);
  // The mode is used up by opening: the flag is already off while the input bar is still closed,
  // which is what makes the scroll happen once.
  EXPECT_FALSE(world.screen->commentMode());
  auto bar = world.screen->inputBarView();
  EXPECT_FALSE(bar->isOpen());
  world.driver.advance(0.5);
  world.driver.advance(0.5);
  EXPECT_TRUE(bar->isOpen());
  EXPECT_EQ(bar->inputToolbar()->textView()->placeholder(), "我来评论...");
  auto table = world.screen->tableView();
  const int last = table->numberOfSections() - 1;
  EXPECT_DOUBLE_EQ(table->contentOffset().y,
                   table->rectForRowAtIndexPath(platform::IndexPath::forRow(0, last)).origin.y);
}

TEST(YQContentVideoDetailViewController, FileIdSourcesStartTheLastEntryThenTheHighest) {
  VideoWorld world;
  auto content = videoContent();
  content["vid"] = "file-9";
  world.answerDetail(content);
  world.service.on("GET", kVideoComments, FakeAnswer::json(commentsPage(0, "-1")));
  const auto item = [](const json& definition, const std::string& url) {
    return json{{"definition", definition}, {"url", url}};
  };
  // Definitions 10 and 30 become 标清 and 超清, whether sent as number or text; 0 and 1 are dropped.
  // The usable items arrive as 30 then 10, so the last one, 10, plays first, while the stored list
  // runs from low to high.
  world.lookups.fileIdAnswer = {
      {"code", 0},
      {"playSet",
       {item(0, "http://127.0.0.1:9/0.mp4"), item("30", "http://127.0.0.1:9/30.mp4"),
        item(1, "http://127.0.0.1:9/1.mp4"), item(10, "http://127.0.0.1:9/10.mp4")}}};
  world.open();
  world.tapCover();
  ASSERT_TRUE(world.screen->playerView());
  EXPECT_EQ(world.playing(), "http://127.0.0.1:9/10.mp4") << "the last usable item";
  ASSERT_TRUE(world.screen->source());
  ASSERT_EQ(world.screen->source()->size(), 2u);
  EXPECT_EQ((*world.screen->source())[0].type, "标清");
  EXPECT_EQ((*world.screen->source())[1].type, "超清");
  // The player lies over the cover, in the window.
  const auto& cover = world.screen->videoContentView();
  // A null target converts to window coordinates, because the player is placed in the window and
  // not in the screen's view.
  EXPECT_EQ(world.screen->playerView()->frame(), cover->convertRectTo(cover->bounds(), nullptr));
  EXPECT_DOUBLE_EQ(world.screen->playerView()->frame().origin.y, 64) << "under the bars";
  EXPECT_TRUE(world.screen->playerView()->superview());

  // Closed with its own control, the player leaves the cover to tap again.
  auto first = world.screen->playerView();
  first->dismiss();
  // The unreachable address's error message goes too.
  world.driver.advance(2);
  EXPECT_FALSE(first->superview());
  world.tapCover();
  EXPECT_NE(world.screen->playerView(), first) << "every opening makes a new player view";
  // This time the sources are already stored, so the opening takes the highest on Wi-Fi, 30,
  // rather than the last item. The lookup count below stays 1 for the same reason.
  EXPECT_EQ(world.playing(), "http://127.0.0.1:9/30.mp4");
  EXPECT_EQ(world.lookups.calls, 1);

  // Leaving closes the player.
  auto player = world.screen->playerView();
  world.shown.navigation()->pushViewController(std::make_shared<platform::ViewController>(), false);
  world.driver.advance(0.5);
  EXPECT_FALSE(player->superview());
}

TEST(YQContentVideoDetailViewController, OwnAddressesPlayAtOnceAndOfflineTakesTheLowest) {
  VideoWorld world;
  // Only the lowest quality is served as a file, since it is the one the offline download fetches.
  world.service.serveFile("/v10.mp4", std::string(2048, 'v'));
  auto content = videoContent();
  content["is_mvs"] = "1";
  content["mvs_video_info"] = {{"video_play_url",
                                {{"f10", world.service.url("/v10.mp4")},
                                 {"f20", world.service.url("/v20.mp4")},
                                 {"f30", world.service.url("/v30.mp4")}}}};
  world.answerDetail(content);
  world.service.on("GET", kVideoComments, FakeAnswer::json(commentsPage(0, "-1")));
  world.open();
  // An offline request before any lookup: the list is stored during the request.
  world.screen->canAddOffline();
  world.driver.settle();
  EXPECT_EQ(world.driver.messages().texts(), std::vector<std::string>{"已加入离线列表"});
  auto stored = YQOfflineManager::manager().allObjects();
  ASSERT_EQ(stored.size(), 1u);
  ASSERT_TRUE(stored[0]->attach);
  EXPECT_EQ(stored[0]->attach->remoteURL, world.service.url("/v10.mp4")) << "the lowest, 标清";
  EXPECT_TRUE(world.screen->isContentOfflined());
  world.driver.advance(2);
  world.tapCover();
  // The same list serves both: offline takes its lowest entry, f10, and the player on Wi-Fi its
  // highest, f30. No lookup is made because the record brings its own addresses.
  EXPECT_EQ(world.playing(), world.service.url("/v30.mp4"));
  EXPECT_EQ(world.lookups.calls, 0);
}

TEST(YQContentVideoDetailViewController, AFailedLookupClosesThePlayerAndKeepsTheOfflineRequest) {
  VideoWorld world;
  auto content = videoContent();
  content["is_mvs"] = "1";
  // With is_mvs set and no addresses of its own, the record is looked up by this path, and
  // pathAnswer is still null, so the lookup fails.
  content["resource_path"] = "/videos/9.mp4";
  world.answerDetail(content);
  world.service.on("GET", kVideoComments, FakeAnswer::json(commentsPage(0, "-1")));
  world.open();
  // The failure does not drop this request: it goes on waiting for a later lookup to store
  // sources.
  world.screen->canAddOffline();
  world.driver.settle();
  EXPECT_EQ(world.driver.messages().texts(), std::vector<std::string>{"获取播放信息失败"});
  world.driver.advance(2);
  world.tapCover();
  EXPECT_FALSE(world.screen->playerView()) << "closed and forgotten";
  world.driver.advance(2);
  // Cleared so that the first text found below belongs to the second lookup.
  world.driver.messages().clear();

  // The next lookup that stores sources serves the waiting offline request.
  world.service.serveFile("/p10.mp4", std::string(2048, 'p'));
  world.lookups.pathAnswer = std::make_shared<YQTXYVideoPlayModel>();
  world.lookups.pathAnswer->play_url_f10 = world.service.url("/p10.mp4");
  world.lookups.pathAnswer->play_url_f20 = world.service.url("/p20.mp4");
  world.tapCover();
  EXPECT_EQ(world.playing(), world.service.url("/p20.mp4"));
  ASSERT_FALSE(world.driver.messages().texts().empty());
  EXPECT_EQ(world.driver.messages().texts().front(), "已加入离线列表");
  ASSERT_EQ(YQOfflineManager::manager().allObjects().size(), 1u);
}

TEST(YQContentVideoDetailViewController, AnEmptyListLeavesNothingToKeepOffline) {
  VideoWorld world;
  auto content = videoContent();
  content["vid"] = "file-9";
  world.answerDetail(content);
  world.service.on("GET", kVideoComments, FakeAnswer::json(commentsPage(0, "-1")));
  // The lookup itself succeeds, but definition 0 is not usable, so the stored list is empty. That
  // gives the message for no offline resource, not the one for a failed lookup.
  world.lookups.fileIdAnswer = {
      {"code", 0}, {"playSet", {{{"definition", 0}, {"url", "http://127.0.0.1:9/0.mp4"}}}}};
  world.open();
  world.screen->canAddOffline();
  world.driver.settle();
  EXPECT_EQ(world.driver.messages().texts(), std::vector<std::string>{"暂无离线资源，请稍候再试"});
  EXPECT_TRUE(YQOfflineManager::manager().allObjects().empty());
}

TEST(YQContentVideoDetailViewController, MoreSheetCarriesTheLinkAndTheActionsState) {
  VideoWorld world;
  world.answerDetail(videoContent());
  world.service.on("GET", kVideoComments, FakeAnswer::json(commentsPage(0, "-1")));
  world.service.on("PUT", kDetail, FakeAnswer::json(json::object()));
  world.open();
  auto touch = world.driver.tapName("navigation-bar-more");
  if (!touch) world.screen->moreAction();
  world.driver.advance(0.3);
  auto sheet = world.screen->shareContentView();
  ASSERT_TRUE(sheet->window());
  // The app's own link is encoded and added as appurl, joined by & because share_url already has a
  // query.
  const std::string app = "syw://yw/content/detail?id=9&type=2";
  EXPECT_EQ(sheet->shareUrl,
            "https://web.example/c?id=9&appurl=" + *YQRequest::encodeUrlString(app));
  EXPECT_EQ(sheet->shareImageUrl, "https://img.example/s.png");
  // The third caption states the current visibility and changes with is_open: 阅读圈可见 for 1, 仅自己可见
  // for 0.
  EXPECT_EQ(sharetest::captions(sheet->bottomIconViews()),
            (std::vector<std::string>{"离线", "收藏", "阅读圈可见", "删除"}));
  // Visibility flips without a reload; the sheet shows it the next time.
  touch =
      world.driver.tap(sharetest::iconNamed(sheet->bottomIconViews(), "阅读圈可见")->iconButton());
  ASSERT_TRUE(touch) << touch.reason;
  world.settle();
  world.driver.advance(2);
  // The queued detail still says 1, so a 0 here can only come from the screen updating its model
  // after the PUT.
  EXPECT_EQ(world.screen->detailModel()->is_open, "0");
  world.screen->moreAction();
  world.driver.advance(0.3);
  EXPECT_EQ(sharetest::captions(sheet->bottomIconViews()),
            (std::vector<std::string>{"离线", "收藏", "仅自己可见", "删除"}));
  sheet->dismiss();
  world.driver.advance(0.3);
}

TEST(YQContentVideoDetailViewController, WebBodyRowIsAlways32TallerThanThePage) {
  VideoWorld world;
  auto content = videoContent();
  content["is_html"] = "1";
  // Not an address, so no page loads and the height stays at nothing: 0 + 32 = 32. The article
  // screen adds 29 for the same body unless there is an audio player above it.
  content["content"] = "not an address";
  world.answerDetail(content);
  world.service.on("GET", kVideoComments, FakeAnswer::json(commentsPage(0, "-1")));
  world.open();
  auto table = world.screen->tableView();
  EXPECT_LT(world.screen->contentWebViewHeight(), 1e-9);
  EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(platform::IndexPath::forRow(0, 1)).height(), 32);
  EXPECT_TRUE(world.screen->wkWebView()->loadedRequests().empty()) << "only web addresses load";
}

TEST(YQContentVideoDetailViewController, AReloadKeepsTheWebBodysHeight) {
  VideoWorld world;
  auto content = videoContent();
  content["is_html"] = "1";
  content["content"] = "https://pages.example/videos/9";
  world.answerDetail(content);
  world.service.on("GET", kVideoComments, FakeAnswer::json(commentsPage(0, "-1")));
  world.open();
  auto web = world.screen->wkWebView();
  web->pagePostsMessage("documentSizeNotification", json{{"width", 375}, {"height", 420}},
                        "https://pages.example");
  world.settle();
  EXPECT_DOUBLE_EQ(world.screen->contentWebViewHeight(), 420);
  // A pull-to-refresh loads the page again: the row stays as tall as the page was.
  world.screen->loadContents();
  world.settle();
  // The second request proves that the reload took place; without it, an unchanged height would
  // prove nothing. The row stays 420 + 32 = 452, where the article screen would fall back to 29.
  EXPECT_EQ(web->loadedRequests().size(), 2u);
  EXPECT_DOUBLE_EQ(world.screen->contentWebViewHeight(), 420);
  EXPECT_DOUBLE_EQ(
      world.screen->tableView()->rectForRowAtIndexPath(platform::IndexPath::forRow(0, 1)).height(),
      452);
}

}  // namespace
