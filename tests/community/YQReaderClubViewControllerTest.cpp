/*
 * Tests the feed screen from its requests to its rows: loading and paging, the cache of each
 * account, likes, follows, and the screens and viewers that taps open. A test scripts a fake
 * service through FeedFixture, opens the screen, acts by taps or direct calls, settles, and then
 * compares requests, records, rows and messages. Page answers are keyed by the offset asked for,
 * "0" being the first page and "-1" the cursor after the last. Answers, cached records and the
 * account have to be in place before the screen opens. Cache writes finish later than the page
 * that causes them, so tests wait for them before reading the store.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "FeedFixture.h"
#include "community/YQReaderClubAudioCell.h"
#include "community/YQReaderClubPictureCell.h"
#include "community/YQReaderClubTextCell.h"
#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoDetailViewController.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationItem.h"
#include "publish/YQUploadManager.h"
#include "publish/YQWriteRecordNavView.h"
#include "records/YQUserModel.h"
#include "widgets/FCKPhotoView.h"

using nlohmann::json;

namespace {

// One constant serves as the table's name and as the start of the row key, to which the account id
// is added.
constexpr const char* kTable = YQReaderClubViewController::kCacheKey;
// The cache of the fixture's account "1001".
const std::string kFeedCacheKey = std::string(kTable) + "_1001";

// Stores records as the feed's cache.
void storeCache(const std::vector<json>& items) {
  std::vector<std::shared_ptr<YQContentModel>> records;
  for (const auto& item : items) records.push_back(YQContentModel::fromJSON(item));
  YQDBManager::manager().insertObject(YQDBObject(records), kFeedCacheKey, kTable);
}

// Reads the row of account "1001" only. No stored object gives an empty list, and the early return
// keeps front() from being called on an empty vector. A record without an id shows as "?".
std::vector<std::string> cachedIds() {
  auto stored = YQDBManager::manager().objectForKey(kFeedCacheKey, kTable).valueOrEvenIfUnknown({});
  std::vector<std::string> ids;
  if (stored.empty()) return ids;
  for (const auto& record : stored.front().records<YQContentModel>()) {
    ids.push_back(record->content_id.value_or("?"));
  }
  return ids;
}

// Both ends are included: idRange(1, 3) gives "1", "2", "3".
std::vector<std::string> idRange(int first, int last) {
  std::vector<std::string> out;
  for (int id = first; id <= last; ++id) out.push_back(std::to_string(id));
  return out;
}

// With nothing cached the request goes out without the clock being advanced. The failed answer
// leaves the cursor at "0", so the next load asks for the first page again.
TEST(YQReaderClubViewController, FirstVisitWithoutCacheAsksAtOnceAndAFailureShowsNothing) {
  FeedFixture world;
  world.answerPage("0", json::object(), 500);
  auto screen = world.open();
  EXPECT_EQ(screen->title(), "阅读圈");
  EXPECT_EQ(world.askedOffsets(), std::vector<std::string>({"0"}));
  EXPECT_TRUE(screen->contents().empty());
  EXPECT_EQ(screen->currentIndex(), "0");
  EXPECT_TRUE(world.messages().empty());
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
}

// Rows of every kind lay out to one settled size: no "ambiguous layout" warning at each open.
TEST(YQReaderClubViewController, RowsOfEveryKindLayOutWithoutAmbiguity) {
  FeedFixture world;
  std::vector<std::string> warnings;
  // Set before the screen opens, so that warnings from the very first layout are collected too.
  platform::Log::setSink([&](platform::LogLevel level, const std::string& line) {
    if (level == platform::LogLevel::Warning) warnings.push_back(line);
  });
  // Text, picture, article, audio and video posts, one with a long summary.
  std::vector<json> items;
  // Gives ids 101 to 105, one for each type from "1" to "5".
  for (int type = 1; type <= 5; ++type) items.push_back(post(100 + type, std::to_string(type)));
  items.push_back(post(110, "5", "2002", {{"summary", std::string(400, 'x')}}));
  world.answerPage("0", feedPage(items, "-1"));
  auto screen = world.open();
  // Without this check the loop below would also pass when no row was ever laid out.
  ASSERT_EQ(screen->contents().size(), items.size());
  for (const auto& line : warnings) {
    EXPECT_EQ(line.find("ambiguous layout"), std::string::npos) << line;
  }
}

// Only a successful page with posts replaces the cached rows. An empty page and a 500 both leave
// "1" and "2" on the screen.
TEST(YQReaderClubViewController, ACachedFeedShowsAtOnceAndRefreshesASecondLater) {
  struct Case {
    json firstPage;
    int status;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {feedPage({post(31), post(32)}, "-1"), 200, {"31", "32"}},
      {feedPage({}, "-1"), 200, {"1", "2"}},
      {json::object(), 500, {"1", "2"}},
  };
  for (const auto& c : cases) {
    FeedFixture world;
    storeCache({post(1), post(2)});
    world.answerPage("0", c.firstPage, c.status);
    auto screen = world.open();
    EXPECT_EQ(world.ids(), std::vector<std::string>({"1", "2"}));
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_TRUE(world.askedOffsets().empty()) << "not before 1 s";
    // Stops just short of the delay; the further 0.1 s completes one second. Together the two
    // steps catch a refresh that comes too early as well as one that comes too late.
    world.driver.advance(0.9);
    world.settle();
    EXPECT_TRUE(world.askedOffsets().empty());
    world.driver.advance(0.1);
    world.settle();
    EXPECT_EQ(world.askedOffsets(), std::vector<std::string>({"0"}));
    EXPECT_EQ(world.ids(), c.after) << c.firstPage.dump();
  }
}

// Likes and follows in a cached feed are one account's: another account never sees them, and
// the feed writes the cache of the account it was made for.
TEST(YQReaderClubViewController, EachAccountReadsAndWritesOnlyItsOwnCache) {
  FeedFixture world;
  storeCache({post(1), post(2)});
  world.answerPage("0", feedPage({post(41)}, "-1"));
  // The account changes after the cache of "1001" is stored and before the screen is made, since
  // the screen uses the account it was made for.
  YQGlobalConfig::saveUserId("2002");
  auto screen = world.open();
  EXPECT_EQ(world.askedOffsets(), std::vector<std::string>({"0"})) << "no cache: asked at once";
  // The write for "2002" must be done before either row is read, otherwise both checks could look
  // too early.
  world.waitForCacheWrites();
  EXPECT_EQ(world.ids(), std::vector<std::string>({"41"}));
  EXPECT_EQ(cachedIds(), std::vector<std::string>({"1", "2"})) << "the first account's stays";
  auto other = YQDBManager::manager()
                   .objectForKey(std::string(kTable) + "_2002", kTable)
                   .valueOrEvenIfUnknown({});
  // The row holds one object, which is the whole list; the number of posts is counted inside it.
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other.front().records<YQContentModel>().size(), 1u);
}

// The stored value is a JSON string where a list of records is expected. The screen then takes the
// path of a first visit and asks without the one-second wait.
TEST(YQReaderClubViewController, ACachedObjectThatIsNoListCountsAsNoCache) {
  FeedFixture world;
  YQDBManager::manager().insertObject(YQDBObject(json("not a list")), kFeedCacheKey, kTable);
  world.open();
  EXPECT_EQ(world.askedOffsets(), std::vector<std::string>({"0"})) << "asked at once";
}

// The cursor goes from "0" to "10" to "-1" as the pages arrive. Loading past the end still sends a
// request with "-1" each time, and its empty answer changes neither rows nor cursor.
TEST(YQReaderClubViewController, PagesOnAndPastTheLastPageAsksTheSameCursorAgain) {
  FeedFixture world;
  world.answerPage("0", feedPage(posts(1, 10), "10"));
  world.answerPage("10", feedPage(posts(11, 12), "-1"));
  world.answerPage("-1", feedPage({}, "-1"));
  auto screen = world.open();
  EXPECT_EQ(world.ids(), idRange(1, 10));
  EXPECT_EQ(screen->currentIndex(), "10");
  screen->loadContents();
  world.settle();
  EXPECT_EQ(world.ids(), idRange(1, 12));
  EXPECT_EQ(screen->currentIndex(), "-1");
  screen->loadContents();
  world.settle();
  screen->loadContents();
  world.settle();
  EXPECT_EQ(world.ids(), idRange(1, 12));
  EXPECT_EQ(world.askedOffsets(), std::vector<std::string>({"0", "10", "-1", "-1"}));
}

// One post is enough to replace the twelve loaded before; it is the empty page that is ignored.
TEST(YQReaderClubViewController, PullToRefreshReplacesTheFeedOnlyWithAFullFirstPage) {
  FeedFixture world;
  world.answerPage("0", feedPage(posts(1, 10), "10"));
  world.answerPage("10", feedPage(posts(11, 12), "-1"));
  auto screen = world.open();
  screen->loadContents();
  world.settle();
  // Replaces the first answer for "0", so the refresh gets different posts from the opening
  // request.
  world.answerPage("0", feedPage({post(40)}, "-1"));
  // A person's pull: the control shows and sends its event.
  screen->refreshControl()->beginRefreshing();
  screen->refreshControl()->sendActions(platform::ControlEventValueChanged);
  world.settle();
  EXPECT_EQ(world.ids(), std::vector<std::string>({"40"}));
  EXPECT_FALSE(screen->refreshControl()->isRefreshing());
  // The refresh puts the cursor back to "0", and the "-1" of the empty page is not taken over. The
  // rows stay, while the next load starts from the first page.
  world.answerPage("0", feedPage({}, "-1"));
  screen->refreshContents();
  world.settle();
  EXPECT_EQ(world.ids(), std::vector<std::string>({"40"}));
  EXPECT_EQ(screen->currentIndex(), "0");
}

// With a cached feed the first refresh comes a second later, and a load-more in that gap must not
// ask for a page of the old list. Its spinner keeps turning until the refresh has answered.
TEST(YQReaderClubViewController, ALoadMoreBeforeTheFirstRefreshSendsNothingAndStopsWithIt) {
  FeedFixture world;
  storeCache({post(1)});
  world.answerPage("0", feedPage({post(2)}, "-1"));
  auto screen = world.open();
  screen->loadMoreFooter()->beginRefreshing();
  world.settle();
  EXPECT_TRUE(world.askedOffsets().empty());
  EXPECT_TRUE(screen->loadMoreFooter()->isRefreshing());
  world.driver.advance(1);
  world.settle();
  EXPECT_FALSE(screen->loadMoreFooter()->isRefreshing());
  EXPECT_EQ(world.ids(), std::vector<std::string>({"2"}));
}

// The two answers may arrive in either order. The page asked for with "10" belongs to the feed
// before the refresh, so its posts are dropped and its cursor "20" is ignored; the cursor ends at
// "10", from the new first page.
TEST(YQReaderClubViewController, APageAskedBeforeTheLatestRefreshOnlyStopsTheSpinners) {
  FeedFixture world;
  world.answerPage("0", feedPage(posts(1, 10), "10"));
  world.answerPage("10", feedPage(posts(11, 20), "20"));
  auto screen = world.open();
  screen->loadContents();     // asks "10"
  screen->refreshContents();  // asks "0" again before that answer
  world.settle();
  auto asked = world.askedOffsets();
  std::sort(asked.begin(), asked.end());  // the two last ones travel together
  EXPECT_EQ(asked, std::vector<std::string>({"0", "0", "10"}));
  EXPECT_EQ(world.ids(), idRange(1, 10)) << "page 2 of the old feed is not appended";
  EXPECT_EQ(screen->currentIndex(), "10");
}

// The three pages bring 10, 10 and 5 posts. The feed shows all 25, while the cache stops at 20.
TEST(YQReaderClubViewController, TheCacheKeepsTheFirstTwentyRecordsAsTheyWereWhenWritten) {
  FeedFixture world;
  world.answerPage("0", feedPage(posts(1, 10), "10"));
  world.answerPage("10", feedPage(posts(11, 20), "20"));
  world.answerPage("20", feedPage(posts(21, 25), "-1"));
  auto screen = world.open();
  screen->loadContents();
  world.settle();
  screen->loadContents();
  world.settle();
  // The store is read right after this, so the writes started by the pages have to be finished.
  world.waitForCacheWrites();
  EXPECT_EQ(world.ids().size(), 25u);
  EXPECT_EQ(cachedIds(), idRange(1, 20));
  // The row is overwritten, not added to: after three pages there is still one object under the
  // key.
  EXPECT_EQ(YQDBManager::manager().objectForKey(kFeedCacheKey, kTable).value().size(), 1u)
      << "one row";
  // The stored copy does not follow later changes of the feed's records.
  screen->contents()[0]->title = "changed";
  auto stored = YQDBManager::manager().objectForKey(kFeedCacheKey, kTable).value().front();
  EXPECT_EQ(stored.records<YQContentModel>()[0]->title, "Post 1");
}

TEST(YQReaderClubViewController, AnEmptyFeedWritesNoCache) {
  FeedFixture world;
  auto screen = world.open();
  world.waitForCacheWrites();
  // Tells a missing row from a stored empty list, which the next visit could take for a cache.
  EXPECT_TRUE(YQDBManager::manager().objectForKey(kFeedCacheKey, kTable).isAbsent());
}

struct LikeCase {
  // Kept as json so that a case can send null as well as a number.
  json status;
  json praise;
  std::string method;
  double status_after;
  double praise_after;
};

// A status of 1 sends DELETE and takes one away, 5 to 4; a status of 0 sends PUT and adds one, 5
// to 6. Null counts as 0 for both fields and ends at 1 and 1. A praise of 0 with status 1 stays at
// 0 and does not become -1.
TEST(YQReaderClubViewController, ALikeTogglesByItsStatusAndNeverGoesBelowNothing) {
  const std::vector<LikeCase> cases = {{1, 5, "DELETE", 0, 4},
                                       {0, 5, "PUT", 1, 6},
                                       {nullptr, nullptr, "PUT", 1, 1},
                                       {1, 0, "DELETE", 0, 0}};
  for (const auto& c : cases) {
    FeedFixture world;
    world.answerPage(
        "0", feedPage({post(7, "5", "2002", {{"praise_status", c.status}, {"praise", c.praise}})},
                      "-1"));
    auto screen = world.open();
    auto cell = std::dynamic_pointer_cast<YQReaderClubBaseCell>(world.cell(0));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(world.driver.tap(cell->countBarView()->likesButton()));
    world.settle();
    EXPECT_EQ(world.service.requests(c.method, "/syw/v2/contents/7/praises").size(), 1u);
    const auto& record = screen->contents()[0];
    EXPECT_EQ(record->praise_status, c.status_after) << c.status.dump();
    EXPECT_EQ(record->praise, c.praise_after);
    // The cell is fetched again because the row may have been rebuilt after the answer; the one
    // tapped above need not be the one on screen.
    auto shown = std::dynamic_pointer_cast<YQReaderClubBaseCell>(world.cell(0));
    EXPECT_EQ(shown->countBarView()->likesButton()->isSelected(), c.status_after == 1);
  }
}

// The expected 3 and 0 are the values post gives when a test does not change them. They must
// survive the refusal, so the record may not be changed ahead of the answer.
TEST(YQReaderClubViewController, ARefusedLikeSaysTheServiceIsBusyAndChangesNothing) {
  FeedFixture world;
  world.service.on("PUT", "/syw/v2/contents/[^/]+/praises",
                   platform::testing::FakeAnswer::json(json::object(), 403));
  world.answerPage("0", feedPage({post(7)}, "-1"));
  auto screen = world.open();
  screen->likeContent(screen->contents()[0], platform::IndexPath::forRow(0, 0));
  world.settle();
  EXPECT_EQ(world.messages(), std::vector<std::string>({"额，服务器在忙~~"}));
  EXPECT_EQ(screen->contents()[0]->praise, 3);
  EXPECT_EQ(screen->contents()[0]->praise_status, 0);
}

// Status 1 and 3 both count as following, so the tap sends DELETE and ends at 0. Status 2 and null
// count as not following, so it sends PUT and ends at 1. Posts 1 and 3 share author 3003, and the
// post between them belongs to someone else and must stay at 0.
TEST(YQReaderClubViewController, AFollowOrUnfollowReachesEveryPostOfTheAuthor) {
  struct Case {
    json status;
    std::string method;
    double after;
    std::string message;
  };
  const std::vector<Case> cases = {{3, "DELETE", 0, "已取消关注"},
                                   {1, "DELETE", 0, "已取消关注"},
                                   {2, "PUT", 1, "关注成功"},
                                   {nullptr, "PUT", 1, "关注成功"}};
  for (const auto& c : cases) {
    FeedFixture world;
    world.answerPage(
        "0", feedPage({post(1, "5", "3003", {{"friend_status", c.status}}), post(2, "5", "2002"),
                       post(3, "5", "3003", {{"friend_status", c.status}})},
                      "-1"));
    auto screen = world.open();
    auto cell = std::dynamic_pointer_cast<YQReaderClubBaseCell>(world.cell(0));
    ASSERT_TRUE(world.driver.tap(cell->userBarView()->followButton()));
    world.settle();
    EXPECT_EQ(world.service.requests(c.method, "/syw/v2/user/following/3003").size(), 1u);
    EXPECT_EQ(world.messages(), std::vector<std::string>({c.message}));
    EXPECT_EQ(screen->contents()[0]->friend_status, c.after);
    EXPECT_EQ(screen->contents()[2]->friend_status, c.after);
    EXPECT_EQ(screen->contents()[1]->friend_status, 0) << "another author";
    // The third row was not tapped, so its button proves that the author's other rows are brought
    // up to date too, not just their records.
    auto third = std::dynamic_pointer_cast<YQReaderClubBaseCell>(world.cell(2));
    EXPECT_EQ(third->userBarView()->followButton()->image()->name(),
              c.after == 1 ? "public-unfollow-button" : "public-follow-button");
  }
}

// Both methods are refused, and the record's status decides which is sent: 0 tries to follow, 1
// tries to unfollow. Each has its own message.
TEST(YQReaderClubViewController, RefusedFollowsSayWhichAndChangeNothing) {
  for (const auto& [status, message] :
       std::vector<std::pair<int, std::string>>{{0, "拒绝关注_~_"}, {1, "拒绝取消关注_~_"}}) {
    FeedFixture world;
    for (const char* method : {"PUT", "DELETE"}) {
      world.service.on(method, "/syw/v2/user/following/[^/]+",
                       platform::testing::FakeAnswer::json(json::object(), 400));
    }
    world.answerPage("0", feedPage({post(1, "5", "3003", {{"friend_status", status}})}, "-1"));
    auto screen = world.open();
    screen->followWithModel(screen->contents()[0], platform::IndexPath::forRow(0, 0));
    world.settle();
    EXPECT_EQ(world.messages(), std::vector<std::string>({message}));
    EXPECT_EQ(screen->contents()[0]->friend_status, status);
  }
}

// The second call is made while the first request is still under way. Two requests, two messages
// and two changed records show that neither cancels the other.
TEST(YQReaderClubViewController, ASecondFollowLeavesTheFirstRunningAndBothAnswer) {
  FeedFixture world;
  world.answerPage("0", feedPage({post(1, "5", "3003"), post(2, "5", "4004")}, "-1"));
  auto screen = world.open();
  screen->followWithModel(screen->contents()[0], platform::IndexPath::forRow(0, 0));
  // forRow takes the row first and the section second.
  screen->followWithModel(screen->contents()[1], platform::IndexPath::forRow(1, 0));
  world.settle();
  EXPECT_EQ(world.service.requests("PUT", "/syw/v2/user/following/[^/]+").size(), 2u);
  EXPECT_EQ(world.messages(), std::vector<std::string>({"关注成功", "关注成功"}));
  EXPECT_EQ(screen->contents()[0]->friend_status, 1);
  EXPECT_EQ(screen->contents()[1]->friend_status, 1);
}

// The ids are part of the request path, so without them neither a like nor a follow may go out,
// and no message appears.
TEST(YQReaderClubViewController, ARecordWithoutIdsSendsNothing) {
  FeedFixture world;
  world.answerPage(
      "0", feedPage({post(1, "5", "3003", {{"content_id", nullptr}, {"user_id", nullptr}})}, "-1"));
  auto screen = world.open();
  screen->likeContent(screen->contents()[0], platform::IndexPath::forRow(0, 0));
  screen->followWithModel(screen->contents()[0], platform::IndexPath::forRow(0, 0));
  world.settle();
  // Looks at every request the service got, not just the like and follow paths; loading the page
  // is a GET and is allowed.
  for (const auto& request : world.service.requests()) {
    EXPECT_EQ(request.method, "GET") << request.target;
  }
  EXPECT_TRUE(world.messages().empty());
}

// The kind of row follows the record's type, and a type without a row of its own, such as "9", is
// shown and opened as an article. A text post opens its detail only when is_html is "1". Detail
// type numbers are not the record's: an article has type "4" but opens detail 2.
TEST(YQReaderClubViewController, RowsByTypeAndTapsOpenTheirDetailScreens) {
  struct Case {
    std::string type;
    json isHtml;
    std::string rowClass;
    std::string opens;  // "" nothing, "video", else the detail's type number
  };
  const std::vector<Case> cases = {
      {"5", "0", "YQReaderClubTextCell", ""},       {"5", "1", "YQReaderClubTextCell", "0"},
      {"1", "0", "YQReaderClubPictureCell", "1"},   {"4", "0", "YQReaderClubArticleCell", "2"},
      {"9", "0", "YQReaderClubArticleCell", "2"},   {"3", "0", "YQReaderClubAudioCell", "3"},
      {"2", "0", "YQReaderClubVideoCell", "video"},
  };
  for (const auto& c : cases) {
    FeedFixture world;
    // Puts the upload strip on screen, so that its hiding can be observed.
    world.storePendingUpload();
    world.answerPage("0", feedPage({post(7, c.type, "2002", {{"is_html", c.isHtml}})}, "-1"));
    auto screen = world.open();
    EXPECT_TRUE(world.stripShown());
    auto cell = world.cell(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->className(), c.rowClass);
    screen->didSelectRowAtIndexPath(*screen->tableView(), platform::IndexPath::forRow(0, 0));
    world.driver.settle();
    auto top = world.nav->topViewController();
    // Holds for the plain text post too, where the tap opens nothing.
    EXPECT_FALSE(world.stripShown()) << "the strip hides";
    if (c.opens.empty()) {
      EXPECT_EQ(top, screen) << c.type;
    } else if (c.opens == "video") {
      auto video = std::dynamic_pointer_cast<YQContentVideoDetailViewController>(top);
      ASSERT_TRUE(video);
      EXPECT_FALSE(video->commentMode());
    } else {
      auto detail = std::dynamic_pointer_cast<YQContentDetailViewController>(top);
      ASSERT_TRUE(detail) << c.type;
      EXPECT_EQ(std::to_string(detail->type()), c.opens);
      EXPECT_EQ(detail->contentId(), "7");
    }
    world.screen = screen;
  }
}

// The plain text post is the telling case: a tap on its row opens nothing, but its comment button
// still opens detail type 0.
TEST(YQReaderClubViewController, TheCommentButtonOpensTheDetailInCommentModeEvenForPlainText) {
  for (const auto& [type, video] :
       std::vector<std::pair<std::string, bool>>{{"5", false}, {"2", true}}) {
    FeedFixture world;
    world.answerPage("0", feedPage({post(7, type, "2002", {{"is_html", "0"}})}, "-1"));
    auto screen = world.open();
    auto cell = std::dynamic_pointer_cast<YQReaderClubBaseCell>(world.cell(0));
    ASSERT_TRUE(world.driver.tap(cell->countBarView()->commentsButton()));
    world.driver.settle();
    auto top = world.nav->topViewController();
    if (video) {
      auto screenOf = std::dynamic_pointer_cast<YQContentVideoDetailViewController>(top);
      ASSERT_TRUE(screenOf);
      EXPECT_TRUE(screenOf->commentMode());
    } else {
      auto detail = std::dynamic_pointer_cast<YQContentDetailViewController>(top);
      ASSERT_TRUE(detail);
      EXPECT_TRUE(detail->commentMode());
      EXPECT_EQ(detail->type(), 0);
    }
  }
}

TEST(YQReaderClubViewController, TheToggleFlipsTheRecordAndReloadsItsRow) {
  FeedFixture world;
  // One line and five more make six, enough for the row to fold the text and offer 全文.
  std::string summary = "一";
  for (int i = 0; i < 5; ++i) summary += "\n一";
  world.answerPage(
      "0", feedPage({post(7, "5", "2002", {{"summary", summary}, {"is_html", "0"}})}, "-1"));
  auto screen = world.open();
  auto cell = std::dynamic_pointer_cast<YQReaderClubBaseCell>(world.cell(0));
  EXPECT_EQ(cell->readAllLabel()->text(), "全文");
  ASSERT_TRUE(world.driver.tap(cell->readAllLabel()));
  world.driver.settle();
  EXPECT_TRUE(screen->contents()[0]->showAllSummary);
  // Fetched again because the toggle reloads the row, and the new cell has to show the record's
  // changed state.
  cell = std::dynamic_pointer_cast<YQReaderClubBaseCell>(world.cell(0));
  EXPECT_EQ(cell->readAllLabel()->text(), "收起");
  // Zero means no limit on lines, so the whole summary is shown.
  EXPECT_EQ(cell->descLabel()->numberOfLines(), 0);
}

// The homepage is opened with the author's id 3003, not with the post's id 7.
TEST(YQReaderClubViewController, TheAuthorOpensTheHomepageWithTheBottomBarHidden) {
  FeedFixture world;
  world.answerPage("0", feedPage({post(7, "5", "3003")}, "-1"));
  auto screen = world.open();
  auto cell = std::dynamic_pointer_cast<YQReaderClubBaseCell>(world.cell(0));
  ASSERT_TRUE(world.driver.tap(cell->userBarView()->nameLabel()));
  world.driver.settle();
  EXPECT_EQ(world.openedHomepages, std::vector<std::string>({"3003"}));
  EXPECT_EQ(world.nav->topViewController()->title(), "homepage 3003");
  EXPECT_TRUE(world.nav->topViewController()->hidesBottomBarWhenPushed());
}

TEST(YQReaderClubViewController, OnlyMembersWhoAreNotColumnistsCanCompose) {
  // The empty string stands for no saved user at all, which leaves the button in place just like
  // "0".
  for (const auto& [columnist, shown] :
       std::vector<std::pair<std::string, bool>>{{"1", false}, {"0", true}, {"", true}}) {
    FeedFixture world;
    if (!columnist.empty()) {
      auto user = std::make_shared<YQUserModel>();
      user->user_id = "1001";
      user->is_columnist = columnist;
      YQGlobalConfig::saveUser(user);
    }
    auto screen = world.open();
    auto item = screen->navigationItem()->rightBarButtonItem();
    EXPECT_EQ(item != nullptr, shown) << columnist;
    // Columnists have no button, so nothing remains to be tested for them.
    if (!item) continue;
    EXPECT_EQ(item->image()->name(), "navigation-write");
    EXPECT_EQ(item->image()->renderingMode(), platform::ImageRenderingMode::AlwaysOriginal);
    // Called twice on purpose: the second call must show the same menu again and not build
    // another.
    screen->writeAction();
    auto menu = screen->writeRecordView();
    screen->writeAction();
    EXPECT_EQ(screen->writeRecordView(), menu) << "made once";
    EXPECT_TRUE(menu->window()) << "the menu rises";
    menu->dismiss();
    // The menu keeps the screen as its presentedViewController even after it has closed.
    world.driver.advance(1);
    EXPECT_EQ(menu->presentedViewController(), screen);
  }
}

// Tapping the middle one of three pictures must prepare both lists in full: one entry for each
// picture among the thumbnails, and one among the full pictures.
TEST(YQReaderClubViewController, APictureTapOpensTheViewerWithThumbnailsAndFullPictures) {
  FeedFixture world;
  json images = json::array();
  for (int i = 0; i < 3; ++i) {
    images.push_back({{"image_url", world.service.url("/full" + std::to_string(i) + ".png")},
                      {"thumb_image", world.service.url("/t" + std::to_string(i) + ".png")}});
  }
  world.answerPage("0", feedPage({post(7, "1", "2002", {{"images", images}})}, "-1"));
  auto screen = world.open();
  auto cell = std::dynamic_pointer_cast<YQReaderClubPictureCell>(world.cell(0));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(world.driver.tap(cell->imageViews()[1]));
  world.driver.settle();
  ASSERT_EQ(screen->fckPhotos().size(), 3u);
  ASSERT_EQ(screen->fckThumbPhotos().size(), 3u);
  EXPECT_EQ(screen->fckPhotos()[2]->url, world.service.url("/full2.png"));
  const auto view = cell->imageViews()[1];
  EXPECT_EQ(screen->fckThumbPhotos()[1]->originalRect,
            view->superview()->convertRectTo(view->frame(), nullptr));
  EXPECT_EQ(screen->fckThumbPhotos()[1]->image, view->image());
  EXPECT_TRUE(world.driver.findClass<FCKPhotoView>()) << "the viewer shows";
  auto viewer = world.driver.findClass<FCKPhotoView>();
  EXPECT_EQ(screen->numberPhotosForPhotoView(*viewer), 3);
  // With three pictures the valid indexes are 0 to 2. One past the end and one before the start
  // give null, in the full list and in the thumbnail list.
  EXPECT_FALSE(screen->photoForIndex(*viewer, 3));
  EXPECT_FALSE(screen->thumbPhotoForIndex(*viewer, -1));
  // Closed while the screen that supplies its pictures is still there.
  viewer->dismiss();
  world.driver.advance(1);
}

TEST(YQReaderClubViewController, NotificationsPageNamesAndTheUploadStrip) {
  FeedFixture world;
  world.storePendingUpload();
  auto screen = world.open();
  EXPECT_TRUE(world.stripShown());
  EXPECT_EQ(world.askedOffsets().size(), 1u);
  // A newly published post makes the open feed ask for its first page again, which is why "0"
  // appears twice.
  platform::NotificationCenter::defaultCenter().post("com.syw.addNewContentSuccessNotification");
  world.settle();
  EXPECT_EQ(world.askedOffsets(), std::vector<std::string>({"0", "0"}));
  std::vector<json> stops;
  platform::NotificationCenter::defaultCenter().addObserver(
      "syw.com.DetailAudioContentAudioShouldDownNotification", screen.get(),
      [&](const platform::Notification& note) { stops.push_back(note.userInfo); });
  // Leaving the screen tells audio to stop, hides the strip and ends the page's statistics entry.
  // The local pointer keeps the screen alive, so its address stays valid as the observer's key
  // until the removal below.
  world.nav->popViewController(false);
  world.settle();
  platform::NotificationCenter::defaultCenter().removeObserversOf(screen.get());
  // Exactly one notification is expected, so a stop sent twice would fail here.
  EXPECT_EQ(stops, std::vector<json>({{{"object", "all"}}}));
  EXPECT_FALSE(world.stripShown());
  const auto& events = world.statistics->events();
  EXPECT_NE(std::find(events.begin(), events.end(), "begin readerClub.home"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "end readerClub.home"), events.end());
}

TEST(YQReaderClubViewController, AGoneScreenStopsObservingAndIgnoresItsAnswers) {
  FeedFixture world;
  world.answerPage("0", feedPage({post(1)}, "-1"));
  std::weak_ptr<YQReaderClubViewController> weak;
  {
    // Made directly and kept in a local of this block, so that after the pop and the end of the
    // block no reference held by the test can keep the screen alive.
    auto screen = std::make_shared<YQReaderClubViewController>();
    weak = screen;
    world.nav->pushViewController(screen, false);
    world.driver.settle();
    world.nav->popViewController(false);
    world.driver.settle();
  }
  world.settle();
  // Work still waiting in the queue could hold the screen, so it is run before the weak pointer is
  // checked.
  platform::MainQueue::shared().runUntilIdle();
  EXPECT_TRUE(weak.expired());
  platform::NotificationCenter::defaultCenter().post("com.syw.addNewContentSuccessNotification");
  world.settle();
  // The first page may have been asked for before the pop, hence at most one and not zero. A
  // second request would mean that the gone screen still reacted to the notification.
  EXPECT_LE(world.askedOffsets().size(), 1u);
}

// The first post has neither title nor summary, which leaves the fixed parts of a row, 139 high.
// In the second the play view takes what is left of the width: 320 - 63 - 119 = 138.
TEST(YQReaderClubViewController, RowsSizeThemselvesOnANarrowScreen) {
  FeedFixture world(platform::Size{320, 568});
  world.answerPage("0", feedPage({post(1, "5", "2002", {{"title", nullptr}, {"summary", nullptr}}),
                                  post(2, "3", "2002", {{"radio_duration", "3:00"}})},
                                 "-1"));
  auto screen = world.open();
  auto table = screen->tableView();
  // Called for the layout it brings and not for its result, so that the height read next is that
  // of a row already built.
  world.cell(0);
  EXPECT_EQ(table->rectForRowAtIndexPath(platform::IndexPath::forRow(0, 0)).height(), 139);
  auto audio = std::dynamic_pointer_cast<YQReaderClubAudioCell>(world.cell(1));
  ASSERT_TRUE(audio);
  EXPECT_NEAR(audio->playView()->frame().width(), 320 - 63 - 119, 0.01);
}

}  // namespace
