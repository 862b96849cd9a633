/*
 * Runs the content detail screen through whole loads against canned service answers and checks the
 * sections, messages, alerts and requests that follow. A test sets its answers on the fixture
 * before the screen opens, because opening starts the load; settle() then brings the answers in.
 * The detail request goes first, and a usable record is what leads on to the related articles and
 * the comments. Both lists page by a cursor: "0" asks for the first page, the answer names the
 * next one, and "-1" ends the list.
 */
#include <gtest/gtest.h>

#include "DetailFixture.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "player/YQAudioPlayView.h"
#include "service/YQContentApi.h"

using nlohmann::json;
using Sections = std::vector<std::string>;

TEST(ContentDetailLoad, NoSectionsBeforeTheDetailAnswers) {
  DetailFixture f;
  // The screen is built but not pushed, so no load has run and there is no record to make sections
  // from.
  f.screen = std::make_shared<YQContentDetailViewController>(0, "7");
  EXPECT_TRUE(f.screen->sections().empty());
  EXPECT_EQ(f.screen->numberOfSectionsInTableView(*f.screen->tableView()), 0);
}

TEST(ContentDetailLoad, AFailedFirstLoadLeavesTheTableEmpty) {
  DetailFixture failed;
  // A code other than UserNotBuy ends in the general busy message, without an alert.
  failed.answerDetail({{"code", "ServerError"}}, 500);
  auto screen = failed.open();
  EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
  EXPECT_EQ(failed.messages(), (std::vector<std::string>{"额，服务器在忙~~"}));
  EXPECT_TRUE(failed.askedCommentOffsets().empty()) << "nothing else is asked after a failure";
}

TEST(ContentDetailLoad, ARecordWithoutContentIdCountsAsFailed) {
  DetailFixture f;
  // A null content_id sends this answer down the same path as the 500 above: same message, no
  // sections.
  f.answerDetail(detailJson({{"content_id", nullptr}}));
  auto screen = f.open();
  EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
  EXPECT_EQ(f.messages(), (std::vector<std::string>{"额，服务器在忙~~"}));
}

TEST(ContentDetailLoad, NotBoughtShowsTheAlertWhoseButtonLeavesTheScreen) {
  DetailFixture f;
  f.answerDetail({{"code", "UserNotBuy"}}, 403);
  auto screen = f.open();
  auto alert = f.driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "你没有购买该篇内容对应的书籍");
  EXPECT_FALSE(alert->message());
  ASSERT_EQ(alert->actions().size(), 1u);
  EXPECT_EQ(alert->actions()[0]->style(), platform::AlertActionStyle::Cancel);
  // This failure speaks through the alert alone, so the busy message must stay away.
  EXPECT_TRUE(f.messages().empty());
  ASSERT_TRUE(f.driver.answerAlert("确定"));
  // The second lets the pop finish; one controller left means just the root under the detail
  // screen remains.
  f.driver.advance(1);
  EXPECT_EQ(f.nav->viewControllers().size(), 1u);
}

TEST(ContentDetailLoad, FullLoadGivesEverySectionInOrder) {
  DetailFixture f;
  f.answerRelated("0", page({articleJson(11), articleJson(12)}, "-1"));
  f.answerComments("0", page({commentJson(1), commentJson(2)}, "c2"));
  auto screen = f.open();
  EXPECT_EQ(screen->sections(),
            (Sections{"title", "content", "relatebook", "relateArticle", "comment"}));
  EXPECT_EQ(screen->tableView()->numberOfSections(), 5);
  // Two comments give three rows, as the comment section holds one row besides its comments.
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(4), 3);
  // This is the comment cursor; the related articles keep their own in relatedArticlesIndex().
  EXPECT_EQ(screen->currentIndex(), "c2");
  EXPECT_EQ(f.askedRelatedOffsets(), (std::vector<std::string>{"0"}));
  EXPECT_EQ(f.askedCommentOffsets(), (std::vector<std::string>{"0"}));
  EXPECT_EQ(screen->title(), "详情");
  ASSERT_TRUE(screen->navigationItem()->rightBarButtonItem());
}

TEST(ContentDetailLoad, OnlyTheRelatedAndCommentAnswersReloadTheTable) {
  DetailFixture f;
  // Without a goods_id no related request goes out, so the comment answer, held back 0.3 seconds,
  // is the sole one that can reload the table.
  f.answerDetail(detailJson({{"goods_id", nullptr}}));
  f.service.on("GET", "/syw/v2/contents/7/comments",
               platform::testing::FakeAnswer::json(page({commentJson(1)}, "-1")).after(0.3));
  f.screen = std::make_shared<YQContentDetailViewController>(0, "7");
  f.nav->pushViewController(f.screen, false);
  f.driver.settle();
  // Stops as soon as the record is stored, which is inside the 0.3 second wait for the comments. A
  // full f.settle() here would let them arrive and hide the state under test.
  ASSERT_TRUE(
      platform::MainQueue::shared().runUntil([&] { return f.screen->detailModel() != nullptr; }));
  f.driver.settle();
  EXPECT_EQ(f.screen->tableView()->numberOfSections(), 0)
      << "the detail answer alone does not reload the table";
  f.settle();
  // Title, content and comment make three sections, so the comments sit at index 2 here and not at
  // 4.
  EXPECT_EQ(f.screen->tableView()->numberOfSections(), 3);
  EXPECT_EQ(f.screen->tableView()->numberOfRowsInSection(2), 2);
  EXPECT_TRUE(f.askedRelatedOffsets().empty()) << "no book, no related request";
}

TEST(ContentDetailLoad, TheOverlayShowsForTheDetailRequestOnly) {
  DetailFixture f;
  int shown = 0;
  // Counts only shows in the indeterminate mode, so an overlay in another mode does not add to the
  // number.
  auto token = platform::ProgressHUD::watch([&](platform::ProgressHUD& hud, bool show) {
    if (show && hud.mode() == platform::ProgressHUDMode::Indeterminate) ++shown;
  });
  f.answerRelated("0", page({articleJson(11)}, "-1"));
  auto screen = f.open();
  EXPECT_EQ(shown, 1);
  // The flag is off once the detail has answered, which keeps the later requests on the same api
  // object from raising the overlay.
  EXPECT_FALSE(screen->contentApi()->showProgressView());
  screen->loadRelateArticles();  // the cursor is "-1": nothing more
  EXPECT_EQ(f.askedRelatedOffsets().size(), 1u);
}

TEST(ContentDetailLoad, RelatedArticlesAreAskedWithoutTheToken) {
  DetailFixture f;
  f.answerRelated("0", page({articleJson(11)}, "-1"));
  f.open();
  auto requests = f.service.requests("GET", "/syw/v2/goods/88/contents/recommended");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].target.find("content_id=7"), std::string::npos);
  EXPECT_FALSE(requests[0].header("Authorization"));
  auto comments = f.service.requests("GET", "/syw/v2/contents/7/comments");
  ASSERT_EQ(comments.size(), 1u);
  // The comment request is the control: it proves there is a token to send, so its absence above
  // belongs to the related request.
  EXPECT_TRUE(comments[0].header("Authorization"));
}

TEST(ContentDetailLoad, NoBookSectionOrRequestWithAnEmptyGoodsName) {
  DetailFixture f;
  // The goods_id is still there, so this shows that a name of blanks alone is enough to drop the
  // book section and its request.
  f.answerDetail(detailJson({{"goods_name", "  "}}));
  auto screen = f.open();
  EXPECT_EQ(screen->sections(), (Sections{"title", "content", "comment"}));
  EXPECT_TRUE(f.askedRelatedOffsets().empty());
}

// "更多", then a pull to refresh: the related articles start again from their first page.
TEST(ContentDetailLoad, PullToRefreshAfterMoreShowsTheRelatedArticlesFromTheFirstPage) {
  DetailFixture f;
  std::vector<json> five;
  for (int id = 11; id <= 15; ++id) five.push_back(articleJson(id));
  f.answerRelated("0", page(five, "r5"));
  f.answerRelated("r5", page({articleJson(21)}, "-1"));
  auto screen = f.open();
  ASSERT_EQ(screen->relateArticles().size(), 5u);
  screen->loadRelateArticles();  // what "更多" runs
  f.settle();
  // The second page is appended: 5 + 1 = 6.
  ASSERT_EQ(screen->relateArticles().size(), 6u);
  EXPECT_EQ(screen->relatedArticlesIndex(), "-1");

  screen->loadContents();  // what the pull-to-refresh control runs
  f.settle();
  // The last "0" shows that the refresh resets the cursor. Left at "-1", it would have stopped the
  // related request.
  EXPECT_EQ(f.askedRelatedOffsets(), (std::vector<std::string>{"0", "r5", "0"}));
  ASSERT_EQ(screen->relateArticles().size(), 5u) << "the first page again, not the last asked";
  EXPECT_EQ(screen->relateArticles()[0]->content_id, "11");
  EXPECT_EQ(screen->relatedArticlesIndex(), "r5");
}

// A load-more still under way when the refresh starts: its answer does not mix into the new list.
TEST(ContentDetailLoad, ALoadMoreAnsweredAfterARefreshIsDropped) {
  DetailFixture f;
  std::vector<json> five;
  for (int id = 11; id <= 15; ++id) five.push_back(articleJson(id));
  f.answerRelated("0", page(five, "r5"));
  f.answerRelated("r5", page({articleJson(21)}, "-1"));
  auto screen = f.open();
  screen->loadRelateArticles();  // "更多", not yet answered
  screen->loadContents();
  f.settle();
  // If the late answer were taken, article 21 would be in the list and the cursor would be "-1".
  ASSERT_EQ(screen->relateArticles().size(), 5u);
  EXPECT_EQ(screen->relateArticles()[0]->content_id, "11");
  EXPECT_EQ(screen->relatedArticlesIndex(), "r5");
}

TEST(ContentDetailLoad, PageNamesFollowTheScreenTypeAndLeavingStopsInlineAudio) {
  struct Case {
    int type;
    std::vector<std::string> events;
  };
  // Types 1 and 2 share a page name. Type 4 has none and logs no events, yet leaving it still
  // posts the stop notification once.
  const std::vector<Case> cases{
      {0, {"begin content.twitterDetail", "end content.twitterDetail"}},
      {1, {"begin content.articleDetail", "end content.articleDetail"}},
      {2, {"begin content.articleDetail", "end content.articleDetail"}},
      {3, {"begin content.audioDetail", "end content.audioDetail"}},
      {4, {}},
  };
  for (const auto& c : cases) {
    DetailFixture f;
    int stops = 0;
    // Starts as a string, so the null check below passes only if the observer ran and overwrote
    // it.
    nlohmann::json info = "unset";
    platform::NotificationCenter::defaultCenter().addObserver(
        YQAudioPlayView::kShouldDownNotification, f.window, [&](const platform::Notification& n) {
          ++stops;
          info = n.userInfo;
        });
    f.open(c.type);
    f.driver.goBack();
    f.driver.advance(1);
    EXPECT_EQ(f.statistics->events(), c.events) << c.type;
    EXPECT_EQ(stops, 1) << c.type;
    EXPECT_TRUE(info.is_null()) << "posted without user info";
  }
}
