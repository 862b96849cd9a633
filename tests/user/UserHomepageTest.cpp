/*
 * Tests another user's homepage against a fake service: the header, the follow button, the lists
 * of all records and of one child, paging and the navigation bar. HomepageWorld registers the
 * profile and list answers, and open() pushes the page and waits for its first records. Tests then
 * act by tapping named views or calling the table's delegate methods, and check both what is shown
 * and how many requests were made. Where the order of answers matters, one is held back and
 * released later.
 */
#include <gtest/gtest.h>

#include "../usercells/TimelineTestWorld.h"
#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoDetailViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NavigationBar.h"
#include "records/YQBabyModel.h"
#include "records/YQUserHomePageModel.h"
#include "user/YQUserHomepageViewController.h"
#include "usercells/YQUserDiaryBabyBarView.h"
#include "usercells/YQUserDiaryBabyView.h"
#include "usercells/YQUserHomepageBabyProfileCell.h"
#include "usercells/YQUserHomepageColumnistArticleCell.h"
#include "usercells/YQUserHomepageDiaryMediaCell.h"
#include "usercells/YQUserHomepageDiaryTextCell.h"

using nlohmann::json;
using platform::testing::FakeAnswer;
using platform::testing::RecordedRequest;
using usertest::record;

namespace {

// All four paths carry the id 1002 that open() gives the page; kLeo also carries child 21 from
// profile(). A change to either id must be made in both places.
constexpr const char* kProfile = "/syw/v2/users/1002/profile/userinfo";
constexpr const char* kHomeAll = "/syw/v2/users/1002/contents";
constexpr const char* kLeo = "/syw/v2/users/1002/babies/21/contents";
constexpr const char* kFollow = "/syw/v2/user/following/1002";

// Builds the homepage answer. A null status leaves friend_status out altogether, which differs
// from sending a value the page could read; `babies` false likewise leaves out babyInfo.
json profile(const json& status, bool columnist, bool babies) {
  json answer = {{"userInfo",
                  {{"user_id", "1002"},
                   {"user_name", "lily"},
                   {"is_columnist", columnist ? "1" : "0"},
                   {"province", "浙江"},
                   {"city", "杭州"},
                   {"content_count", 12},
                   {"follow_count", 3}}}};
  // The status keeps its JSON type, so a test can send 3 as a number or "1" as text.
  if (!status.is_null()) answer["friend_status"] = status;
  if (babies) {
    answer["babyInfo"] = json::array({{{"baby_id", "21"}, {"name", "Leo"}, {"read_rank", "80%"}},
                                      {{"baby_id", "22"}, {"name", "Ann"}}});
  }
  return answer;
}

// The answers are registered before a page exists, because opening it starts the requests. A test
// may register another answer for the same path afterwards to replace one for later requests.
struct HomepageWorld : usertest::SignedInWorld {
  explicit HomepageWorld(const json& answer = profile(3, false, true), double width = 375)
      : SignedInWorld(width) {
    service.on("GET", kProfile, FakeAnswer::json(answer));
    service.on("GET", kHomeAll, [](const RecordedRequest& request) {
      // Two pages: the first holds records 1 and 2 and names 2 as the next offset. The request
      // with offset=2 gets record 3 and next -1, which marks the end.
      if (request.target.find("offset=2") != std::string::npos) {
        return FakeAnswer::json({{"items", json::array({record("3", "2")})}, {"next", -1}});
      }
      return FakeAnswer::json(
          {{"items", json::array({record("1", "1"), record("2", "5")})}, {"next", 2}});
    });
    // Child 21 has a single page, so its list is at its end as soon as it loads.
    service.on("GET", kLeo,
               FakeAnswer::json({{"items", json::array({record("7", "5")})}, {"next", -1}}));
  }
  // A plain screen goes in first so that the homepage is pushed above it and the bar has a back
  // button. The result of the wait is not returned, so a test whose list should stay empty builds
  // the page itself.
  std::shared_ptr<YQUserHomepageViewController> open() {
    screen = std::make_shared<YQUserHomepageViewController>("1002");
    show(std::make_shared<platform::ViewController>());
    nav->pushViewController(screen, false);
    driver.settle();
    waitFor([&] { return !screen->articles().empty(); });
    return screen;
  }
  // Counts the GET requests for a path so far; tests compare two counts to show that an action
  // asked for nothing.
  std::size_t asked(const char* path) const { return service.requests("GET", path).size(); }
  // Set by open() and null until then.
  std::shared_ptr<YQUserHomepageViewController> screen;
};

// Checks the header against the default profile: content_count 12 and follow_count 3 become "文章12
// 粉丝3". The two first records also fix the row kinds, a media cell for type "1" and a text cell
// for type "5".
TEST(UserHomepageTest, HeaderCountersAndTheBar) {
  HomepageWorld world;
  auto page = world.open();
  ASSERT_TRUE(page->userInfo());
  EXPECT_EQ(page->nameLabel()->text(), "lily");
  EXPECT_EQ(page->countLabel()->text(), "文章12  粉丝3");
  EXPECT_EQ(page->twitterLabel()->text(), "  ");
  EXPECT_EQ(page->locationLabel()->text(), "浙江  杭州");
  // The header with the children's bar is 337 high; without children it is 248, as the short
  // header test checks.
  EXPECT_EQ(page->tableView()->tableHeaderView()->frame().size.height, 337);
  EXPECT_EQ(page->babyView()->babyViews()[0]->nameLabel()->text(), "全部文章");
  EXPECT_EQ(page->followButton()->frame().size, (platform::Size{70, 24}));
  EXPECT_TRUE(std::dynamic_pointer_cast<YQUserHomepageDiaryMediaCell>(
      page->tableView()->cellForRowAtIndexPath({0, 0})));
  EXPECT_TRUE(std::dynamic_pointer_cast<YQUserHomepageDiaryTextCell>(
      page->tableView()->cellForRowAtIndexPath({0, 1})));
  EXPECT_EQ(page->heightForRowAtIndexPath(*page->tableView(), {0, 0}), 99);
}

// The counters show whole counts only: what is no count (negative, past 64 bits, a word,
// missing) reads as 0, never as its raw text.
TEST(UserHomepageTest, CountersShowWholeCountsOnly) {
  struct Case {
    json contents;
    json fans;
    std::string shown;
  };
  // The counts are read by value, not by JSON type: the text "40" gives 40 and 7.0 gives 7, while
  // 2.5 and "many" give 0. The largest signed 64-bit value must come through with every digit,
  // which a detour through a double would lose.
  const std::vector<Case> cases = {
      {-1, 1e308, "文章0  粉丝0"},
      {json(), "40", "文章0  粉丝40"},
      {9223372036854775807LL, "many", "文章9223372036854775807  粉丝0"},
      {7.0, 2.5, "文章7  粉丝0"},  // a fraction is no count: unreadable, never cut
  };
  for (const auto& c : cases) {
    json answer = profile(3, false, false);
    // A null case stands for the missing field, so the key is erased instead of being sent as
    // null.
    if (c.contents.is_null()) {
      answer["userInfo"].erase("content_count");
    } else {
      answer["userInfo"]["content_count"] = c.contents;
    }
    answer["userInfo"]["follow_count"] = c.fans;
    // Names the failing case by its JSON; each case gets a fresh world, so no stored state carries
    // over.
    SCOPED_TRACE(answer["userInfo"].dump());
    HomepageWorld world(answer);
    auto page = world.open();
    EXPECT_EQ(page->countLabel()->text(), c.shown);
  }
}

// With babyInfo absent the bar is not merely empty but has no superview. The missing friend_status
// also makes the button offer to follow.
TEST(UserHomepageTest, WithoutChildrenTheShortHeader) {
  HomepageWorld world(profile(nullptr, false, false));
  auto page = world.open();
  EXPECT_EQ(page->tableView()->tableHeaderView()->frame().size.height, 248);
  EXPECT_FALSE(page->babyView()->superview());
  EXPECT_EQ(page->followButton()->attributedTitle()->string(), "+ 关注");
}

// Each case starts from one friend_status, taps the button and checks the call, the message and
// the new state. On success the title flips and the stored status becomes "0" or "1"; on failure
// both stay as they were. For the null status, `stored` is "" because the record still has no
// value.
TEST(UserHomepageTest, FollowStatesAndBothCalls) {
  struct Case {
    json status;
    const char* method;
    int answer;
    std::string message;
    std::string after;
    std::string stored;
  };
  // Statuses 3 and "1" count as followed, so the tap sends DELETE; 2 and a missing status count as
  // not followed, so it sends PUT. Each method is tried with one success and one error code.
  const Case cases[] = {
      {3, "DELETE", 200, "取消成功", "+ 关注", "0"},
      {"1", "DELETE", 500, "取消失败", "- 取消关注", "1"},
      {2, "PUT", 200, "关注成功", "- 取消关注", "1"},
      {nullptr, "PUT", 403, "关注失败", "+ 关注", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status.dump());
    HomepageWorld world(profile(c.status, false, true));
    world.service.on(c.method, kFollow, FakeAnswer::json(json::object(), c.answer));
    auto page = world.open();
    // These are JSON comparisons, so the type matters: 3 matches the number and "1" the text. A
    // new case written as the number 1 would be taken as not followed here.
    const bool followed = c.status == 3 || c.status == "1";
    EXPECT_EQ(page->followButton()->attributedTitle()->string(),
              followed ? "- 取消关注" : "+ 关注");
    EXPECT_EQ(page->followButton()->backgroundColor(),
              followed ? platform::Color::rgb(179, 179, 179) : platform::Color::rgb(240, 104, 105));
    // The sign is larger than the words.
    EXPECT_EQ(page->followButton()->attributedTitle()->attributesAt(0).font->size(), 18);
    // Index 0 is the sign and index 1 the space, so index 2 is the first character of the words in
    // both titles.
    EXPECT_EQ(page->followButton()->attributedTitle()->attributesAt(2).font->size(), 13);
    ASSERT_TRUE(world.driver.tapName("follow"));
    ASSERT_TRUE(world.waitFor([&] { return world.hasMessage(c.message); }));
    EXPECT_EQ(page->followButton()->attributedTitle()->string(), c.after);
    EXPECT_EQ(page->userInfo()->friend_status.value_or(""), c.stored);
    EXPECT_EQ(world.service.requests(c.method, kFollow).size(), 1u);
    // The homepage record is not asked again.
    EXPECT_EQ(world.asked(kProfile), 1u);
  }
}

// Choosing a child turns one section into two: section 0 holds the child's card and section 1 that
// child's records. Choosing all goes back to the one section of records loaded before.
TEST(UserHomepageTest, AChildsCardTitleAndRecordsThenAllAgainWithoutARequest) {
  HomepageWorld world;
  auto page = world.open();
  ASSERT_TRUE(world.driver.tapName("baby-21"));
  ASSERT_TRUE(world.waitFor([&] { return page->babyArticles().size() == 1; }));
  auto& table = *page->tableView();
  EXPECT_EQ(page->numberOfSectionsInTableView(table), 2);
  auto card =
      std::dynamic_pointer_cast<YQUserHomepageBabyProfileCell>(table.cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(card);
  EXPECT_EQ(card->nameDescLabel()->text(), "Leo");
  EXPECT_EQ(page->heightForRowAtIndexPath(table, {0, 0}), 210);
  EXPECT_EQ(page->heightForHeaderInSection(table, 1), 60);
  EXPECT_TRUE(world.driver.findText("宝宝学习记录"));
  EXPECT_TRUE(
      std::dynamic_pointer_cast<YQUserHomepageDiaryTextCell>(table.cellForRowAtIndexPath({1, 0})));
  // The card opens nothing; a record does.
  page->didSelectRowAtIndexPath(table, {0, 0});
  EXPECT_EQ(world.nav->topViewController(), page);
  // Row 0 of section 1 is record 7 of type "5", a text record, which opens the detail of type 0.
  page->didSelectRowAtIndexPath(table, {1, 0});
  auto detail =
      std::dynamic_pointer_cast<YQContentDetailViewController>(world.nav->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->type(), 0);
  // The detail is taken off so that the homepage is on top again for the next selection.
  world.nav->popViewController(false);
  world.driver.settle();

  // The count is taken just before the switch, so equality afterwards shows that the two rows came
  // from the list kept in the page.
  const auto asked = world.asked(kHomeAll);
  page->babyView()->selectedAll();
  EXPECT_EQ(page->numberOfSectionsInTableView(table), 1);
  EXPECT_EQ(page->numberOfRowsInSection(table, 0), 2);
  EXPECT_EQ(world.asked(kHomeAll), asked);
  // A pictures record opens the detail of type 1.
  page->didSelectRowAtIndexPath(table, {0, 0});
  detail = std::dynamic_pointer_cast<YQContentDetailViewController>(world.nav->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->type(), 1);
}

// The two lists end differently: the end of all records disables the footer, the end of a child's
// list leaves it enabled. In both cases a further pull must send no request.
TEST(UserHomepageTest, FootersAtTheEndOfEachList) {
  HomepageWorld world;
  auto page = world.open();
  auto footer = page->loadMoreFooter();
  footer->beginRefreshing();
  // Two records from the first page and one from the second make 3, and next -1 is kept as the
  // index "-1".
  ASSERT_TRUE(world.waitFor([&] { return page->articles().size() == 3; }));
  EXPECT_EQ(page->articlesIndex(), "-1");
  // At the end of all records the footer turns off until the next reload.
  const auto all = world.asked(kHomeAll);
  footer->beginRefreshing();
  EXPECT_FALSE(footer->isEnabled());
  // A child's end keeps it on, and asks nothing either.
  ASSERT_TRUE(world.driver.tapName("baby-21"));
  // The footer is shared by both lists, so choosing a child has to enable it again after the other
  // list turned it off.
  EXPECT_TRUE(footer->isEnabled());
  ASSERT_TRUE(world.waitFor([&] { return page->babyArticlesIndex() == "-1"; }));
  const auto leo = world.asked(kLeo);
  footer->beginRefreshing();
  // The pause gives an unwanted request time to reach the service before the counts are compared.
  world.pause(0.1);
  EXPECT_TRUE(footer->isEnabled());
  EXPECT_FALSE(footer->isRefreshing());
  EXPECT_EQ(world.asked(kLeo), leo);
  EXPECT_EQ(world.asked(kHomeAll), all);
}

// Child 21 is chosen first but answers last. Its late page must change neither the records, the
// current child nor the selection of child 22.
TEST(UserHomepageTest, AnEarlierChildsAnswerIsDropped) {
  HomepageWorld world;
  auto page = world.open();
  // Replaces child 21's answer with one that stays back until release(). Waiting for the request
  // below makes sure it was sent before child 22 is chosen.
  world.service.on("GET", kLeo, [&](const RecordedRequest&) {
    return world.held({{"items", json::array({record("7", "5")})}, {"next", -1}});
  });
  world.service.on("GET", "/syw/v2/users/1002/babies/22/contents",
                   FakeAnswer::json({{"items", json::array({record("9", "1")})}, {"next", -1}}));
  ASSERT_TRUE(world.driver.tapName("baby-21"));
  ASSERT_TRUE(world.waitForRequests("GET", kLeo, 1));
  // Between the choice and its page nothing beyond the list is read.
  EXPECT_EQ(page->numberOfRowsInSection(*page->tableView(), 1), 0);
  ASSERT_TRUE(world.driver.tapName("baby-22"));
  ASSERT_TRUE(world.waitFor([&] { return page->babyArticles().size() == 1; }));
  world.release();
  // Time for the released answer to arrive; without it the checks could pass before the page had a
  // chance to mishandle it.
  world.pause(0.3);
  ASSERT_EQ(page->babyArticles().size(), 1u);
  EXPECT_EQ(page->babyArticles()[0]->content_id, "9");
  EXPECT_EQ(page->currentBaby()->baby_id, "22");
  // The index counts from the first child: 21 is 0 and 22 is 1.
  EXPECT_EQ(page->babyView()->selectedIndex(), 1);
}

// For a columnist the list of all records uses article cells whose height is measured, so the row
// is only required to exceed the 99 of an ordinary row. The narrow width of 320 is passed to the
// world.
TEST(UserHomepageTest, AColumnistsAllListUsesMeasuredArticleRows) {
  HomepageWorld world(profile(0, true, true), 320);
  auto page = world.open();
  auto& table = *page->tableView();
  auto row = std::dynamic_pointer_cast<YQUserHomepageColumnistArticleCell>(
      table.cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(row);
  EXPECT_TRUE(world.driver.findText("阅读全文"));
  EXPECT_GT(*page->heightForRowAtIndexPath(table, {0, 0}), 99);
  // The same columnist's child list shows time-line rows.
  ASSERT_TRUE(world.driver.tapName("baby-21"));
  ASSERT_TRUE(world.waitFor([&] { return page->babyArticles().size() == 1; }));
  EXPECT_EQ(page->heightForRowAtIndexPath(table, {1, 0}), 99);
}

// The bar follows the scroll offset in both directions. At 148 it is still translucent with a
// white back button; at 149 it is opaque with a dark one. An offset of -40 is brought back to 0,
// which also restores the translucent look.
TEST(UserHomepageTest, TheBarTurnsOpaquePastTheHeader) {
  HomepageWorld world;
  auto page = world.open();
  auto bar = world.nav->navigationBar();
  // The colour of the back button the bar draws.
  auto buttonColour = [&]() -> std::optional<platform::Color> {
    auto back = bar->backButton();
    return back ? back->titleColor(platform::ControlStateNormal) : std::nullopt;
  };
  EXPECT_TRUE(bar->isTranslucent());
  EXPECT_EQ(buttonColour(), platform::Color::white());
  page->tableView()->setContentOffset({0, 148});
  EXPECT_TRUE(bar->isTranslucent());
  EXPECT_EQ(buttonColour(), platform::Color::white());
  page->tableView()->setContentOffset({0, 149});
  EXPECT_FALSE(bar->isTranslucent());
  EXPECT_EQ(buttonColour(), platform::Color::rgb(51, 51, 51));
  page->tableView()->setContentOffset({0, -40});
  EXPECT_EQ(page->tableView()->contentOffset().y, 0);
  EXPECT_TRUE(bar->isTranslucent());
  EXPECT_EQ(buttonColour(), platform::Color::white());
}

// A profile answer without user_id is treated as no user at all, even though a name and a status
// came with it. The page keeps no user, shows no name and does not go on to ask for records.
TEST(UserHomepageTest, AnAnswerWithoutUserIdLeavesTheEmptyHeader) {
  HomepageWorld world({{"userInfo", {{"user_name", "lily"}}}, {"friend_status", 1}});
  // open() is not used because it waits for records, and none come here.
  auto page = std::make_shared<YQUserHomepageViewController>("1002");
  world.show(page);
  ASSERT_TRUE(world.waitForRequests("GET", kProfile, 1));
  world.pause(0.3);
  EXPECT_FALSE(page->userInfo());
  EXPECT_EQ(page->nameLabel()->text(), "");
  EXPECT_EQ(world.asked(kHomeAll), 0u);
  // The follow button has no user to follow: no call, no message.
  ASSERT_TRUE(world.driver.tapName("follow"));
  world.pause(0.2);
  // Checked after a pause, so a request sent late would still be seen.
  EXPECT_TRUE(world.service.requests("PUT", kFollow).empty());
}

}  // namespace
