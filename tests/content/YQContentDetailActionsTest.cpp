/*
 * Runs the content actions through the real detail screen, from a tap on a row or sheet entry to
 * the request, the redrawn row, the message and the offline store. A test sets the service's
 * answers first, because open() and openWithLookups() load the record as they push the screen.
 * Rows are fetched again with row() after an action, since the content section may have been
 * reloaded with other cells. The network status and the offline store are shared by the process,
 * so the fixture resets both when it ends.
 */
#include <gtest/gtest.h>

#include "../share/ShareTestWorld.h"
#include "DetailFixture.h"
#include "content/YQContentActions.h"
#include "content/YQContentShareSetup.h"
#include "content/YQDetailHandlerCell.h"
#include "content/YQDetailLikesCountCell.h"
#include "content/YQDetailVideoContentCell.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/NotificationCenter.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/services/RecordingSocialShareClient.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "player/DUDurodiVideoPlayer.h"
#include "records/YQUserModel.h"
#include "service/YQRequest.h"
#include "share/YQShareAppView.h"
#include "share/YQShareContentView.h"
#include "store/YQAttachmentModel.h"
#include "store/YQOfflineManager.h"

namespace {
using nlohmann::json;
using platform::testing::FakeAnswer;

const std::string kPraisesPath = "/syw/v2/contents/7/praises";
const std::string kContentPath = "/syw/v2/contents/7";
const std::string kCollectionsPath = "/syw/v2/user/collections";

// The content detail screen with a share client, on Wi-Fi (offline copies start at once), and
// cloud-video lookups the test answers.
struct ActionsFixture : DetailFixture {
  std::shared_ptr<platform::RecordingSocialShareClient> social =
      std::make_shared<platform::RecordingSocialShareClient>();
  // Raised by both kinds of lookup, so a count of 1 also rules out a second lookup by the other
  // route.
  int lookups = 0;
  // Read when a lookup runs, not when the screen is made, so a test can replace it or its play set
  // up to the tap.
  json fileIdAnswer;

  ActionsFixture() {
    platform::SocialShareClient::install(social);
    // Clears any status left by an earlier test before Wi-Fi is simulated.
    platform::ReachabilityMonitor::shared().resetForTesting();
    platform::ReachabilityMonitor::shared().setSimulatedStatus(
        platform::ReachabilityMonitor::Status::ReachableViaWiFi);
    platform::ReachabilityMonitor::shared().startMonitoring();
    // Real videos: a definition that cannot play would say so over the screen.
    platform::testing::MediaFixtures::writeMp4(home.path() / "v.mp4", 30, 64, 48);
    // One clip is served under all three addresses, so tests tell the definitions apart by address
    // or label, never by the bytes.
    const auto video = platform::testing::MediaFixtures::read(home.path() / "v.mp4");
    for (const char* path : {"/v10.mp4", "/v20.mp4", "/v30.mp4"}) service.serveFile(path, video);
    service.serveFile("/a.mp3", std::string(1024, 'd'));
    // The definitions come out of order (10, 30, 20) and one of them is a string. A choice by list
    // position, or a reader that takes numbers alone, would fail the tests that expect "超清" or
    // "高清".
    fileIdAnswer = {{"code", 0},
                    {"playSet",
                     {{{"definition", 10}, {"url", service.url("/v10.mp4")}},
                      {{"definition", "30"}, {"url", service.url("/v30.mp4")}},
                      {{"definition", 20}, {"url", service.url("/v20.mp4")}}}}};
  }
  // This body runs before the base fixture is taken down, so playback stops while the window and
  // the service still exist. Screen and player are both checked, as a test may end without either.
  ~ActionsFixture() {
    if (screen && screen->videoPlayer()) screen->videoPlayer()->cancelPlay();
    YQOfflineManager::manager().removeAllObjects();
    platform::ReachabilityMonitor::shared().resetForTesting();
  }
  // Like `open`, with lookups that count their calls.
  std::shared_ptr<YQContentDetailViewController> openWithLookups(int type) {
    // Builds the screen itself instead of calling open(), because the lookups have to be in place
    // before the push loads the screen.
    screen = std::make_shared<YQContentDetailViewController>(type, "7");
    YQContentVideoSources::Lookups l;
    l.byFileId = [this](const std::optional<std::string>&, YQContentVideoSources::FileIdDone done) {
      ++lookups;
      // Answers inside the call, so the sources are there by the time the tap has settled.
      done(fileIdAnswer);
    };
    l.byPath = [this](const std::string&, YQContentVideoSources::PathDone done) {
      ++lookups;
      // A lookup by path finds nothing. A test that gets sources therefore shows that the screen
      // went by file id.
      done(nullptr);
    };
    screen->setLookups(l);
    nav->pushViewController(screen, false);
    settle();
    return screen;
  }
  // The first row of the content section that is a `Cell`.
  template <class Cell>
  std::shared_ptr<Cell> row() {
    // Section 1 is the content section. The result is null when no row has the wanted type, so
    // callers assert on it before use.
    for (int i = 0; i < screen->tableView()->numberOfRowsInSection(1); ++i) {
      if (auto found = std::dynamic_pointer_cast<Cell>(cell(1, i))) return found;
    }
    return nullptr;
  }
  void tap(const platform::ViewPtr& view) {
    auto touch = driver.tap(view);
    // A failed ASSERT leaves this helper but not the test that called it; the test goes on to its
    // next line. The same holds for tapMoreEntry.
    ASSERT_TRUE(touch) << touch.reason;
    settle();
  }
  // Opens the "more" sheet and taps the entry with `caption`.
  void tapMoreEntry(const std::string& caption) {
    screen->moreAction();
    // Gives the sheet time to come up before its entry is looked for; the same wait after the tap
    // gives it time to go, so that it does not cover the rows for the next tap.
    driver.advance(0.3);
    auto entry = sharetest::iconNamed(screen->shareContentView()->bottomIconViews(), caption);
    ASSERT_TRUE(entry) << caption;
    tap(entry->iconButton());
    driver.advance(0.3);
  }
  // Opens the sheet just to read it, then dismisses it again, so a test can go on tapping. The
  // captions follow the order on the sheet and show the state at the time of opening.
  std::vector<std::string> moreCaptions() {
    screen->moreAction();
    driver.advance(0.3);
    auto captions = sharetest::captions(screen->shareContentView()->bottomIconViews());
    screen->shareContentView()->dismiss();
    driver.advance(0.3);
    return captions;
  }
  // The label of the current video, such as "超清". Empty both when there is no player and when the
  // player holds no video.
  std::optional<std::string> playing() const {
    auto player = screen->videoPlayer();
    if (!player || !player->currentVideo()) return std::nullopt;
    return player->currentVideo()->type;
  }
  std::optional<std::string> storedAddress() const {
    const auto stored = YQOfflineManager::manager().allObjects();
    // Empty for no copy and also for two or more, so a duplicate fails the comparison with an
    // address. To prove that nothing was stored, a test has to look at the store itself.
    if (stored.size() != 1) return std::nullopt;
    return stored[0]->attach ? stored[0]->attach->remoteURL : std::nullopt;
  }
};

// A video record with a file id; with these values the screen finds its sources through the
// byFileId lookup.
json videoDetail() {
  return detailJson({{"content_type", "2"}, {"is_mvs", "0"}, {"vid", "file-1"}});
}

TEST(ContentDetailActions, LikesRowLikesThenUnlikesWithTheCount) {
  ActionsFixture f;
  f.service.on("PUT", kPraisesPath, FakeAnswer::json(json::object()));
  f.service.on("DELETE", kPraisesPath, FakeAnswer::json(json::object()));
  f.open();
  auto likes = f.row<YQDetailLikesCountCell>();
  ASSERT_TRUE(likes);
  EXPECT_EQ(likes->praiseLabel()->text(), "已有12人点赞");
  f.tap(likes->praiseButton());
  EXPECT_EQ(f.service.requests("PUT", kPraisesPath).size(), 1u);
  EXPECT_EQ(f.screen->detailModel()->praise_status, 1);
  // Fetched anew, because the old cell may no longer be the one on screen after the reload.
  likes = f.row<YQDetailLikesCountCell>();
  EXPECT_EQ(likes->praiseLabel()->text(), "已有13人点赞") << "the row shows the new count";
  EXPECT_EQ(likes->praiseButton()->image()->name(), "detail-praised");

  f.driver.advance(2);  // the button rests after a tap
  f.tap(likes->praiseButton());
  EXPECT_EQ(f.service.requests("DELETE", kPraisesPath).size(), 1u);
  likes = f.row<YQDetailLikesCountCell>();
  EXPECT_EQ(likes->praiseLabel()->text(), "已有12人点赞");

  // Refused: the busy message, and the row keeps its count.
  f.service.on("PUT", kPraisesPath, FakeAnswer::empty(500));
  f.driver.advance(2);
  f.tap(likes->praiseButton());
  // The messages were never cleared in this test, so a single entry also shows that the like and
  // the unlike before it said nothing.
  EXPECT_EQ(f.messages(), std::vector<std::string>{"额，服务器在忙~~"});
  EXPECT_EQ(f.row<YQDetailLikesCountCell>()->praiseLabel()->text(), "已有12人点赞");
}

TEST(ContentDetailActions, HandlerRowFavouritesAndUnfavouritesWithTheirMessages) {
  ActionsFixture f;
  f.service.on("PUT", kCollectionsPath, FakeAnswer::json({{"collection_id", "3"}}));
  f.service.on("DELETE", kCollectionsPath, FakeAnswer::empty(200));
  f.open();
  auto handler = f.row<YQDetailHandlerCell>();
  ASSERT_TRUE(handler);
  EXPECT_FALSE(handler->isFavorited());
  f.tap(handler->favoriteButton());
  EXPECT_EQ(f.messages(), std::vector<std::string>{"已成功收藏"});
  EXPECT_TRUE(f.row<YQDetailHandlerCell>()->isFavorited());
  ASSERT_EQ(f.service.requests("PUT", kCollectionsPath).size(), 1u);
  EXPECT_EQ(f.service.requests("PUT", kCollectionsPath)[0].json()["content_id"], "7");
  f.driver.advance(2);
  // Empties the list so that the removal's message can be checked by itself.
  f.driver.messages().clear();

  // The "more" sheet's entry reads the new state and removes it.
  EXPECT_EQ(f.moreCaptions(), std::vector<std::string>{"已收藏"});
  // The caption names the present state and not what the tap does: "已收藏" is the entry that removes
  // the favourite.
  f.tapMoreEntry("已收藏");
  EXPECT_EQ(f.service.requests("DELETE", kCollectionsPath).size(), 1u);
  EXPECT_EQ(f.messages(), std::vector<std::string>{"已取消收藏"});
  // The removal came from the sheet, yet the row follows, since both read the same record.
  EXPECT_FALSE(f.row<YQDetailHandlerCell>()->isFavorited());
  f.driver.advance(2);
}

TEST(ContentDetailActions, HandlerRowShareSheetCarriesTheLinkAndTheImageRule) {
  struct Case {
    std::string contentType;
    json shareImage;
    std::optional<std::string> expected;
  };
  // The two addresses differ so that the fallback can be seen to take the thumbnail and not the
  // full picture.
  const json images = json::array({{{"image_url", "http://127.0.0.1:1/big.png"},
                                    {"thumb_image", "http://127.0.0.1:1/thumb.png"}}});
  // The last case has pictures as well, but its type "5" is neither picture nor article, so an
  // unusable share image leaves the sheet with none.
  const std::vector<Case> cases = {
      {"1", "https://img.example/s.png", "https://img.example/s.png"},
      // No address of its own: the first picture of a picture or article record.
      {"1", "", "http://127.0.0.1:1/thumb.png"},
      {"4", nullptr, "http://127.0.0.1:1/thumb.png"},
      {"5", "not an address", std::nullopt},
  };
  for (const auto& c : cases) {
    ActionsFixture f;
    f.answerDetail(detailJson({{"content_type", c.contentType},
                               {"share_url", "https://web.example/c?id=7"},
                               {"summary", "Bedtime"},
                               {"share_img", c.shareImage},
                               {"images", images}}));
    f.open();
    auto handler = f.row<YQDetailHandlerCell>();
    ASSERT_TRUE(handler);
    f.tap(handler->shareButton());
    f.driver.advance(0.3);
    auto sheet = f.screen->shareView();
    ASSERT_TRUE(sheet->window()) << "shown";
    // The link's type follows the record's content_type, which changes from case to case here.
    const std::string app = "syw://yw/content/detail?id=7&type=" + c.contentType;
    EXPECT_EQ(sheet->shareUrl,
              "https://web.example/c?id=7&appurl=" + *YQRequest::encodeUrlString(app));
    EXPECT_EQ(sheet->shareTitle, "Reading Goodnight Moon");
    EXPECT_EQ(sheet->shareText, "Bedtime");
    EXPECT_EQ(sheet->shareImageUrl, c.expected) << c.contentType;
    sheet->dismiss();
    f.driver.advance(0.5);
  }
}

TEST(ContentDetailActions, MoreSheetFollowsTheOwnerTheColumnistAndTheScreenType) {
  struct Case {
    int type;
    std::string owner;
    std::string columnist;
    std::string isHtml;
    std::vector<std::string> captions;
  };
  // Owner "1001" is the signed-in user and "2002" someone else, who gets neither the visibility
  // entry nor "删除". A columnist loses the visibility entry but can still delete. Screen types 3
  // and 4 put "离线" in front of whatever else is shown.
  const std::vector<Case> cases = {
      {0, "2002", "0", "0", {"收藏"}},
      {0, "1001", "0", "0", {"收藏", "阅读圈可见", "删除"}},
      {0, "1001", "1", "0", {"收藏", "删除"}},
      // An owner's HTML content of type "1" cannot be deleted here.
      {0, "1001", "0", "1", {"收藏", "阅读圈可见"}},
      {3, "2002", "0", "0", {"离线", "收藏"}},
      {4, "1001", "1", "0", {"离线", "收藏", "删除"}},
  };
  for (const auto& c : cases) {
    ActionsFixture f;
    auto user = std::make_shared<YQUserModel>();
    user->is_columnist = c.columnist;
    YQGlobalConfig::saveUser(user);
    // The type "1" matters for the HTML case: the ban on deleting needs both values, and HTML
    // content of type "2" would keep its "删除".
    f.answerDetail(detailJson({{"user_id", c.owner},
                               {"type", "1"},
                               {"is_html", c.isHtml},
                               {"share_url", "https://web.example/c?id=7"}}));
    f.open(c.type);
    f.screen->moreAction();
    f.driver.advance(0.3);
    auto sheet = f.screen->shareContentView();
    ASSERT_TRUE(sheet->window());
    EXPECT_EQ(sharetest::captions(sheet->bottomIconViews()), c.captions)
        << c.type << " " << c.owner << " " << c.columnist << " " << c.isHtml;
    // The 5 is the default record's content_type. It is the same in every case, so the screen type
    // passed to open() does not enter the link.
    const std::string app = "syw://yw/content/detail?id=7&type=5";
    EXPECT_EQ(sheet->shareUrl,
              "https://web.example/c?id=7&appurl=" + *YQRequest::encodeUrlString(app));
    sheet->dismiss();
    f.driver.advance(0.5);
  }
}

TEST(ContentDetailActions, MoreSheetVisibilityAndDeletionOfOnesOwnContent) {
  ActionsFixture f;
  f.service.on("PUT", kContentPath, FakeAnswer::json(json::object()));
  f.service.on("DELETE", kContentPath, FakeAnswer::json(json::object()));
  f.answerDetail(detailJson({{"user_id", "1001"}}));
  int notices = 0;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      YQContentActions::kContentChangedNotification,
      [&](const platform::Notification&) { ++notices; });
  f.open();
  f.tapMoreEntry("阅读圈可见");
  ASSERT_EQ(f.service.requests("PUT", kContentPath).size(), 1u);
  // The default record is open, so the tap asks for "0". The entry's caption then changes from
  // "阅读圈可见" to "仅自己可见".
  EXPECT_EQ(f.service.requests("PUT", kContentPath)[0].json()["is_open"], "0");
  EXPECT_EQ(f.messages(), std::vector<std::string>{"状态更新成功"});
  f.driver.advance(2);
  EXPECT_EQ(f.moreCaptions(), (std::vector<std::string>{"收藏", "仅自己可见", "删除"}));

  f.tapMoreEntry("删除");
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(f.messages().back(), "内容删除成功");
  EXPECT_EQ(f.nav->topViewController(), f.screen) << "stays while the message shows";
  // Long enough for the wait between the success message and the pop to run out.
  f.driver.advance(2);
  EXPECT_NE(f.nav->topViewController(), f.screen);
  // The callback refers to the local counter, so it has to be removed before the test returns.
  platform::NotificationCenter::defaultCenter().removeObserver(observer);
}

TEST(ContentDetailActions, OfflineKeepsTheAudioOfAnAudioScreen) {
  ActionsFixture f;
  // The audio comes from the local service, and the stored copy is recognised by this same
  // address.
  f.answerDetail(detailJson({{"content_type", "3"}, {"radio_url", f.service.url("/a.mp3")}}));
  f.open(3);
  auto handler = f.row<YQDetailHandlerCell>();
  ASSERT_TRUE(handler);
  EXPECT_TRUE(handler->isCanOffline());
  EXPECT_FALSE(handler->isOfflined());
  f.tap(handler->offlineButton());
  EXPECT_EQ(f.messages(), std::vector<std::string>{"已加入离线列表"});
  EXPECT_EQ(f.storedAddress(), f.service.url("/a.mp3"));
  // The cell fetched before the tap may be out of date, so the new state is read from a fresh one.
  EXPECT_TRUE(f.row<YQDetailHandlerCell>()->isOfflined());
  EXPECT_EQ(f.moreCaptions(), (std::vector<std::string>{"已离线", "收藏"}));
}

TEST(ContentDetailActions, VideoRowPlaysOnAVideoScreenAndTheOfflineCopyTakesHigh) {
  ActionsFixture f;
  f.answerDetail(videoDetail());
  f.openWithLookups(4);
  ASSERT_TRUE(f.screen->txyViewModel());
  auto video = f.row<YQDetailVideoContentCell>();
  ASSERT_TRUE(video);
  f.tap(video->mediaTypeView());
  EXPECT_EQ(f.lookups, 1);
  EXPECT_EQ(f.playing(), "超清") << "the highest on Wi-Fi";
  EXPECT_TRUE(f.screen->videoPlayer()->isShowInWindowMode());
  // The screen keeps all three sources, not just the one it plays; the offline copy below chooses
  // from them.
  ASSERT_EQ(f.screen->source().size(), 3u);

  // Sources known: the offline copy takes "高清" without a new lookup.
  f.tap(f.row<YQDetailHandlerCell>()->offlineButton());
  EXPECT_EQ(f.lookups, 1);
  // The copy takes definition 20 although 30 is playing: what is played and what is kept are
  // chosen by separate rules.
  EXPECT_EQ(f.storedAddress(), f.service.url("/v20.mp4"));
  EXPECT_EQ(f.messages(), std::vector<std::string>{"已加入离线列表"});

  // Leaving takes the player away.
  auto view = f.screen->videoPlayer()->view();
  f.nav->popViewController(false);
  f.driver.advance(1);
  EXPECT_FALSE(f.screen->videoPlayer()->isShowInWindowMode());
  // The pointer taken before the pop keeps the view alive, so it can be asked whether it still
  // hangs in a view tree.
  EXPECT_FALSE(view->superview());
}

TEST(ContentDetailActions, OfflineOfAVideoLooksItsSourcesUpFirst) {
  struct Case {
    std::vector<int> definitions;
    std::optional<std::string> stored;
  };
  const std::vector<Case> cases = {
      {{10, 20, 30}, "/v20.mp4"},
      // Only "标清" and "超清": nothing to keep, nothing said.
      {{10, 30}, std::nullopt},
  };
  for (const auto& c : cases) {
    ActionsFixture f;
    json playSet = json::array();
    for (int definition : c.definitions) {
      // Number and address go together: definition 20 gets /v20.mp4, so the stored address tells
      // which source was taken.
      playSet.push_back({{"definition", definition},
                         {"url", f.service.url("/v" + std::to_string(definition) + ".mp4")}});
    }
    // Replaces the fixture's three sources before the screen opens, keeping the rest of the
    // answer.
    f.fileIdAnswer["playSet"] = playSet;
    f.answerDetail(videoDetail());
    f.openWithLookups(4);
    f.tapMoreEntry("离线");
    EXPECT_EQ(f.lookups, 1);
    EXPECT_FALSE(f.playing()) << "an offline request plays nothing";
    if (c.stored) {
      EXPECT_EQ(f.storedAddress(), f.service.url(*c.stored));
      EXPECT_EQ(f.messages(), std::vector<std::string>{"已加入离线列表"});
    } else {
      // Asks the store directly, since storedAddress() is also empty when there are several
      // copies.
      EXPECT_TRUE(YQOfflineManager::manager().allObjects().empty());
      EXPECT_TRUE(f.messages().empty());
    }
  }
}

TEST(ContentDetailActions, OnlyAVideoScreenLooksItsVideoUp) {
  ActionsFixture f;
  f.answerDetail(videoDetail());
  // Screen type 0 with a video record: the screen's type, not the record's, decides whether there
  // is a model to look sources up with.
  f.openWithLookups(0);
  EXPECT_FALSE(f.screen->txyViewModel());
  auto video = f.row<YQDetailVideoContentCell>();
  ASSERT_TRUE(video) << "the record still shows its video row";
  f.tap(video->mediaTypeView());
  EXPECT_EQ(f.lookups, 0);
  EXPECT_FALSE(f.playing());
  EXPECT_TRUE(f.messages().empty());
}

TEST(ContentDetailActions, ThePlayerDocksUnderTheBarsWhenTheTableScrollsPastIt) {
  ActionsFixture f;
  auto detail = videoDetail();
  // Long text makes the table tall enough to scroll well past the video row.
  detail["content"] = std::string(3000, 'z');
  f.answerDetail(detail);
  f.openWithLookups(4);
  auto table = f.screen->tableView();
  // Starts from a known offset, so that the player's position measured below is the one for an
  // unscrolled table.
  table->setContentOffset({0, 0});
  f.driver.settle();
  f.tap(f.row<YQDetailVideoContentCell>()->mediaTypeView());
  auto view = f.screen->videoPlayer()->view();
  const double start = view->frame().origin.y;
  // The lowest edge of the bars: 20 for the status bar plus the navigation bar's height.
  const double bars = 20 + f.nav->navigationBar()->frame().height();
  // The player has to start below the bars; otherwise docking there would not show as a move.
  ASSERT_GT(start, bars);
  // Moves the row 50 past the top, where a player that simply followed it would be at -50; it must
  // stop at the bars instead.
  table->setContentOffset({0, start + 50});
  f.driver.advance(0.5);
  EXPECT_DOUBLE_EQ(view->frame().origin.y, bars);
  table->setContentOffset({0, 0});
  f.driver.advance(0.5);
  EXPECT_DOUBLE_EQ(view->frame().origin.y, bars) << "never back down";
}

}  // namespace
