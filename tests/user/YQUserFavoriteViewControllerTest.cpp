/*
 * Drives the favourites screen against a fake service and checks its paging, row drawing, opening
 * of content and batch deletion. The fixture owns the world, which holds the service, the driver
 * and the navigation stack, and the screen pushed onto it. A test first registers its answers,
 * then calls open() with the row count it expects, and only then taps or edits, because the screen
 * starts loading once it is pushed. The last test needs none of this and fills a single cell
 * directly.
 */
#include <gtest/gtest.h>

#include "UserTestWorld.h"
#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoDetailViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Toolbar.h"
#include "records/YQFavoriteModel.h"
#include "user/YQUserFavoriteCell.h"
#include "user/YQUserFavoriteViewController.h"
#include "widgets/YQTableEditMode.h"

using nlohmann::json;
using platform::testing::FakeAnswer;
using platform::testing::RecordedRequest;
using usertest::UserWorld;

namespace {

constexpr const char* kList = "/syw/v2/user/collections";
constexpr const char* kBatch = "/syw/v2/user/collections/batch";

// Derives the other fields from the id, so a test can tell rows apart: id "1" gives content id
// "c1", title "收藏1" and author "作者1". The type is a string here, as the screen's tests expect it
// from the service.
json favourite(const std::string& id, const std::string& type) {
  return {{"collection_id", id},
          {"content_id", "c" + id},
          {"content_type", type},
          {"title", "收藏" + id},
          {"user_name", "作者" + id}};
}

// GoogleTest builds a fresh fixture for each test, so answers, recorded requests and the screen do
// not carry over from one test to the next.
class FavoritesTest : public ::testing::Test {
 protected:
  // Pages by offset: "0" → 1 (video), 2 (audio); "7" → 3 (article) and no more.
  void servePages(const std::string& firstPrefix = "") {
    // The page is chosen by a substring of the request target, so a request with any offset other
    // than 7 gets the first page. The prefix is captured by value because the handler runs long
    // after this function has returned.
    world.service.on("GET", kList, [firstPrefix](const RecordedRequest& request) {
      if (request.target.find("offset=7") != std::string::npos) {
        return FakeAnswer::json({{"items", json::array({favourite("3", "4")})}, {"next", -1}});
      }
      return FakeAnswer::json({{"items", json::array({favourite(firstPrefix + "1", "2"),
                                                      favourite(firstPrefix + "2", "3")})},
                               {"next", 7}});
    });
  }
  // Waits until the list holds the given number of rows. With 0 rows the condition can hold before
  // the answer has come, so the pause afterwards is what gives an empty page time to arrive.
  void open(std::size_t rows) {
    // A plain root screen lies underneath, so the favourites screen is opened by a push as it
    // would be from another screen.
    world.show(std::make_shared<platform::ViewController>());
    screen = std::make_shared<YQUserFavoriteViewController>();
    world.push(screen);
    ASSERT_TRUE(world.waitFor([&] { return screen->favoriteItems().size() == rows; }));
    world.pause(0.1);
  }
  // A favourite without an id appears as "-", which keeps the result as long as the list and the
  // positions comparable.
  std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (const auto& item : screen->favoriteItems())
      out.push_back(item->collection_id.value_or("-"));
    return out;
  }
  // Gives null when the table has no cell for the row or the cell is of another class.
  std::shared_ptr<YQUserFavoriteCell> cell(int row) {
    return std::dynamic_pointer_cast<YQUserFavoriteCell>(
        screen->tableView()->cellForRowAtIndexPath({0, row}));
  }
  // Enters editing through the bar button's action and lets half a second of animation pass, so
  // that later taps and frame checks meet the finished layout.
  void edit() {
    screen->editMode()->deleteItem()->perform();
    world.driver.advance(0.5);
  }

  UserWorld world;
  std::shared_ptr<YQUserFavoriteViewController> screen;
};

// Follows the cursor through both pages: the first reply gives next 7, the second gives -1, which
// ends the list.
TEST_F(FavoritesTest, PagesUntilTheLastAndRowsShowTheirBadges) {
  servePages();
  open(2);
  EXPECT_EQ(world.top()->title(), "收藏");
  EXPECT_EQ(cell(0)->mediaTypeView()->image()->name(), "user-offline-video");
  EXPECT_EQ(cell(1)->mediaTypeView()->image()->name(), "user-offline-audio");
  // The mask over the cover goes with the badge: the video row has it, while the article in row 2
  // below hides it.
  EXPECT_FALSE(cell(0)->coverMaskView()->isHidden());
  EXPECT_EQ(cell(0)->titleLabel()->text(), "收藏1");
  EXPECT_EQ(cell(0)->authorLabel()->text(), "作者1");

  screen->loadFarvoites();
  ASSERT_TRUE(world.waitFor([&] { return screen->favoriteItems().size() == 3; }));
  // The reply's number -1 is kept as text, so the comparison is with a string.
  EXPECT_EQ(screen->currentIndex(), "-1");
  EXPECT_TRUE(cell(2)->coverMaskView()->isHidden());
  // No page follows: loading more sends nothing.
  const auto sent = world.service.requests("GET", kList).size();
  // The count was taken before this call, and the pause leaves time for a request that should not
  // be sent to show up in it.
  screen->loadFarvoites();
  world.pause(0.2);
  EXPECT_EQ(world.service.requests("GET", kList).size(), sent);
  EXPECT_EQ(ids(), (std::vector<std::string>{"1", "2", "3"}));
}

// The two answers are used in turn: the opening load gets the empty page and the refresh gets one
// row.
TEST_F(FavoritesTest, EmptyFirstPageShowsThePlaceholderUntilRowsCome) {
  world.service.on(
      "GET", kList,
      std::vector<FakeAnswer>{
          FakeAnswer::json({{"items", json::array()}, {"next", -1}}),
          FakeAnswer::json({{"items", json::array({favourite("1", "4")})}, {"next", -1}})});
  open(0);
  // The placeholder is looked up only after the screen has settled, since it appears as a result
  // of the empty reply.
  world.driver.settle();
  auto placeholder = screen->tableView()->emptyDataSetView();
  ASSERT_TRUE(placeholder);
  EXPECT_EQ(placeholder->titleLabel()->text(), "暂无收藏");
  EXPECT_TRUE(world.driver.findImage("user-favorite-no-data"));
  screen->refreshFarvoites();
  ASSERT_TRUE(world.waitFor([&] { return screen->favoriteItems().size() == 1; }));
  // The placeholder has to go once a row exists, otherwise it would lie over the list.
  EXPECT_FALSE(world.driver.findText("暂无收藏"));
}

// Covers two rules: a refresh replaces all loaded pages, not just the first, and a reply to a load
// begun before the refresh is thrown away.
TEST_F(FavoritesTest, RefreshReplacesEveryPageAndDropsAnswersOfOlderLoads) {
  servePages();
  open(2);
  screen->loadFarvoites();
  ASSERT_TRUE(world.waitFor([&] { return screen->favoriteItems().size() == 3; }));
  // The next page is slow; a refresh starts meanwhile and its first page comes first.
  world.service.on("GET", kList, [](const RecordedRequest& request) {
    // Any offset but 0 is answered 0.4 seconds late, which lets the refresh overtake the request
    // for the next page.
    if (request.target.find("offset=0") == std::string::npos) {
      return FakeAnswer::json({{"items", json::array({favourite("old", "4")})}, {"next", 9}})
          .after(0.4);
    }
    return FakeAnswer::json({{"items", json::array({favourite("n1", "4")})}, {"next", 8}});
  });
  screen->refreshFarvoites();
  // Three rows were loaded before, so seeing just "n1" proves that the second page went too.
  ASSERT_TRUE(world.waitFor([&] { return ids() == std::vector<std::string>{"n1"}; }));
  screen->loadFarvoites();  // asks for offset 8, answered late
  screen->refreshFarvoites();
  // Waits twice as long as the delay, so the late reply has come by the time of the checks. Had it
  // been accepted, the ids would be "n1", "old" and the index "9".
  world.pause(0.8);
  EXPECT_EQ(ids(), std::vector<std::string>{"n1"});
  EXPECT_EQ(screen->currentIndex(), "8");
}

// Type "2" opens the video screen, while "4" and "5" share the other detail screen and differ in
// the type it is given.
TEST_F(FavoritesTest, TappingARowOpensItsContentByType) {
  world.service.on(
      "GET", kList,
      FakeAnswer::json(
          {{"items", json::array({favourite("1", "2"), favourite("2", "4"), favourite("3", "5")})},
           {"next", -1}}));
  open(3);
  ASSERT_TRUE(world.driver.tap(cell(0)));
  world.driver.advance(1);
  auto video = world.topAs<YQContentVideoDetailViewController>();
  ASSERT_TRUE(video);
  // Popping without animation puts the list back on top at once, ready for the next tap.
  world.nav->popViewController(false);
  // The detail screens' messages about their failed loads go first.
  world.pause(0.3);
  world.driver.advance(3);
  // Pairs a row with the type its detail screen must report: row 1 holds "4" and expects 2, row 2
  // holds "5" and expects 0.
  for (const auto& [row, type] : std::vector<std::pair<int, int>>{{1, 2}, {2, 0}}) {
    ASSERT_TRUE(world.driver.tap(cell(row)));
    world.driver.advance(1);
    auto detail = world.topAs<YQContentDetailViewController>();
    ASSERT_TRUE(detail) << row;
    EXPECT_EQ(detail->type(), type);
    // The screen is opened with the content id, not the collection id, so row 1 must give "c2".
    EXPECT_EQ(detail->contentId(), "c" + std::to_string(row + 1));
    world.nav->popViewController(false);
    world.pause(0.3);
    world.driver.advance(3);
  }
}

// Follows one edit from start to end: enter editing, select all, drop one row and take it back,
// confirm, and return to the normal list.
TEST_F(FavoritesTest, EditingSelectsAllAndDeletesTheChosenInOneRequest) {
  servePages();
  world.service.on("DELETE", kBatch, FakeAnswer::json(json::object()));
  open(2);
  edit();
  EXPECT_TRUE(screen->tableView()->isEditing());
  EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), screen->editMode()->cancelItem());
  // The toolbar's lower edge must meet the bottom of the view, which shows that it has finished
  // sliding in.
  EXPECT_DOUBLE_EQ(screen->editMode()->toolbar()->frame().maxY(), screen->view()->frame().height());

  // Nothing selected: no alert.
  screen->editMode()->deleteSelectedItem()->perform();
  EXPECT_FALSE(world.driver.visibleAlert());

  EXPECT_TRUE(world.driver.findText("删除"));
  EXPECT_TRUE(world.driver.findText("全选"));
  screen->editMode()->selectAllItem()->perform();
  EXPECT_EQ(screen->editMode()->selectAllItem()->title(), "取消全选");
  EXPECT_EQ(screen->editMode()->deleteSelectedItem()->title(), "删除(2)");
  // The drawn bar buttons read the new titles.
  EXPECT_TRUE(world.driver.findText("删除(2)"));
  EXPECT_TRUE(world.driver.findText("取消全选"));
  // Tapping a selected row takes it out of the selection. The count falls from 2 to 1, and since
  // not all rows are chosen any more, the other button offers to select all again.
  ASSERT_TRUE(world.driver.tap(cell(1)));
  EXPECT_EQ(screen->editMode()->selectAllItem()->title(), "全选");
  EXPECT_EQ(screen->editMode()->deleteSelectedItem()->title(), "删除(1)");
  EXPECT_TRUE(world.driver.findText("删除(1)"));
  EXPECT_TRUE(world.driver.findText("全选"));
  EXPECT_FALSE(world.driver.findText("取消全选"));
  // Puts the row back, so the alert and the request below deal with both favourites.
  ASSERT_TRUE(world.driver.tap(cell(1)));

  screen->editMode()->deleteSelectedItem()->perform();
  auto alert = world.driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "你确定删除选中的2项吗？");
  ASSERT_TRUE(world.driver.answerAlert("删除"));
  // The request goes out only after the alert is confirmed, so its arrival has to be awaited
  // before the body is read.
  ASSERT_TRUE(world.waitForRequests("DELETE", kBatch, 1));
  const auto body = world.service.requests("DELETE", kBatch).front().json();
  EXPECT_EQ(body["collection_ids"].size(), 2u);
  // Looks for the id anywhere in the array, so the order in which the ids are sent is left open.
  EXPECT_TRUE(std::find(body["collection_ids"].begin(), body["collection_ids"].end(), "1") !=
              body["collection_ids"].end());
  ASSERT_TRUE(world.waitFor([&] { return world.showed("已成功删除"); }));
  world.driver.advance(0.5);
  EXPECT_FALSE(screen->tableView()->isEditing());
  EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), screen->editMode()->deleteItem());
  // Opening the screen made one request; the second shows that the list was loaded again after the
  // deletion.
  EXPECT_GE(world.service.requests("GET", kList).size(), 2u);
}

// After a refused deletion the user can try again at once: editing stays on, the chosen row stays
// chosen and no row has left the list.
TEST_F(FavoritesTest, FailedDeletionKeepsEditingAndTheSelection) {
  servePages();
  world.service.on("DELETE", kBatch, FakeAnswer::json({{"code", "x"}}, 500));
  open(2);
  edit();
  ASSERT_TRUE(world.driver.tap(cell(0)));
  screen->editMode()->deleteSelectedItem()->perform();
  ASSERT_TRUE(world.driver.answerAlert("删除"));
  ASSERT_TRUE(world.waitFor([&] { return world.showed("额，服务器忙~~"); }));
  EXPECT_TRUE(screen->tableView()->isEditing());
  EXPECT_EQ(screen->tableView()->indexPathsForSelectedRows().size(), 1u);
  EXPECT_EQ(ids(), (std::vector<std::string>{"1", "2"}));
}

// With no rows, selecting all still switches the button to its cancel title, although nothing can
// be selected.
TEST_F(FavoritesTest, EmptyListSelectAllStaysCancelAll) {
  world.service.on("GET", kList, FakeAnswer::json({{"items", json::array()}, {"next", -1}}));
  open(0);
  edit();
  screen->editMode()->selectAllItem()->perform();
  EXPECT_EQ(screen->editMode()->selectAllItem()->title(), "取消全选");
  screen->editMode()->cancelItem()->perform();
  world.driver.advance(0.5);
  // The second round shows that cancelling resets the state. Had the first choice stayed on, this
  // press would have switched it off and the title would read "全选".
  edit();
  screen->editMode()->selectAllItem()->perform();
  EXPECT_EQ(screen->editMode()->selectAllItem()->title(), "取消全选");
}

// An id can be unusable in two ways, null or left out, and both must be handled alike.
TEST_F(FavoritesTest, FavouriteWithoutUsableIdIsNeverSentAndLeavesItsRowBlank) {
  json nullId = favourite("x", "2");
  nullId["collection_id"] = nullptr;
  json missing = favourite("y", "3");
  missing.erase("collection_id");
  world.service.on("GET", kList,
                   FakeAnswer::json({{"items", json::array({favourite("1", "2"), nullId, missing})},
                                     {"next", -1}}));
  world.service.on("DELETE", kBatch, FakeAnswer::json(json::object()));
  open(3);
  // Both rows stay in the list but show neither title nor badge, although their titles and types
  // did arrive.
  for (int row : {1, 2}) {
    EXPECT_EQ(cell(row)->titleLabel()->text(), "") << row;
    EXPECT_FALSE(cell(row)->mediaTypeView()->image()) << row;
  }
  edit();
  screen->editMode()->selectAllItem()->perform();
  screen->editMode()->deleteSelectedItem()->perform();
  ASSERT_TRUE(world.driver.answerAlert("删除"));
  ASSERT_TRUE(world.waitForRequests("DELETE", kBatch, 1));
  // All three rows were selected, yet the body carries just the one usable id.
  EXPECT_EQ(world.service.requests("DELETE", kBatch).front().json()["collection_ids"],
            json::array({"1"}));
}

// Fills one cell twice, as a table does when it reuses a row, and checks that nothing of the first
// favourite remains.
TEST(YQUserFavoriteCellTest, ReusedRowForAnArticleShowsNoBadgeAndMissingTextsAsBlanks) {
  platform::testing::TestHome home;
  // The cell ignores the style it is asked for: Subtitle goes in and Default comes out.
  YQUserFavoriteCell cell(platform::TableViewCellStyle::Subtitle, "x");
  EXPECT_EQ(cell.style(), platform::TableViewCellStyle::Default);
  // A video comes first so that there is a badge and a visible mask for the second filling to
  // clear.
  cell.updateWithModel(*YQFavoriteModel::fromJSON(favourite("1", "2")));
  cell.prepareForReuse();
  // Id and type are numbers here instead of strings and must still be read. Title and author are
  // missing, and they show as three and two spaces rather than as empty text.
  cell.updateWithModel(*YQFavoriteModel::fromJSON({{"collection_id", 4}, {"content_type", 4}}));
  EXPECT_TRUE(cell.coverMaskView()->isHidden());
  EXPECT_FALSE(cell.mediaTypeView()->image());
  EXPECT_EQ(cell.titleLabel()->text(), "   ");
  EXPECT_EQ(cell.authorLabel()->text(), "  ");
}

}  // namespace
