/*
 * Runs the follows and fans screen end to end against a fake service, then checks the tab bar, the
 * row and the member record on their own. Screen tests fill cursor-keyed answer tables in
 * FollowsWorld, open the screen, act on it, settle, and then compare rows, messages and the
 * requests the service recorded. The request handlers share those tables, so a test can change an
 * answer midway and the next request sees it. Opening already asks for the first follows page, so
 * that entry has to be in place beforehand. The fixture also changes process-wide settings and
 * hooks.
 */
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "community/YQColumnistNavBar.h"
#include "community/YQUserFansViewController.h"
#include "community/YQUserFollowCell.h"
#include "community/YQUserFollowMainViewController.h"
#include "community/YQUserFollowsViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTheme.h"
#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/services/RecordingStatisticsClient.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "service/YQAccessToken.h"

using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {

// The id serves as user_id and also as following_id or follower_id; a side other than "following"
// gives follower_id. The status must start with a number, since std::stoi throws otherwise, and it
// goes out as a JSON number: friendItem(7, "2", "follower") carries user_id "7", follower_id "7"
// and friend_status 2.
json friendItem(int id, const std::string& status, const std::string& side = "following") {
  const std::string uid = std::to_string(id);
  return {{"user_id", uid},
          {side == "following" ? "following_id" : "follower_id", uid},
          {"user_name", "Member " + uid},
          {"age", "3岁"},
          {"signature", "reads"},
          {"friend_status", std::stoi(status)}};
}

// Both ends are included: 11 to 12 gives two records, and a first above last gives an empty page.
std::vector<json> friendItems(int first, int last, const std::string& status,
                              const std::string& side = "following") {
  std::vector<json> out;
  for (int id = first; id <= last; ++id) out.push_back(friendItem(id, status, side));
  return out;
}

// The cursor in next is what the list sends as its following offset; "-1" marks the last page,
// after which no request goes out.
json page(const std::vector<json>& items, const json& next) {
  return {{"items", items}, {"next", next}};
}

// The follows and fans screen pushed over a plain screen, against a local service whose two
// lists answer by cursor from tables the tests fill; following and unfollowing answer 200
// unless told otherwise.
struct FollowsWorld {
  // Members are destroyed in reverse order, so the screen, navigation controller and window are
  // released before the service they talk to, and the test home goes last.
  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::RecordingStatisticsClient> statistics =
      std::make_shared<platform::RecordingStatisticsClient>();
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::NavigationController> nav;
  std::shared_ptr<YQUserFollowMainViewController> screen;
  using Pages = std::map<std::string, FakeAnswer>;
  // Keys are the offset as text. The handlers hold their own reference to the map, so entries
  // edited after open() count from the next request on.
  std::shared_ptr<Pages> follows = std::make_shared<Pages>();
  std::shared_ptr<Pages> fans = std::make_shared<Pages>();

  FollowsWorld() {
    // The address is stored under the test key only, so production mode has to be off for requests
    // to reach the fake service.
    platform::Config::shared().set("service.test", service.baseURL());
    YQGlobalConfig::setProductionMode(false);
    YQGlobalConfig::saveUserId("1001");
    YQAccessToken::manager().save("token-abc");
    platform::StatisticsClient::install(statistics);
    YQScreenMakers::userHomepage() = [](const std::string& userId) {
      auto page = std::make_shared<platform::ViewController>();
      page->setTitle("homepage " + userId);
      return page;
    };
    (*follows)["0"] = FakeAnswer::json(page({}, "-1"));
    (*fans)["0"] = FakeAnswer::json(page({}, "-1"));
    // Each table starts with one empty last page, so a test that fills only one list still gets a
    // valid answer for the other.
    servePages("/syw/v2/user/following", follows);
    servePages("/syw/v2/user/followers", fans);
    answerFollow("PUT", 200);
    answerFollow("DELETE", 200);
    nav = platform::NavigationController::make(std::make_shared<platform::ViewController>());
    window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 667});
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    driver.settle();
  }

  // Outstanding answers are awaited first, then the hook is cleared and the windows hidden.
  // Draining the main queue last lets queued work run while the fixture's members still exist,
  // because they are destroyed only after this body ends.
  ~FollowsWorld() {
    platform::testing::ServiceAnswers::wait();
    YQScreenMakers::userHomepage() = nullptr;
    for (const auto& shown : platform::Application::shared().windows()) shown->setHidden(true);
    platform::MainQueue::shared().runUntilIdle();
  }

  void servePages(const std::string& path, std::shared_ptr<Pages> pages) {
    service.on("GET", path, [pages](const platform::testing::RecordedRequest& request) {
      // Everything after "offset=" is taken as the cursor, so it has to be the last query
      // parameter. A request without it looks up "", and a cursor with no entry gets 404.
      auto at = request.target.find("offset=");
      auto offset = at == std::string::npos ? "" : request.target.substr(at + 7);
      auto found = pages->find(offset);
      return found == pages->end() ? FakeAnswer::empty(404) : found->second;
    });
  }

  // The pattern matches exactly one path segment after "following/", the member's id. Calling this
  // again for the same method changes the answer for later requests, which is how tests switch
  // from failure to success.
  void answerFollow(const std::string& method, int status) {
    service.on(method, "/syw/v2/user/following/[^/]+", FakeAnswer::json(json::object(), status));
  }

  // Pushing without animation and settling means the first follows page has been answered and
  // shown when this returns.
  void open() {
    screen = std::make_shared<YQUserFollowMainViewController>();
    nav->pushViewController(screen, false);
    settle();
  }

  // The first pass lets pending interface work send its requests, the wait holds until the answers
  // are in, and the second pass lets the screen handle them. Without the last pass a test would
  // read the rows from before the answer.
  void settle() {
    driver.settle();
    platform::testing::ServiceAnswers::wait();
    driver.settle();
  }

  // Returns the cursors in the order they were requested, so one comparison checks both which
  // pages were asked for and how often: {"0", "10"} means two requests and no repeat.
  std::vector<std::string> asked(const std::string& path) const {
    std::vector<std::string> offsets;
    for (const auto& request : service.requests("GET", path)) {
      auto at = request.target.find("offset=");
      offsets.push_back(at == std::string::npos ? "" : request.target.substr(at + 7));
    }
    return offsets;
  }

  std::vector<std::string> followIds() const { return ids(screen->followsController()->follows()); }
  std::vector<std::string> fanIds() const { return ids(screen->fansController()->fans()); }

  // A record without a user_id shows up as "?" in a failed comparison instead of being skipped, so
  // the positions still match the rows.
  static std::vector<std::string> ids(const YQUserFriendListViewController::Friends& list) {
    std::vector<std::string> out;
    for (const auto& record : list) out.push_back(record->user_id.value_or("?"));
    return out;
  }

  // The row is scrolled into view and laid out before its cell is asked for. The result is null if
  // the cell has another type, and callers dereference it directly, so the row must exist.
  std::shared_ptr<YQUserFollowCell> cell(YQUserFriendListViewController& list, int row) {
    auto path = platform::IndexPath::forRow(row, 0);
    list.tableView()->scrollToRowAtIndexPath(path, platform::ScrollPosition::Top, false);
    driver.settle();
    return std::dynamic_pointer_cast<YQUserFollowCell>(
        list.tableView()->cellForRowAtIndexPath(path));
  }

  // The search is limited to the tab bar, so the same text elsewhere on the screen cannot be hit.
  // A failed ASSERT leaves only this helper, not the calling test, which then goes on with the old
  // tab.
  void tapTab(const std::string& title) {
    ASSERT_TRUE(driver.tap(driver.findText(title, screen->navBar())));
    settle();
  }

  // Messages add up over the whole test in the order shown, so an expected list has to include the
  // earlier ones.
  std::vector<std::string> messages() { return driver.messages().texts(); }
};

// Takes the same inclusive bounds as friendItems, so equal arguments give the ids expected for
// that page.
std::vector<std::string> friendIds(int first, int last) {
  std::vector<std::string> out;
  for (int id = first; id <= last; ++id) out.push_back(std::to_string(id));
  return out;
}

// ---- The tab bar

TEST(YQColumnistNavBar, LaysOutEqualTabsAndMovesTheUnderlineOnEveryTap) {
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  auto bar = std::make_shared<YQColumnistNavBar>(std::vector<std::string>{"A", "B", "C"});
  bar->setFrame({0, 0, 300, 35});
  bar->layoutIfNeeded();
  ASSERT_EQ(bar->buttons().size(), 3u);
  // Three tabs share the width of 300, so the third starts at 200; the bar's height of 35 leaves
  // 34 for the buttons and 1 for the underline.
  EXPECT_EQ(bar->buttons()[2]->frame(), (platform::Rect{200, 0, 100, 34}));
  EXPECT_EQ(bar->lineView()->frame(), (platform::Rect{0, 34, 100, 1}));
  EXPECT_TRUE(bar->buttons()[0]->isSelected());
  EXPECT_EQ(bar->backgroundColor(), platform::Color::rgb(240, 240, 240));
  EXPECT_EQ(bar->lineView()->backgroundColor(), yq_themeColor());

  std::vector<std::pair<int, std::string>> calls;
  bar->setDidSelected(
      [&](int index, const std::string& title) { calls.emplace_back(index, title); });
  bar->buttonAction(*bar->buttons()[2]);
  EXPECT_EQ(bar->selectedIndex(), 2);
  EXPECT_TRUE(bar->buttons()[2]->isSelected());
  EXPECT_FALSE(bar->buttons()[0]->isSelected());
  EXPECT_EQ(bar->lineView()->frame().origin.x, 200);
  // The tab already selected calls back too; a tag past the titles is ignored.
  bar->buttonAction(*bar->buttons()[2]);
  // The tag, not the button's position, picks the index: with three titles 7 is out of range, so
  // this tap adds no call although the button sits at position 1.
  bar->buttons()[1]->setTag(7);
  bar->buttonAction(*bar->buttons()[1]);
  EXPECT_EQ(calls, (std::vector<std::pair<int, std::string>>{{2, "C"}, {2, "C"}}));

  // The same titles build nothing; other titles build the tabs anew, the first selected.
  auto first = bar->buttons()[0];
  bar->setItems({"A", "B", "C"});
  EXPECT_EQ(bar->buttons()[0], first);
  // Set before the titles change, because the check below reads the colour from newly built
  // buttons.
  bar->setItemColor(platform::Color::rgb(1, 2, 3));
  bar->setItems({"X", "Y"});
  ASSERT_EQ(bar->buttons().size(), 2u);
  // Holding the old button in `first` keeps its address in use, so a rebuilt button cannot compare
  // equal to it by chance.
  EXPECT_NE(bar->buttons()[0], first);
  EXPECT_TRUE(bar->buttons()[0]->isSelected());
  EXPECT_EQ(bar->buttons()[1]->attributedTitle()->attributesAt(0).foregroundColor,
            platform::Color::rgb(1, 2, 3));
  EXPECT_EQ(bar->lineView()->backgroundColor(), yq_themeColor()) << "keeps its colour";
  bar->setItems({});
  EXPECT_TRUE(bar->buttons().empty());
}

// ---- The screen

TEST(YQUserFollowMainViewController, OpensOnTheFollowsAndLoadsTheFansOnTheirFirstTab) {
  FollowsWorld world;
  (*world.follows)["0"] = FakeAnswer::json(page(friendItems(1, 3, "3"), "-1"));
  (*world.fans)["0"] = FakeAnswer::json(page(friendItems(7, 8, "2", "follower"), "-1"));
  world.open();
  auto& screen = *world.screen;
  EXPECT_EQ(screen.title(), "关注");
  EXPECT_EQ(screen.navBar()->frame().size.height, 35);
  // One point stays free between the tab bar and the content.
  EXPECT_EQ(screen.contentView()->frame().origin.y, screen.navBar()->frame().maxY() + 1);
  EXPECT_EQ(screen.currentController(), screen.followsController());
  EXPECT_EQ(world.followIds(), friendIds(1, 3));
  // The first row starts right under the tabs.
  EXPECT_EQ(screen.followsController()->tableView()->adjustedContentInset().top, 0);
  EXPECT_TRUE(world.asked("/syw/v2/user/followers").empty());
  EXPECT_TRUE(world.driver.findText("我关注的人"));
  // The tab title carries no count, even with three rows loaded.
  EXPECT_FALSE(world.driver.findText("我关注的人(3)"));

  world.tapTab("粉丝");
  EXPECT_EQ(screen.currentController(), screen.fansController());
  // Two tabs share the window's width of 375, so the underline of the second starts at 187.5.
  EXPECT_EQ(screen.navBar()->lineView()->frame().origin.x, 375.0 / 2);
  EXPECT_EQ(world.fanIds(), friendIds(7, 8));
  // The controller that was swapped out loses its parent but is kept by the screen with its rows,
  // which is why returning to it needs no request.
  EXPECT_EQ(screen.followsController()->parent(), nullptr);

  // Back and forth (and the shown tab again) reloads nothing and keeps the rows.
  world.tapTab("我关注的人");
  world.tapTab("我关注的人");
  world.tapTab("粉丝");
  EXPECT_EQ(world.asked("/syw/v2/user/following"), std::vector<std::string>({"0"}));
  EXPECT_EQ(world.asked("/syw/v2/user/followers"), std::vector<std::string>({"0"}));
  EXPECT_EQ(world.fanIds(), friendIds(7, 8));
  EXPECT_EQ(screen.fansController()->view()->superview(), screen.contentView());
  // Each switch has to take the previous list's view out; otherwise views would pile up in the
  // content area.
  EXPECT_EQ(screen.contentView()->subviews().size(), 1u);
}

// ---- The lists

TEST(YQUserFollowsViewController, PagesToTheEndThenShowsNoMoreAndARefreshStartsAgain) {
  FollowsWorld world;
  (*world.follows)["0"] = FakeAnswer::json(page(friendItems(1, 10, "3"), "10"));
  (*world.follows)["10"] = FakeAnswer::json(page(friendItems(11, 12, "1"), "-1"));
  world.open();
  auto list = world.screen->followsController();
  // The cursor from the answer is stored and becomes the offset of the next request.
  EXPECT_EQ(list->currentIndex(), "10");
  list->loadFollows();
  world.settle();
  EXPECT_EQ(world.followIds(), friendIds(1, 12));
  EXPECT_EQ(list->currentIndex(), "-1");
  // With the cursor at "-1" this shows the message and sends nothing, so the recorded offsets
  // below stop at "10".
  list->loadFollows();
  world.settle();
  EXPECT_EQ(world.messages(), std::vector<std::string>({"没有更多数据了~~"}));
  EXPECT_EQ(world.asked("/syw/v2/user/following"), std::vector<std::string>({"0", "10"}));

  (*world.follows)["0"] = FakeAnswer::json(page(friendItems(5, 6, "3"), "-1"));
  list->refreshFollows();
  world.settle();
  EXPECT_EQ(world.followIds(), friendIds(5, 6));
  // The begin event is logged once for the opened screen; further pages and the refresh add no
  // event.
  EXPECT_EQ(world.statistics->events(), std::vector<std::string>({"begin user.follow"}));
}

TEST(YQUserFollowsViewController, APageAskedBeforeARefreshOnlyStopsTheSpinners) {
  FollowsWorld world;
  (*world.follows)["0"] = FakeAnswer::json(page(friendItems(1, 10, "3"), "10"));
  (*world.follows)["10"] = FakeAnswer::json(page(friendItems(11, 12, "3"), "-1")).after(0.3);
  world.open();
  auto list = world.screen->followsController();
  list->footer()->beginRefreshing();  // asks for "10", answered late
  (*world.follows)["0"] = FakeAnswer::json(page(friendItems(21, 22, "3"), "20"));
  // The entry for "0" was replaced after the first load, so the refresh brings other rows while
  // the request for "10" is still open.
  list->refreshFollows();
  world.settle();
  // The delayed page with members 11 and 12 arrives after the refreshed one and must be dropped:
  // its rows are not appended, and its "-1" does not overwrite the cursor "20".
  EXPECT_EQ(world.followIds(), friendIds(21, 22));
  EXPECT_EQ(list->currentIndex(), "20");
  // The dropped answer still has to end the footer's spinner, or the footer would stay in its
  // refreshing state.
  EXPECT_FALSE(list->footer()->isRefreshing());
  EXPECT_FALSE(list->refreshControl()->isRefreshing());
}

TEST(YQUserFollowsViewController, FailuresAndEmptyPagesDecideThePlaceholder) {
  FollowsWorld world;
  (*world.follows)["0"] = FakeAnswer::json(page(friendItems(1, 10, "3"), "10"));
  (*world.follows)["10"] = FakeAnswer::empty(500);
  world.open();
  auto list = world.screen->followsController();
  auto table = list->tableView();
  EXPECT_FALSE(table->isEmptyDataSetVisible());

  // A failed later page keeps the rows and starts again from the first page.
  list->loadFollows();
  world.settle();
  EXPECT_EQ(world.followIds(), friendIds(1, 10));
  EXPECT_EQ(list->currentIndex(), "0");
  // A failed load is silent, unlike a failed unfollow, which shows a message.
  EXPECT_TRUE(world.messages().empty());

  // A failed first page empties the list and shows the placeholder.
  (*world.follows)["0"] = FakeAnswer::empty(500);
  list->refreshFollows();
  world.settle();
  EXPECT_TRUE(world.followIds().empty());
  // ASSERT stops the test here because the placeholder view is dereferenced next.
  ASSERT_TRUE(table->isEmptyDataSetVisible());
  auto placeholder = table->emptyDataSetView();
  EXPECT_EQ(placeholder->titleLabel()->text(), "你还没有关注的人哦");
  EXPECT_EQ(placeholder->imageView()->image()->name(), "user-follow-no-data");
  EXPECT_EQ(placeholder->verticalOffset(), -100);
}

TEST(YQUserFollowsViewController, UnfollowAsksThenRemovesEveryEqualRowWithoutThePlaceholder) {
  FollowsWorld world;
  // The same member comes again on the second page.
  (*world.follows)["0"] = FakeAnswer::json(page({friendItem(1, "3"), friendItem(2, "1")}, "2"));
  (*world.follows)["2"] = FakeAnswer::json(page({friendItem(2, "1")}, "-1"));
  world.open();
  auto list = world.screen->followsController();
  list->loadFollows();
  world.settle();
  // Loading does not filter duplicates: rows 1 and 2 hold the same member, which sets up the
  // removal below.
  ASSERT_EQ(world.followIds(), std::vector<std::string>({"1", "2", "2"}));

  // "取消" changes nothing.
  world.cell(*list, 1)->followAction();
  world.settle();
  auto alert = world.driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "确定要取消关注？");
  EXPECT_EQ(alert->preferredStyle(), platform::AlertControllerStyle::Alert);
  ASSERT_TRUE(world.driver.answerAlert("取消"));
  world.settle();
  EXPECT_TRUE(world.service.requests("DELETE", "/syw/v2/user/following/.*").empty());

  // A failure keeps the rows; a success removes both copies.
  world.answerFollow("DELETE", 500);
  world.cell(*list, 1)->followAction();
  world.settle();
  world.driver.answerAlert("确定");
  world.settle();
  EXPECT_EQ(world.followIds(), std::vector<std::string>({"1", "2", "2"}));
  world.answerFollow("DELETE", 200);
  // Row 2 is the second copy this time. Row 1 has to go as well, so removal goes by record
  // equality and not by row: both copies share user_id, name and following_id.
  world.cell(*list, 2)->followAction();
  world.settle();
  world.driver.answerAlert("确定");
  world.settle();
  EXPECT_EQ(world.followIds(), std::vector<std::string>({"1"}));
  EXPECT_EQ(world.service.lastRequest()->path, "/syw/v2/user/following/2");
  // The cancelled alert left no message, so only the failed and the successful unfollow appear.
  EXPECT_EQ(world.messages(), std::vector<std::string>({"取消失败", "已取消关注"}));

  // Even the status "3" asks; the last row gone leaves no placeholder until the next load.
  world.cell(*list, 0)->followAction();
  world.settle();
  world.driver.answerAlert("确定");
  world.settle();
  EXPECT_TRUE(world.followIds().empty());
  EXPECT_FALSE(list->tableView()->isEmptyDataSetVisible());
  (*world.follows)["0"] = FakeAnswer::json(page({}, "-1"));
  list->refreshFollows();
  world.settle();
  EXPECT_TRUE(list->tableView()->isEmptyDataSetVisible());
}

TEST(YQUserFansViewController, TheButtonActsByTheFollowStateAndTheRowStays) {
  FollowsWorld world;
  (*world.fans)["0"] =
      FakeAnswer::json(page({friendItem(1, "2", "follower"), friendItem(2, "3", "follower"),
                             friendItem(3, "1", "follower"), friendItem(4, "0", "follower"),
                             friendItem(5, "9", "follower")},
                            "-1"));
  world.open();
  world.tapTab("粉丝");
  auto list = world.screen->fansController();
  // Reads the record anew on each call, so it shows the state after the latest action.
  auto status = [&](int row) { return list->fans()[row]->friend_status.value_or("?"); };

  // "2" follows back at once.
  world.cell(*list, 0)->followAction();
  world.settle();
  EXPECT_FALSE(world.driver.visibleAlert());
  // The table still answers "2" for this member, so "3" can only come from the screen changing its
  // own record after the successful PUT.
  EXPECT_EQ(status(0), "3");
  EXPECT_EQ(world.cell(*list, 0)->followButton()->image()->name(), "user-follow-mutual");
  EXPECT_EQ(world.service.lastRequest()->method, "PUT");
  EXPECT_EQ(world.service.lastRequest()->path, "/syw/v2/user/following/1");

  // "3" and "1" ask first.
  for (int row : {1, 2}) {
    // Row 1 starts as "3" and row 2 as "1"; after the confirmed unfollow both end at "2", the
    // state that offers to follow back.
    world.cell(*list, row)->followAction();
    world.settle();
    ASSERT_TRUE(world.driver.answerAlert("确定"));
    world.settle();
    EXPECT_EQ(status(row), "2");
    EXPECT_EQ(world.cell(*list, row)->followButton()->image()->name(), "user-follow-add");
  }
  // Other states do nothing.
  const auto sent = world.service.requestCount();
  world.cell(*list, 3)->followAction();
  world.cell(*list, 4)->followAction();
  world.settle();
  EXPECT_FALSE(world.driver.visibleAlert());
  EXPECT_EQ(world.service.requestCount(), sent);

  world.answerFollow("PUT", 500);
  // Row 1 became "2" in the loop above, so this tap follows at once without an alert. The 500 has
  // to leave that state unchanged.
  world.cell(*list, 1)->followAction();
  world.settle();
  EXPECT_EQ(status(1), "2");
  // Unlike the follows list, unfollowing here keeps the row, because the member is still a fan.
  EXPECT_EQ(world.fanIds(), friendIds(1, 5));
  EXPECT_EQ(world.messages(),
            std::vector<std::string>({"关注成功", "取消成功", "取消成功", "关注失败"}));
}

TEST(YQUserFansViewController, AnEmptyListShowsItsPlaceholderAndARowOpensTheFansHomepage) {
  FollowsWorld world;
  world.open();
  world.tapTab("粉丝");
  auto list = world.screen->fansController();
  ASSERT_TRUE(list->tableView()->isEmptyDataSetVisible());
  EXPECT_EQ(list->tableView()->emptyDataSetView()->titleLabel()->text(), "你还没有粉丝哦");

  (*world.fans)["0"] = FakeAnswer::json(page({friendItem(42, "2", "follower")}, "-1"));
  list->refreshFans();
  world.settle();
  // The selection handler is called directly, so this checks what it opens and not the touch on
  // the row.
  list->didSelectRowAtIndexPath(*list->tableView(), platform::IndexPath::forRow(0, 0));
  world.settle();
  EXPECT_EQ(world.nav->topViewController()->title(), "homepage 42");
}

TEST(YQUserFollowsViewController, ARowOpensTheFollowedUsersHomepage) {
  FollowsWorld world;
  (*world.follows)["0"] = FakeAnswer::json(page({friendItem(9, "1")}, "-1"));
  world.open();
  // Taps the visible name that friendItem builds from the id, so the touch has to reach the row
  // and select it.
  ASSERT_TRUE(world.driver.tap("Member 9"));
  world.settle();
  EXPECT_EQ(world.nav->topViewController()->title(), "homepage 9");
}

// ---- The row and its record

TEST(YQUserFollowCell, ShowsBlanksForMissingLinesAndTheImageOfEachState) {
  platform::testing::TestHome home;
  auto made = std::make_shared<YQUserFollowCell>(platform::TableViewCellStyle::Subtitle,
                                                 "YQUserFollowCell");
  auto& cell = *made;
  // Subtitle was passed in, yet the cell reports Default: it does not take over the style it is
  // given.
  EXPECT_EQ(cell.style(), platform::TableViewCellStyle::Default);
  // The record has nothing but a status, so each text line falls back to a single space, not to an
  // empty string.
  cell.updateWithModel(YQFriendModel::fromJSON({{"friend_status", 1}}));
  EXPECT_EQ(cell.nameLabel()->text(), " ");
  EXPECT_EQ(cell.babyLabel()->text(), " ");
  EXPECT_EQ(cell.descLabel()->text(), " ");
  // The status may come as a number or as text: 1 and "1" give the same image. States 0 and 2
  // share the add image, and the unknown 7 falls back to the image of 1.
  const std::vector<std::pair<json, std::string>> cases = {
      {1, "user-flollow-added"}, {3, "user-follow-mutual"},   {0, "user-follow-add"},
      {2, "user-follow-add"},    {"1", "user-flollow-added"}, {7, "user-flollow-added"},
  };
  for (const auto& [status, image] : cases) {
    cell.updateWithModel(YQFriendModel::fromJSON({{"friend_status", status}}));
    EXPECT_EQ(cell.followButton()->image()->name(), image) << status.dump();
  }

  int taps = 0;
  cell.setFollowAction([&] { ++taps; });
  cell.followButton()->sendActions(platform::ControlEventTouchUpInside);
  // Reuse has to drop the action, or a recycled row would fire the one set for its earlier member;
  // the second tap therefore leaves the count at 1.
  cell.prepareForReuse();
  cell.followButton()->sendActions(platform::ControlEventTouchUpInside);
  EXPECT_EQ(taps, 1);
}

TEST(YQFriendModel, EqualByUserNameAndFollowedIdAndDatesFromSeconds) {
  auto a = YQFriendModel::fromJSON(
      {{"user_id", "1"}, {"user_name", "Ann"}, {"following_id", "9"}, {"age", 3}});
  auto b = YQFriendModel::fromJSON(
      {{"user_id", "1"}, {"user_name", "Ann"}, {"following_id", "9"}, {"friend_status", 3}});
  auto noFollowing = YQFriendModel::fromJSON({{"user_id", "1"}, {"user_name", "Ann"}});
  auto copy = YQFriendModel::fromJSON({{"user_id", "1"}, {"user_name", "Ann"}});
  // The records differ in age and friend_status, which equality ignores. The hashes must agree
  // too, since equal records with different hashes would break hashed lookups.
  EXPECT_TRUE(*a == *b);
  EXPECT_EQ(a->hash(), b->hash());
  // The number 3 in the JSON is stored as the text "3".
  EXPECT_EQ(a->age, "3");
  // Without a following_id two records with the same id and name are not equal; only the
  // comparison of an object with itself still holds.
  EXPECT_FALSE(*noFollowing == *copy);
  EXPECT_TRUE(*noFollowing == *noFollowing);
  auto dated = YQFriendModel::fromJSON({{"create_at", 1.5}});
  ASSERT_TRUE(dated->create_at);
  // The value counts seconds since 1970, and its fraction is kept.
  EXPECT_DOUBLE_EQ(dated->create_at->secondsSince1970, 1.5);
}

}  // namespace
