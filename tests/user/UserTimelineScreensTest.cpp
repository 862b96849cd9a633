/*
 * Tests the signed-in user's two time-line screens, the diary and the articles, against a fake
 * service. TimelineWorld stores two children and answers the list of all records in two pages and
 * each child's list in one. open() shows a screen and waits for its first records; tests that
 * watch the loading itself hold the answer back and release it. The tests check which list is
 * shown, which requests were sent, and how the compose and share menus are filled.
 */
#include <gtest/gtest.h>

#include "../usercells/TimelineTestWorld.h"
#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoDetailViewController.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/Window.h"
#include "publish/YQWriteRecordNavView.h"
#include "records/YQBabyModel.h"
#include "share/YQShareAppView.h"
#include "user/YQUserArticleViewController.h"
#include "user/YQUserDiaryViewController.h"
#include "usercells/YQUserArticleMediaCell.h"
#include "usercells/YQUserArticleTextCell.h"
#include "usercells/YQUserDiaryBabyBarView.h"
#include "usercells/YQUserDiaryBabyView.h"
#include "usercells/YQUserDiaryMediaCell.h"
#include "usercells/YQUserDiaryTextCell.h"

using nlohmann::json;
using platform::testing::FakeAnswer;
using platform::testing::RecordedRequest;
using usertest::record;

namespace {

// kOwnBaby is a pattern that covers every child, while the other two are plain paths. Requests can
// be counted with the same pattern.
constexpr const char* kOwnAll = "/syw/v2/user/contents";
constexpr const char* kOwnBaby = "/syw/v2/user/babies/(\\d+)/contents";
constexpr const char* kShare = "/syw/v1/sharing/user";

// The child the compose menu was primed with.
std::optional<std::string> composedBabyId(const YQUserTimelineViewController& screen) {
  // Empty both when no menu has been made yet and when the menu has no child; tests call
  // addDiary() or tap the button first, so that it means the second.
  return screen.writeRecordView() ? screen.writeRecordView()->relateBabyId : std::nullopt;
}

// Children are stored before any screen is made, since the screen's bar of children depends on
// them. With `withBabies` false none are stored here.
struct TimelineWorld : usertest::SignedInWorld {
  explicit TimelineWorld(bool withBabies = true, double width = 375) : SignedInWorld(width) {
    if (withBabies) {
      YQGlobalConfig::setBabies(std::vector<std::shared_ptr<YQBabyModel>>{
          YQBabyModel::fromJSON({{"baby_id", "11"}, {"name", "Tom"}}),
          YQBabyModel::fromJSON({{"baby_id", "12"}, {"name", "Mia"}})});
    }
    // All: two pages; a child: its own record.
    service.on("GET", kOwnAll, [](const RecordedRequest& request) {
      if (request.target.find("offset=2") != std::string::npos) {
        return FakeAnswer::json({{"items", json::array({record("3", "1")})}, {"next", -1}});
      }
      // Record 1 carries check_status -1 and record 2 is_open 0, the two states whose labels the
      // diary test looks for. The answer names 2 as the next offset, which leads to the last page
      // above.
      return FakeAnswer::json({{"items", json::array({record("1", "2", {{"check_status", "-1"}}),
                                                      record("2", "5", {{"is_open", 0}})})},
                               {"next", 2}});
    });
    service.on("GET", kOwnBaby, [](const RecordedRequest& request) {
      // Takes the two characters after the prefix, so "/syw/v2/user/babies/12/contents" gives "12"
      // and the record gets the child's own id. That shows whose page is on screen, but it needs
      // ids of exactly two digits.
      const std::string id = request.path.substr(std::string("/syw/v2/user/babies/").size(), 2);
      return FakeAnswer::json({{"items", json::array({record(id, "5")})}, {"next", -1}});
    });
  }

  // Works for any screen type with articles(). The outcome of the wait is not reported, so tests
  // with an empty or held list show the screen themselves.
  template <class Screen>
  std::shared_ptr<Screen> open() {
    auto screen = std::make_shared<Screen>();
    show(screen);
    waitFor([&] { return !screen->articles().empty(); });
    return screen;
  }
  std::size_t asked(const char* path) const { return service.requests("GET", path).size(); }
};

// Follows the diary from its first page to its end: two records with their state labels, then a
// third from offset 2, then a pull that stops at once because the index is "-1".
TEST(DiaryScreenTest, ShowsPagesAndTheirStates) {
  TimelineWorld world;
  auto diary = world.open<YQUserDiaryViewController>();
  EXPECT_EQ(diary->title(), "日记");
  ASSERT_EQ(diary->articles().size(), 2u);
  EXPECT_TRUE(world.driver.findText("审核未通过"));
  EXPECT_TRUE(world.driver.findText("自己可见"));
  auto& table = *diary->tableView();
  // A type "2" record gets the media cell and a type "5" record the text cell.
  EXPECT_TRUE(std::dynamic_pointer_cast<YQUserDiaryMediaCell>(table.cellForRowAtIndexPath({0, 0})));
  EXPECT_TRUE(std::dynamic_pointer_cast<YQUserDiaryTextCell>(table.cellForRowAtIndexPath({0, 1})));
  EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->frame().size.height, 99);
  EXPECT_EQ(table.tableHeaderView()->frame().size.height, 88);
  EXPECT_EQ(diary->babyView()->babyViews()[0]->nameLabel()->text(), "全部日记");
  EXPECT_TRUE(world.driver.findText("阅读记录"));
  EXPECT_TRUE(table.isScrollEnabled());

  diary->loadMoreFooter()->beginRefreshing();
  ASSERT_TRUE(world.waitFor([&] { return diary->articles().size() == 3; }));
  EXPECT_EQ(diary->artilcesIndex(), "-1");
  EXPECT_NE(world.service.requests("GET", kOwnAll).back().target.find("offset=2"),
            std::string::npos);
  // The end: the footer stops at once and nothing is asked.
  const auto asked = world.asked(kOwnAll);
  diary->loadMoreFooter()->beginRefreshing();
  world.pause(0.1);
  EXPECT_FALSE(diary->loadMoreFooter()->isRefreshing());
  EXPECT_EQ(world.asked(kOwnAll), asked);
}

// The diary turns scrolling off while a request is under way and on again when the page arrives.
// The held answer keeps the loading state open long enough to be seen.
TEST(DiaryScreenTest, TheDiaryHoldsScrollingWhileAPageLoads) {
  TimelineWorld world;
  world.service.on("GET", kOwnAll, [&](const RecordedRequest&) {
    return world.held({{"items", json::array({record("1", "5")})}, {"next", -1}});
  });
  auto diary = std::make_shared<YQUserDiaryViewController>();
  world.show(diary);
  ASSERT_TRUE(world.waitForRequests("GET", kOwnAll, 1));
  EXPECT_FALSE(diary->tableView()->isScrollEnabled());
  world.release();
  ASSERT_TRUE(world.waitFor([&] { return !diary->articles().empty(); }));
  EXPECT_TRUE(diary->tableView()->isScrollEnabled());
}

// The screen keeps the list of all records beside the chosen child's. Going back to all shows the
// two earlier rows with their index "2", so paging can go on from there, and sends no request.
TEST(DiaryScreenTest, ChildThenAllShowsTheEarlierListWithoutARequest) {
  TimelineWorld world;
  auto diary = world.open<YQUserDiaryViewController>();
  ASSERT_TRUE(world.driver.tapName("baby-12"));
  ASSERT_TRUE(world.waitFor([&] { return diary->babyArticles().size() == 1; }));
  EXPECT_EQ(diary->babyArticles()[0]->content_id, "12");
  EXPECT_EQ(diary->tableView()->numberOfRowsInSection(0), 1);
  // The compose menu gets the chosen child.
  diary->addDiary();
  // The menu takes the child chosen at the moment it is opened, here 12.
  EXPECT_EQ(composedBabyId(*diary), "12");
  ASSERT_TRUE(diary->writeRecordView()->window());
  EXPECT_FALSE(diary->writeRecordView()->window()->isHidden());
  // A shown menu and its window hold each other until it goes.
  diary->writeRecordView()->dismiss();
  world.driver.advance(1);

  // Counted after the child's list has loaded and before the switch back, so any new request for
  // all records would show.
  const auto asked = world.asked(kOwnAll);
  ASSERT_TRUE(world.driver.tapName("baby-all"));
  EXPECT_EQ(diary->tableView()->numberOfRowsInSection(0), 2);
  // With all chosen again the kept menu is primed with no child.
  ASSERT_TRUE(world.driver.tap("阅读记录"));
  // The same menu is used again, so the child from its earlier use must be cleared.
  EXPECT_EQ(composedBabyId(*diary), std::nullopt);
  diary->writeRecordView()->dismiss();
  world.driver.advance(1);
  EXPECT_EQ(world.asked(kOwnAll), asked);
  EXPECT_EQ(diary->artilcesIndex(), "2");
}

// A slow answer for Tom must not overwrite Mia's list, and must not leave scrolling switched off
// after her page has come.
TEST(DiaryScreenTest, AnAnswerForAChildNoLongerChosenIsDropped) {
  TimelineWorld world;
  auto diary = world.open<YQUserDiaryViewController>();
  // Tom's page waits; Mia is chosen meanwhile and answers first.
  world.service.on("GET", "/syw/v2/user/babies/11/contents", [&](const RecordedRequest&) {
    return world.held({{"items", json::array({record("8", "5")})}, {"next", -1}});
  });
  ASSERT_TRUE(world.driver.tapName("baby-11"));
  ASSERT_TRUE(world.waitForRequests("GET", "/syw/v2/user/babies/11/contents", 1));
  // Until its page arrives the chosen child's list holds nothing: a tap opens nothing.
  EXPECT_TRUE(diary->babyArticles().empty());
  diary->didSelectRowAtIndexPath(*diary->tableView(), {0, 0});
  // One screen on the stack means that the tap on the missing row pushed nothing.
  EXPECT_EQ(world.nav->viewControllers().size(), 1u);
  EXPECT_FALSE(diary->tableView()->isScrollEnabled());

  ASSERT_TRUE(world.driver.tapName("baby-12"));
  ASSERT_TRUE(world.waitFor([&] { return diary->babyArticles().size() == 1; }));
  world.release();
  // Lets the released answer reach the screen before the list is checked again.
  world.pause(0.3);
  ASSERT_EQ(diary->babyArticles().size(), 1u);
  EXPECT_EQ(diary->babyArticles()[0]->content_id, "12");
  EXPECT_TRUE(diary->tableView()->isScrollEnabled());
}

// With a child chosen, the notification reloads that child's list from offset 0 and leaves the
// list of all records alone.
TEST(DiaryScreenTest, ANewRecordRefreshesTheShownListOnly) {
  TimelineWorld world;
  auto diary = world.open<YQUserDiaryViewController>();
  ASSERT_TRUE(world.driver.tapName("baby-11"));
  ASSERT_TRUE(world.waitForRequests("GET", kOwnBaby, 1));
  ASSERT_TRUE(world.waitFor([&] { return diary->babyArticles().size() == 1; }));
  const auto all = world.asked(kOwnAll);
  platform::NotificationCenter::defaultCenter().post(
      YQUserTimelineViewController::kNewContentNotification);
  ASSERT_TRUE(world.waitForRequests("GET", kOwnBaby, 2));
  // A wrong request for all records might follow the child's, so the count is compared only after
  // a pause.
  world.pause(0.2);
  EXPECT_EQ(world.asked(kOwnAll), all);
  EXPECT_NE(world.service.requests("GET", kOwnBaby).back().target.find("offset=0"),
            std::string::npos);
}

// The record type picks the screen: type "2" in row 0 opens the video detail, type "5" in row 1
// the ordinary detail with type 0. Each is popped before the next selection.
TEST(DiaryScreenTest, RowsOpenTheirRecords) {
  TimelineWorld world;
  auto diary = world.open<YQUserDiaryViewController>();
  diary->didSelectRowAtIndexPath(*diary->tableView(), {0, 0});
  ASSERT_TRUE(std::dynamic_pointer_cast<YQContentVideoDetailViewController>(
      world.nav->topViewController()));
  world.nav->popViewController(false);
  world.driver.settle();
  diary->didSelectRowAtIndexPath(*diary->tableView(), {0, 1});
  auto detail =
      std::dynamic_pointer_cast<YQContentDetailViewController>(world.nav->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->type(), 0);
  world.nav->popViewController(false);
  world.driver.settle();
  // Row 7 is past the two loaded records, so the selection is ignored and the diary stays on top.
  diary->didSelectRowAtIndexPath(*diary->tableView(), {0, 7});
  EXPECT_EQ(world.nav->topViewController(), diary);
}

// The first answer has no share_url, so a message appears and no share view is made. The second
// has one and creates the view. A third call uses what is already there, which leaves the count at
// 2 requests.
TEST(DiaryScreenTest, SharesOnceAndSaysWhenItCannot) {
  TimelineWorld world;
  world.service.on("GET", kShare,
                   std::vector<FakeAnswer>{FakeAnswer::json({{"message", "no link"}}),
                                           FakeAnswer::json({{"share_url", "http://web/u?x=1"},
                                                             {"message", "我的日记"},
                                                             {"title", "日记"},
                                                             {"share_img", "http://web/a.png"}})});
  auto diary = world.open<YQUserDiaryViewController>();
  diary->shareAction();
  ASSERT_TRUE(world.waitFor([&] { return world.hasMessage("服务异常，请稍后尝试"); }));
  EXPECT_FALSE(diary->shareView());
  diary->shareAction();
  ASSERT_TRUE(world.waitFor([&] { return diary->shareView() != nullptr; }));
  EXPECT_EQ(diary->shareView()->shareUrl,
            "http://web/u?x=1&appurl=syw%3A%2F%2Fyw%2Fuser%2Fprofile%3Fuser_id%3D1001");
  EXPECT_EQ(diary->shareView()->shareText, "我的日记");
  diary->shareAction();
  world.pause(0.2);
  EXPECT_EQ(world.service.requests("GET", kShare).size(), 2u);
}

// Runs once with children and once without. Without them the bar of children is not attached and
// the empty state moves up by 100; the text and background stay the same.
TEST(DiaryScreenTest, TheEmptyStateSitsHigherWithoutChildren) {
  for (bool withBabies : {true, false}) {
    TimelineWorld world(withBabies, 320);
    world.service.on("GET", kOwnAll, FakeAnswer::json({{"items", json::array()}, {"next", -1}}));
    auto diary = std::make_shared<YQUserDiaryViewController>();
    world.show(diary);
    ASSERT_TRUE(world.waitFor([&] { return diary->tableView()->isEmptyDataSetVisible(); }));
    auto& table = *diary->tableView();
    EXPECT_EQ(diary->verticalOffsetForEmptyDataSet(table), withBabies ? 0 : -100);
    EXPECT_EQ(diary->backgroundColorForEmptyDataSet(table), yq_backgroundColor());
    EXPECT_TRUE(world.driver.findText("宝宝还没有学习日记，\n点击下方记录按钮，开始记录吧！"));
    EXPECT_EQ(static_cast<bool>(diary->babyView()->superview()), withBabies);
    diary->addDiary();
    // No child was chosen, so the menu has none even when the user has children.
    EXPECT_EQ(composedBabyId(*diary), std::nullopt);
    // A shown menu and its window hold each other until it goes.
    diary->writeRecordView()->dismiss();
    world.driver.advance(1);
  }
}

// Covers the points where the article screen departs from the diary: scrolling stays on during
// loading, the table is grouped with an 8-point section header, the cells are article cells, and
// the empty state has no background colour of its own.
TEST(ArticleScreenTest, DiffersFromTheDiaryInItsOwnPoints) {
  TimelineWorld world;
  world.service.on("GET", kOwnAll, [&](const RecordedRequest&) {
    return world.held({{"items", json::array({record("1", "1", {{"title", "标题"}}),
                                              record("2", "5", {{"title", "标题"}})})},
                       {"next", -1}});
  });
  auto articles = std::make_shared<YQUserArticleViewController>();
  world.show(articles);
  ASSERT_TRUE(world.waitForRequests("GET", kOwnAll, 1));
  // Checked while the answer is still held, since after loading both screens allow scrolling.
  EXPECT_TRUE(articles->tableView()->isScrollEnabled());
  world.release();
  ASSERT_TRUE(world.waitFor([&] { return articles->articles().size() == 2; }));
  EXPECT_EQ(articles->title(), "文章");
  auto& table = *articles->tableView();
  EXPECT_EQ(table.style(), platform::TableViewStyle::Grouped);
  EXPECT_EQ(articles->heightForHeaderInSection(table, 0), 8);
  EXPECT_TRUE(
      std::dynamic_pointer_cast<YQUserArticleMediaCell>(table.cellForRowAtIndexPath({0, 0})));
  EXPECT_TRUE(
      std::dynamic_pointer_cast<YQUserArticleTextCell>(table.cellForRowAtIndexPath({0, 1})));
  EXPECT_EQ(articles->babyView()->babyViews()[0]->nameLabel()->text(), "全部文章");
  EXPECT_EQ(articles->backgroundColorForEmptyDataSet(table), std::nullopt);
}

}  // namespace
