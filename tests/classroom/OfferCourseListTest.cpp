/*
 * Drives the course pages through the fixture and checks what the user sees, what the service
 * receives and what the offline store keeps. Most tests shape the JSON contents, open the list,
 * act by tap or direct call, and then settle so that pending answers arrive. Taps go through the
 * touch driver and need the control to be reachable, while direct calls such as offlineAction()
 * bypass a disabled button. Request counts add up over a fixture's life, so a later expectation
 * includes the earlier steps. Messages and menus have to fade, by advancing the driver's clock,
 * before the next tap.
 */
#include <gtest/gtest.h>

#include "OfferCourseFixture.h"
#include "classroom/YQClassroomOfferCourseArticleView.h"
#include "classroom/YQClassroomOfferCourseAudioView.h"
#include "classroom/YQClassroomOfferCourseListViewController.h"
#include "classroom/YQClassroomOfferCourseLockView.h"
#include "classroom/YQClassroomOfferCoursePageController.h"
#include "classroom/YQClassroomOfferCourseSummaryController.h"
#include "classroom/YQClassroomOfferCourseVideoView.h"
#include "content/YQContentDetailViewController.h"
#include "platform/base/NotificationCenter.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Window.h"
#include "player/DUDurodiVideoPlayer.h"
#include "publish/YQWriteRecordNavView.h"
#include "records/YQOfferCourseModel.h"
#include "service/YQRequest.h"
#include "share/YQShareAppView.h"
#include "store/YQAttachmentModel.h"
#include "store/YQOfflineManager.h"
#include "store/YQOfflineModel.h"

using List = YQClassroomOfferCourseListViewController;
using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {
// A pattern: the last part of the path is the vid, so one route answers the lookup of whichever
// video a test opens.
const std::string kLookupPath = "/account/v1/qcapi/wrapper/vod/.+";

// The index counts pages, not contents, and the two differ when a content gets no page. An index
// past the end and a page of another class both give null.
template <class Page>
std::shared_ptr<Page> pageAt(OfferCourseFixture& f, std::size_t index) {
  const auto& pages = f.list()->pageViews();
  return index < pages.size() ? std::dynamic_pointer_cast<Page>(pages[index]) : nullptr;
}

// The name of the definition being played, such as "超清", or nullopt when there is no player or it
// has no current video.
std::optional<std::string> playing(OfferCourseFixture& f) {
  auto player = f.list()->videoPlayer();
  if (!player || !player->currentVideo()) return std::nullopt;
  return player->currentVideo()->type;
}

// Gives an address only when the store holds exactly one record with an attachment. A second
// record therefore also yields nullopt, which makes an unexpected extra add fail the comparison.
std::optional<std::string> storedAddress() {
  const auto stored = YQOfflineManager::manager().allObjects();
  if (stored.size() != 1 || !stored[0]->attach) return std::nullopt;
  return stored[0]->attach->remoteURL;
}

// Stops a player that may still hold a video before the fixture goes. Does nothing when the list
// or its player is absent.
void closePlayer(OfferCourseFixture& f) {
  if (auto player = f.list() ? f.list()->videoPlayer() : nullptr) player->cancelPlay();
}
}  // namespace

TEST(OfferCoursePages, SummaryShowsTheCourseAndPagingStopsAtBothEnds) {
  // The two widths lie on either side of the button's size step: 320 is below 375 and gives a
  // height of 40, while 375 itself already gives 44.
  for (double width : {320.0, 375.0}) {
    SCOPED_TRACE(width);
    OfferCourseFixture f(width);
    f.open(json::array({OfferCourseFixture::video("c1")}));
    auto summary = f.page->summaryController();
    EXPECT_EQ(summary->titleLabel()->text(), "Brown Bear");
    // Completed over total, from the fixture's default record: 3 of 10.
    EXPECT_EQ(summary->stateLabel()->text(), "3/10");
    EXPECT_EQ(summary->courseButton()->frame().height(), width < 375 ? 40 : 44);
    auto list = f.page->listController();
    EXPECT_EQ(f.page->viewControllerAfter(*f.page, summary), list);
    EXPECT_EQ(f.page->viewControllerAfter(*f.page, list), nullptr);
    EXPECT_EQ(f.page->viewControllerBefore(*f.page, list), summary);
    EXPECT_EQ(f.page->viewControllerBefore(*f.page, summary), nullptr);
    EXPECT_EQ(f.page->viewControllers().front(), list) << "开始课程 turns to the list";
    // One fetch serves both pages; asking for the neighbours above must not start another.
    EXPECT_EQ(f.count("GET", OfferCourseFixture::kContentsPath), 1u);
    EXPECT_EQ(f.page->backButton()->name(), "返回");
  }
}

TEST(OfferCoursePages, ACourseWithoutIdFetchesNothingAndAFailedFetchGivesNoPages) {
  OfferCourseFixture f;
  // The contents are registered all the same, so the zero count below shows that no request was
  // made, not that the service had no answer.
  f.open(json::array({OfferCourseFixture::video("c1")}), {{"course_name", "无编号"}});
  EXPECT_EQ(f.count("GET", OfferCourseFixture::kContentsPath), 0u);
  EXPECT_TRUE(f.list()->pageViews().empty());

  OfferCourseFixture g;
  // push() is used here because open() would register a successful answer for the same path.
  g.service.on("GET", OfferCourseFixture::kContentsPath, FakeAnswer::json({{"code", "x"}}, 500));
  g.push(std::make_shared<YQClassroomOfferCoursePageController>(
      YQOfferCourseModel::fromJSON({{"course_id", 101}})));
  EXPECT_TRUE(g.list()->pageViews().empty());
  // With no pages the offline button is still enabled, so the actions themselves have to cope with
  // having no current content. The three calls below must store nothing and show no menu.
  EXPECT_TRUE(g.list()->offlineButton()->isEnabled());
  g.list()->offlineAction();
  g.list()->shareAction();
  g.list()->writeRecordAction();
  g.settle();
  EXPECT_TRUE(YQOfflineManager::manager().allObjects().empty());
  auto menu = g.list()->writeRecordView();
  EXPECT_FALSE(menu && menu->window() && !menu->window()->isHidden());
}

TEST(OfferCourseList, OnePagePerVideoArticleAndAudioInOrder) {
  OfferCourseFixture f;
  // Type "1" gets no page. It sits between the article and the audio, so four contents give three
  // pages and the audio moves up to index 2.
  auto other = OfferCourseFixture::video("c9");
  other["content_type"] = "1";
  f.open(json::array({OfferCourseFixture::video("c1"), OfferCourseFixture::article("c2"), other,
                      OfferCourseFixture::audio("c3", "")}));
  ASSERT_EQ(f.list()->pageViews().size(), 3u);
  EXPECT_TRUE(pageAt<YQClassroomOfferCourseVideoView>(f, 0));
  EXPECT_TRUE(pageAt<YQClassroomOfferCourseArticleView>(f, 1));
  EXPECT_TRUE(pageAt<YQClassroomOfferCourseAudioView>(f, 2));
  EXPECT_EQ(f.list()->pageControl()->numberOfPages(), 3);
  EXPECT_FALSE(f.list()->pageControl()->isEffectivelyHidden());
  // The strip is as wide as its pages.
  EXPECT_EQ(f.list()->scrollView()->contentSize().width, 3 * f.width());

  // The same contents again leave the pages; another list rebuilds them.
  const auto first = f.list()->pageViews().front();
  f.list()->setContents(f.list()->contents());
  EXPECT_EQ(f.list()->pageViews().front(), first);
  auto single = f.list()->contents();
  single.resize(1);
  f.list()->setContents(single);
  EXPECT_NE(f.list()->pageViews().front(), first);
  EXPECT_TRUE(f.list()->pageControl()->isEffectivelyHidden()) << "one page, no dots";
}

TEST(OfferCourseList, TheBottomBarFollowsThePageReachedOnTheRightAndLeftAtOnceOnTheLeft) {
  OfferCourseFixture f(320);
  auto locked = OfferCourseFixture::video("c4");
  locked["is_visible"] = 0;
  f.open(json::array({OfferCourseFixture::video("c1"), OfferCourseFixture::article("c2"),
                      OfferCourseFixture::audio("c3", ""), locked}));
  auto& l = *f.list();
  const double w = f.width();
  struct Step {
    double x;
    long page;
    bool offline, share;
  };
  // The steps run in order on one list. At width 320, offset 319 is still page 0 and 320 is page
  // 1; 639.5 stays on 1. Coming back from page 3 at 960, one point less (959) already selects page
  // 2. The negative offset selects nothing and leaves page 2 current. Offline is off for the
  // article at 1 and the locked video at 3; sharing is off for the locked one alone.
  for (const Step& step : std::vector<Step>{{0, 0, true, true},
                                            {w - 1, 0, true, true},
                                            {w, 1, false, true},
                                            {2 * w - 0.5, 1, false, true},
                                            {3 * w, 3, false, false},
                                            {3 * w - 1, 2, true, true},
                                            {-40, 2, true, true}}) {
    SCOPED_TRACE(step.x);
    f.scrollTo(step.x);
    EXPECT_EQ(l.currentPage(), step.page);
    EXPECT_EQ(l.pageControl()->currentPage(), step.page);
    EXPECT_EQ(l.offlineButton()->isEnabled(), step.offline);
    EXPECT_EQ(l.offlineButton()->alpha(), step.offline ? 1 : 0.6);
    EXPECT_EQ(l.shareButton()->isEnabled(), step.share);
    EXPECT_EQ(l.shareButton()->alpha(), step.share ? 1 : 0.6);
    EXPECT_TRUE(l.writeButton()->isEnabled());
  }
  // A locked content neither goes offline nor is shared, whatever the buttons show.
  f.scrollTo(3 * w);
  // Called directly, because a tap on the disabled buttons would not show that the actions check
  // the lock themselves.
  l.offlineAction();
  l.shareAction();
  f.settle();
  EXPECT_TRUE(YQOfflineManager::manager().allObjects().empty());
  EXPECT_FALSE(l.shareView()->window());
  // Its veil takes the touches: there is no play button to reach.
  auto page = pageAt<YQClassroomOfferCourseVideoView>(f, 3);
  EXPECT_TRUE(page->playButton()->isHidden());
  EXPECT_FALSE(page->lockView()->isHidden());
}

TEST(OfferCourseList, AContentOfAnotherTypeShiftsNoActionOntoTheWrongContent) {
  OfferCourseFixture f;
  // The skipped content comes first and has an address of its own. Page 0 is then content 1, so an
  // action that used the page index on the full contents would store and report c0 instead of c3.
  auto other = OfferCourseFixture::audio("c0", "https://a.example/0.mp3");
  other["content_type"] = "5";
  f.open(json::array({other, OfferCourseFixture::audio("c3", "https://a.example/3.mp3")}));
  ASSERT_EQ(f.list()->pageViews().size(), 1u);
  f.list()->offlineAction();
  f.settle();
  const auto stored = YQOfflineManager::manager().allObjects();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->content_id, "c3");
  ASSERT_EQ(f.progressReports(), 1u);
  EXPECT_EQ(f.service.requests("PUT", OfferCourseFixture::kProgressPath)[0].path,
            "/syw/v2/babies/1/courses/101/contents/c3");
  EXPECT_TRUE(pageAt<YQClassroomOfferCourseAudioView>(f, 0)->stateView()->isHighlighted());
}

TEST(OfferCourseList, PlayingAVideoPicksItsDefinitionReportsEachPlayAndMarksThePage) {
  struct Case {
    platform::ReachabilityMonitor::Status network;
    json urls;
    std::string expected;
  };
  // With both addresses offered, Wi-Fi takes f30 ("超清") and the mobile network takes f10 ("标清").
  // The last case has f30 alone, which the mobile network then plays rather than refusing.
  const std::vector<Case> cases = {
      {platform::ReachabilityMonitor::Status::ReachableViaWiFi,
       {{"f10", "https://v.example/10.mp4"}, {"f30", "https://v.example/30.mp4"}},
       "超清"},
      {platform::ReachabilityMonitor::Status::ReachableViaWWAN,
       {{"f10", "https://v.example/10.mp4"}, {"f30", "https://v.example/30.mp4"}},
       "标清"},
      {platform::ReachabilityMonitor::Status::ReachableViaWWAN,
       {{"f30", "https://v.example/30.mp4"}},
       "超清"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    OfferCourseFixture f;
    // Must follow the fixture's construction, which sets Wi-Fi.
    platform::ReachabilityMonitor::shared().setSimulatedStatus(c.network);
    auto content = OfferCourseFixture::video("c1");
    content["mvs_video_info"]["video_play_url"] = c.urls;
    f.open(json::array({content}));
    auto page = pageAt<YQClassroomOfferCourseVideoView>(f, 0);
    EXPECT_FALSE(page->stateView()->isHighlighted());
    std::vector<json> pauses;
    // The address of pauses serves as the observer's key. The callback writes to that local
    // vector, so it is removed at the end of the pass, before the vector goes.
    platform::NotificationCenter::defaultCenter().addObserver(
        YQClassroomOfferCourseAudioView::kShouldPauseNotification, &pauses,
        [&](const platform::Notification& note) { pauses.push_back(note.userInfo); });
    f.tap(page->playButton());
    EXPECT_EQ(playing(f), c.expected);
    EXPECT_TRUE(f.list()->videoPlayer()->isShowInWindowMode());
    EXPECT_EQ(f.list()->videoPlayer()->videoTitle(), "Brown Bear");
    EXPECT_EQ(pauses, (std::vector<json>{json{{"contentId", ""}}}));
    EXPECT_EQ(f.progressReports(), 1u);
    EXPECT_TRUE(page->stateView()->isHighlighted());
    ASSERT_EQ(f.progressPosts.size(), 1u);
    // The counts come from the service's answer, and the list adds the course id as a string
    // although the record holds the number 101.
    EXPECT_EQ(f.progressPosts[0],
              (json{{"completed_content_count", 1}, {"content_count", 4}, {"course_id", "101"}}));
    // The record stays unread: the next play reports again.
    // The test's addresses do not load: the player's message takes the touches while it shows.
    f.list()->videoPlayer()->dismiss();
    f.driver.advance(2);
    f.tap(page->playButton());
    EXPECT_EQ(f.progressReports(), 2u);
    platform::NotificationCenter::defaultCenter().removeObserversOf(&pauses);
    closePlayer(f);
  }
}

TEST(OfferCourseList, AVideoWithoutPlayAddressesSaysSoAndAReadOneReportsNothing) {
  OfferCourseFixture f;
  auto content = OfferCourseFixture::video("c1");
  // An f0 address alone does not make a video playable, although going offline can use it.
  content["mvs_video_info"]["video_play_url"] = {{"f0", "https://v.example/0.mp4"}};
  content["is_read"] = 1;
  f.open(json::array({content}));
  f.tap(pageAt<YQClassroomOfferCourseVideoView>(f, 0)->playButton());
  EXPECT_TRUE(f.shownMessage("当前视频不可播放"));
  EXPECT_EQ(playing(f), std::nullopt);
  EXPECT_EQ(f.progressReports(), 0u);
}

TEST(OfferCourseList, ARefusedReportLeavesThePageUnreadAndALateAcceptanceIsStillAnnounced) {
  OfferCourseFixture f;
  // Replaces the fixture's accepting answer before the article is read. The report is still sent,
  // but a refusal neither marks the page nor posts a notification.
  f.service.on("PUT", OfferCourseFixture::kProgressPath, FakeAnswer::json({{"code", "x"}}, 403));
  f.open(json::array({OfferCourseFixture::article("c2")}));
  auto page = pageAt<YQClassroomOfferCourseArticleView>(f, 0);
  f.tap(page->readAllButton());
  EXPECT_EQ(f.progressReports(), 1u);
  EXPECT_FALSE(page->stateView()->isHighlighted());
  EXPECT_TRUE(f.progressPosts.empty());

  // Accepted after the pages have gone: the classroom home still hears of it.
  f.service.on("PUT", OfferCourseFixture::kProgressPath,
               FakeAnswer::json({{"completed_content_count", 2}}));
  // The pages (and the detail screen the first read opened) leave the stack first, so the
  // read opens no screen that would keep them.
  f.driver.advance(1);
  f.root->navigationController()->popToRootViewController(false);
  f.settle();
  // Sends the report without settling, so its answer is still outstanding while the last
  // references to the pages are dropped below.
  page->readAllAction();
  // Taken before page is reset, since list() gives null afterwards. The local article page is
  // released too, so that nothing in the test keeps the list alive.
  std::weak_ptr<List> gone = f.list();
  f.page.reset();
  page.reset();
  EXPECT_TRUE(gone.expired()) << "gone before the answer is read";
  f.settle();
  ASSERT_EQ(f.progressPosts.size(), 1u);
  // The answer had no content_count, and none is made up for the notification.
  EXPECT_EQ(f.progressPosts[0], (json{{"completed_content_count", 2}, {"course_id", "101"}}));
}

TEST(OfferCourseList, TheArticleOpensInTheDetailScreenFromTheLinkAndTheCover) {
  OfferCourseFixture f;
  auto untitled = OfferCourseFixture::article("c2");
  untitled.erase("title");
  f.open(json::array({untitled}));
  auto page = pageAt<YQClassroomOfferCourseArticleView>(f, 0);
  // A missing title shows as a single space, not as an empty label.
  EXPECT_EQ(page->titleLabel()->text(), " ");
  auto nav = f.page->navigationController();
  for (const auto& control :
       std::vector<platform::ViewPtr>{page->readAllButton(), page->coverView()}) {
    f.tap(control);
    auto detail =
        std::dynamic_pointer_cast<YQContentDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    // The detail screen's own type, which differs from the article's content_type of "4".
    EXPECT_EQ(detail->type(), 2);
    EXPECT_EQ(detail->contentId(), "c2");
    nav->popViewController(false);
    // The detail screen's failed load leaves its message, which takes the touches while it shows.
    f.driver.advance(2);
  }
  // One report for each of the two controls: the page is marked after the first, yet the record
  // stays unread and the second read reports again.
  EXPECT_EQ(f.progressReports(), 2u);
  EXPECT_TRUE(page->stateView()->isHighlighted());
}

TEST(OfferCourseList, ALockedArticleOffersNothingToTap) {
  OfferCourseFixture f;
  auto locked = OfferCourseFixture::article("c2");
  // A content without is_visible counts as locked, just like one where it is 0.
  locked.erase("is_visible");
  f.open(json::array({locked}));
  auto page = pageAt<YQClassroomOfferCourseArticleView>(f, 0);
  EXPECT_FALSE(page->lockView()->isHidden());
  // The driver is used directly because the fixture's tap() asserts that the touch lands, and here
  // it must not.
  EXPECT_FALSE(f.driver.tap(page->readAllButton()));
  EXPECT_FALSE(f.driver.tap(page->coverView()));
  EXPECT_EQ(f.progressReports(), 0u);
}

TEST(OfferCourseList, CloudVideosPlayAndGoOfflineWithTheSourcesTheLookupFinds) {
  OfferCourseFixture f;
  // The lookup offers definitions 0 and 20. The player gets one source, the 20, which it names
  // "高清", and the offline add stores that same address.
  f.service.on("GET", kLookupPath,
               FakeAnswer::json({{"code", 0},
                                 {"playSet",
                                  {{{"definition", 0}, {"url", "https://v.example/0.mp4"}},
                                   {{"definition", 20}, {"url", "https://v.example/20.mp4"}}}}}));
  f.open(json::array({OfferCourseFixture::cloudVideo("c1", "v9")}));
  f.tap(pageAt<YQClassroomOfferCourseVideoView>(f, 0)->playButton());
  EXPECT_EQ(playing(f), "高清");
  ASSERT_EQ(f.list()->videoPlayer()->sources().size(), 1u);
  f.list()->videoPlayer()->dismiss();
  f.driver.advance(0.5);
  f.list()->offlineAction();
  f.settle();
  EXPECT_EQ(storedAddress(), "https://v.example/20.mp4");
  EXPECT_TRUE(f.shownMessage("已加入离线列表！"));
  EXPECT_EQ(f.progressReports(), 1u) << "only the play reported";
  // The play and the later offline add share one lookup; the add finds the sources already there.
  EXPECT_EQ(f.service.requests("GET", kLookupPath).size(), 1u) << "the sources stay known";
  closePlayer(f);
}

TEST(OfferCourseList, AnOfflineAddDuringTheLookupTakesTheWaitFromThePlay) {
  OfferCourseFixture f;
  f.service.on(
      "GET", kLookupPath,
      FakeAnswer::json(
          {{"code", 0}, {"playSet", {{{"definition", 20}, {"url", "https://v.example/20.mp4"}}}}}));
  f.open(json::array({OfferCourseFixture::cloudVideo("c1", "v9")}));
  // Called without settling, so the lookup is still under way when the offline add arrives. A tap
  // through the fixture would settle and finish it first.
  pageAt<YQClassroomOfferCourseVideoView>(f, 0)->playAction();
  EXPECT_TRUE(f.list()->isWaitingForSources());
  f.list()->offlineAction();
  f.settle();
  EXPECT_FALSE(f.list()->isWaitingForSources());
  EXPECT_EQ(storedAddress(), "https://v.example/20.mp4");
  // The add replaces the waiting play instead of joining it: when the sources arrive they are
  // stored, and no player window opens.
  EXPECT_FALSE(f.list()->videoPlayer()->isShowInWindowMode()) << "only the offline add happens";
  EXPECT_EQ(playing(f), std::nullopt);
  closePlayer(f);
}

TEST(OfferCourseList, AFailedLookupSaysSoAndStoresNothing) {
  OfferCourseFixture f;
  // This answer has neither code nor playSet, which counts as a failed lookup.
  f.service.on("GET", kLookupPath, FakeAnswer::json({{"message", "no"}}));
  f.open(json::array({OfferCourseFixture::cloudVideo("c1", "v9")}));
  f.tap(pageAt<YQClassroomOfferCourseVideoView>(f, 0)->playButton());
  EXPECT_TRUE(f.shownMessage("获取播放信息失败！"));
  EXPECT_TRUE(f.list()->source().empty());
  EXPECT_EQ(playing(f), std::nullopt);
  // No handler may stay behind after the failure, or a later change of sources could run an action
  // the user has already seen fail.
  EXPECT_FALSE(f.list()->mvsSourceChanged.get());
  closePlayer(f);
}

TEST(OfferCourseList, OfflineAddsAudiosAndPlayAddressVideosOnce) {
  OfferCourseFixture f;
  auto readAudio = OfferCourseFixture::audio("c3", "https://a.example/3.mp3");
  readAudio["is_read"] = 1;
  auto onlyHigh = OfferCourseFixture::video("c5");
  // The middle video has f0, f10 and f30 and is stored with f0, while this one has nothing but f30
  // and is stored with that.
  onlyHigh["mvs_video_info"]["video_play_url"] = {{"f30", "https://v.example/5-30.mp4"}};
  f.open(json::array({readAudio, OfferCourseFixture::video("c1"), onlyHigh}));
  struct Step {
    double page;
    std::string message;
    std::string address;
    std::size_t reports;
  };
  // The report counts are running totals. Adding the audio reports once even though it is already
  // read; adding it again gives the other message and no report. The two videos add nothing to the
  // total, so it stays at 1.
  for (const auto& step :
       std::vector<Step>{{0, "已加入离线列表！", "https://a.example/3.mp3", 1},
                         {0, "内容已成功加入离线列表", "https://a.example/3.mp3", 1},
                         {1, "已加入离线列表！", "https://v.example/c1-0.mp4", 1},
                         {2, "已加入离线列表！", "https://v.example/5-30.mp4", 1}}) {
    SCOPED_TRACE(step.address);
    // Messages from the step before would otherwise satisfy the check, as three steps expect the
    // same text.
    f.driver.messages().clear();
    f.scrollTo(step.page * f.width());
    f.list()->offlineAction();
    f.settle();
    EXPECT_TRUE(f.shownMessage(step.message));
    EXPECT_EQ(f.progressReports(), step.reports);
    bool found = false;
    // Records pile up over the steps, so the address is searched for; storedAddress() gives
    // nothing once there are two.
    for (const auto& record : YQOfflineManager::manager().allObjects()) {
      if (record->attach && record->attach->remoteURL == step.address) found = true;
    }
    EXPECT_TRUE(found);
  }
}

TEST(OfferCourseList, ShareAndRecordUseTheCurrentContent) {
  OfferCourseFixture f;
  auto quiet = OfferCourseFixture::video("c1");
  // A blank summary is treated as none, so the share text falls back to "分享课程". The article
  // further down has a summary and shares that.
  quiet["summary"] = " ";
  f.open(json::array({quiet, OfferCourseFixture::article("c2")}));
  f.list()->shareAction();
  f.settle();
  auto share = f.list()->shareView();
  ASSERT_TRUE(share);
  // The app's own link is appended to the web address as the appurl parameter. It has to be
  // encoded, because its own & would otherwise split off type=2 as a separate parameter.
  EXPECT_EQ(share->shareUrl,
            "https://m.example/s?id=c1&appurl=" +
                *YQRequest::encodeUrlString(std::string("syw://yw/content/detail?id=c1&type=2")));
  EXPECT_EQ(share->shareUrl->find("syw://"), std::string::npos);
  EXPECT_EQ(share->shareText, "分享课程");
  EXPECT_EQ(share->shareTitle, "视频 c1");
  EXPECT_EQ(share->shareImageUrl, "https://img.example/c1.png");
  EXPECT_TRUE(f.driver.findText("复制链接"));
  share->dismiss();
  f.driver.advance(0.5);

  f.scrollTo(f.width());
  f.list()->shareAction();
  // The same share view is filled anew for the article, so the pointer taken for the video still
  // serves.
  EXPECT_EQ(share->shareText, "读一读");
  share->dismiss();
  f.driver.advance(0.5);
  f.scrollTo(0);  // the video names a book; the article does not
  f.list()->writeRecordAction();
  auto record = f.list()->writeRecordView();
  EXPECT_EQ(record->presentedViewController(), f.list());
  ASSERT_TRUE(record->window());
  EXPECT_FALSE(record->window()->isHidden());
  // The number 9787 in the content reaches the menu as text.
  EXPECT_EQ(record->isbn_id, "9787");
  EXPECT_EQ(record->bookname, "Brown Bear");
  // A shown menu and its window hold each other until it goes.
  record->dismiss();
  f.driver.advance(1);
}
