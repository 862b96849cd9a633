/*
 * Drives the columnist screen with its article and author lists against prepared service answers
 * and a local store. A test sets the answers and any stored page first, since opening the screen
 * may ask for a page at once, then opens it, taps or pulls, and reads back the rows, the offsets
 * asked for and what was stored. A list shows its stored page first and refreshes a second later,
 * or refreshes at once if nothing is stored; further pages follow the cursor of the last answer.
 * On leaving the screen a list writes its first records back under the account's key.
 */
#include <gtest/gtest.h>

#include "ListFixture.h"
#include "community/YQColumnistArticleAudioCell.h"
#include "community/YQColumnistArticleCell.h"
#include "community/YQColumnistArticleListViewController.h"
#include "community/YQColumnistAuthorCell.h"
#include "community/YQColumnistAuthorListViewController.h"
#include "community/YQColumnistViewController.h"
#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoDetailViewController.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "publish/YQWriteRecordNavView.h"
#include "records/YQUserModel.h"
#include "widgets/YQSegmentControl.h"

using nlohmann::json;

namespace {
// Table names are taken from the controllers, so the tests look where the lists really write. The
// key inside a table adds the account's id, which keeps the pages of two accounts apart.
constexpr const char* kArticles = ListFixture::kArticles;
constexpr const char* kAuthors = ListFixture::kAuthors;
constexpr const char* kArticleTable = YQColumnistArticleListViewController::kCacheKey;
constexpr const char* kAuthorTable = YQColumnistAuthorListViewController::kCacheKey;
// The stored pages of the fixture's account "1001".
const std::string kArticleKey = std::string(kArticleTable) + "_1001";
const std::string kAuthorKey = std::string(kAuthorTable) + "_1001";

// Changes go in as a merge patch, so null removes a key: a null cover gives an article without a
// cover. Ids are strings, as the comparisons with columnRange need.
json article(int id, const std::string& type = "4", const json& changes = json::object()) {
  json item = {{"content_id", std::to_string(id)},
               {"content_type", type},
               {"title", "Article " + std::to_string(id)},
               {"summary", "About a book."},
               {"user_id", "1002"},
               {"user_name", "lily"},
               {"pub_time", "2026-12-01"},
               {"cover", "http://127.0.0.1:1/cover.png"}};
  item.merge_patch(changes);
  return item;
}

// Both ends are included: articles(11, 12) makes two records. columnRange counts the same way, so
// the same bounds describe an answer and the ids expected from it.
std::vector<json> articles(int first, int last) {
  std::vector<json> out;
  for (int id = first; id <= last; ++id) out.push_back(article(id));
  return out;
}

// State 0 means that the author is not followed, so the row starts with the follow button.
json author(int id, const json& changes = json::object()) {
  json item = {{"user_id", std::to_string(id)},
               {"user_name", "Writer " + std::to_string(id)},
               {"avatar", "http://127.0.0.1:1/a.png"},
               {"signature", "Reads a lot"},
               {"follow_count", 7},
               {"friend_status", 0}};
  item.merge_patch(changes);
  return item;
}

std::vector<std::string> columnRange(int first, int last) {
  std::vector<std::string> out;
  for (int id = first; id <= last; ++id) out.push_back(std::to_string(id));
  return out;
}

// The whole list goes into the store as one object under the key of account 1001, whoever is
// signed in at the time. An empty list still writes an object, which is a different state from
// nothing stored.
void storeArticles(const std::vector<json>& items) {
  std::vector<std::shared_ptr<YQContentModel>> records;
  for (const auto& item : items) records.push_back(YQContentModel::fromJSON(item));
  YQDBManager::manager().insertObject(YQDBObject(records), kArticleKey, kArticleTable);
}

// No ids come back both when nothing is stored and when an empty list is, so a test that must tell
// the two apart cannot use this helper. A record without an id appears as "?" instead of being
// dropped.
std::vector<std::string> storedArticleIds() {
  auto stored =
      YQDBManager::manager().objectForKey(kArticleKey, kArticleTable).valueOrEvenIfUnknown({});
  std::vector<std::string> ids;
  if (stored.empty()) return ids;
  for (const auto& record : stored.front().records<YQContentModel>()) {
    ids.push_back(record->content_id.value_or("?"));
  }
  return ids;
}

// The id stays 1001, so the stored pages keep their key while the columnist mark changes. It is
// called before the screen opens.
void signIn(const std::optional<std::string>& isColumnist) {
  auto user = std::make_shared<YQUserModel>();
  user->user_id = "1001";
  user->is_columnist = isColumnist;
  YQGlobalConfig::saveUser(user);
}

// The accessors go through screen, which is null until open() has run, so calling one of them
// earlier dereferences a null pointer.
struct ColumnistWorld : ListFixture {
  std::shared_ptr<YQColumnistViewController> screen;

  explicit ColumnistWorld(platform::Size size = {375, 667}) : ListFixture(size) {}

  std::shared_ptr<YQColumnistViewController> open() {
    screen = std::make_shared<YQColumnistViewController>();
    push(screen);
    return screen;
  }
  std::shared_ptr<YQColumnistArticleListViewController> articleList() {
    return screen->articleVC();
  }
  std::shared_ptr<YQColumnistAuthorListViewController> authorList() { return screen->authorVC(); }
  std::vector<std::string> articleIds() {
    std::vector<std::string> out;
    for (const auto& a : articleList()->articles()) out.push_back(a->content_id.value_or("?"));
    return out;
  }
  // A failed assertion leaves this helper but not the test that called it, so the test goes on
  // with the old segment shown and its later checks fail as well.
  void choose(const std::string& segment) {
    ASSERT_TRUE(driver.tap(segment));
    settle();
  }
  // The refresh is started on the footer itself, without dragging, so the outcome does not depend
  // on how far the table can scroll.
  void pullUp(const std::shared_ptr<platform::LoadMoreFooter>& footer) {
    footer->beginRefreshing();
    settle();
  }
  // A table hands out cells just for rows on screen, so the row is scrolled to the top first and
  // the layout settled. The result is null if there is no such row or it has another class, hence
  // the assertions after most calls. The scrolling also moves the table, which matters to tests
  // that read positions afterwards.
  template <class Cell>
  std::shared_ptr<Cell> cell(const std::shared_ptr<platform::TableView>& table, int row) {
    auto path = platform::IndexPath::forRow(row, 0);
    table->scrollToRowAtIndexPath(path, platform::ScrollPosition::Top, false);
    driver.settle();
    return std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath(path));
  }
};

// ---- The columnist screen

TEST(YQColumnistViewController, TheWriteItemShowsOnlyForAColumnist) {
  // The mark has to be exactly "1"; "0", an empty text and no value all leave the bar without the
  // item.
  const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
      {"1", true}, {"0", false}, {"", false}, {std::nullopt, false}};
  for (const auto& [isColumnist, shows] : cases) {
    ColumnistWorld world;
    signIn(isColumnist);
    auto screen = world.open();
    const auto item = screen->navigationItem()->rightBarButtonItem();
    EXPECT_EQ(item != nullptr, shows) << isColumnist.value_or("nil");
    if (!shows) continue;
    EXPECT_EQ(item, screen->writeItem());
    screen->writeAction();
    world.driver.settle();
    auto menu = screen->writeRecordView();
    ASSERT_TRUE(menu);
    // The menu is taken off the screen before the action runs again. The same object must come
    // back, so the screen keeps the menu after its removal instead of building a new one.
    menu->removeFromSuperview();
    screen->writeAction();
    world.driver.settle();
    EXPECT_EQ(screen->writeRecordView(), menu) << "one compose menu for the screen's life";
    menu->removeFromSuperview();
  }
}

TEST(YQColumnistViewController, ShowsTheArticlesFirstAndLoadsTheAuthorsOnlyWhenChosen) {
  ColumnistWorld world;
  // The cursor "-1" says that no page follows, so neither list has a reason to ask again during
  // this test.
  world.answerPage(kArticles, "0", page(articles(1, 3), "-1"));
  world.answerPage(kAuthors, "0", page({author(1002), author(1004)}, "-1"));
  auto screen = world.open();
  EXPECT_EQ(screen->navigationItem()->titleView(), screen->segmentedControl());
  EXPECT_EQ(screen->segmentedControl()->selectedIndex(), 0);
  EXPECT_EQ(screen->currentController(), world.articleList());
  EXPECT_EQ(screen->viewControllers().size(), 2u);
  EXPECT_EQ(world.articleIds(), columnRange(1, 3));
  // The author list exists from the start, but its view is not loaded and nothing has been asked.
  // Touching its view too early would load it and send the request.
  EXPECT_FALSE(world.authorList()->isViewLoaded());
  EXPECT_TRUE(world.askedOffsets(kAuthors).empty());

  world.choose("作家");
  EXPECT_EQ(screen->currentController(), world.authorList());
  EXPECT_EQ(world.askedOffsets(kAuthors), std::vector<std::string>({"0"}));
  EXPECT_EQ(world.authorList()->authors().size(), 2u);
  EXPECT_FALSE(world.articleList()->view()->superview());

  // The controller is kept to check that coming back shows the same object. Its rows are still
  // there and no second request goes out, so switching segments does not reload a list that was
  // already shown.
  auto articles = world.articleList();
  world.choose("文章");
  EXPECT_EQ(screen->currentController(), articles);
  EXPECT_EQ(world.articleIds(), columnRange(1, 3));
  EXPECT_EQ(world.askedOffsets(kArticles), std::vector<std::string>({"0"}));
  EXPECT_EQ(world.askedOffsets(kAuthors), std::vector<std::string>({"0"}));
  // Both controllers stay in viewControllers, but just the one on screen is a child of the screen;
  // the other is detached when the segment changes.
  EXPECT_EQ(screen->children().size(), 1u);
}

TEST(YQColumnistViewController, TappingTheShownSegmentWritesTheCacheAndRestartsThePageView) {
  ColumnistWorld world;
  world.answerPage(kArticles, "0", page(articles(1, 3), "-1"));
  world.open();
  EXPECT_TRUE(storedArticleIds().empty());
  // Opening the screen has already recorded events. Clearing them leaves those of the tap, where
  // the end of the old page view has to come before the beginning of the new one.
  world.statistics->clear();
  world.choose("文章");
  EXPECT_EQ(storedArticleIds(), columnRange(1, 3));
  EXPECT_EQ(world.statistics->events(),
            std::vector<std::string>({"end column.articles", "begin column.articles"}));
  EXPECT_EQ(world.screen->currentController(), world.articleList());
}

TEST(YQColumnistViewController, TheListSitsBelowTheNavigationBar) {
  for (const platform::Size size : {platform::Size{320, 568}, platform::Size{375, 667}}) {
    ColumnistWorld world(size);
    world.answerPage(kArticles, "0", page(articles(1, 2), "-1"));
    world.open();
    auto table = world.articleList()->tableView();
    // The table reaches under the bar and its content is pushed down by an inset of 64. Making the
    // frame smaller as well would shift the rows twice.
    EXPECT_EQ(table->frame().size, size) << "the list covers the whole screen";
    EXPECT_EQ(table->contentInset().top, 64);
    EXPECT_EQ(table->contentInset().bottom, 0);
    EXPECT_EQ(table->adjustedContentInset().top, 64);
    auto row = world.cell<YQColumnistArticleCell>(table, 0);
    // Fetching the row has scrolled the table, so it is put back to its resting place. With a top
    // inset of 64 that is an offset of -64, not 0, and the first row then begins at 64 in the
    // window.
    table->setContentOffset({0, -64});
    world.driver.settle();
    EXPECT_EQ(row->convertRectTo(row->bounds(), nullptr).minY(), 64);
  }
}

// ---- The article list

TEST(YQColumnistArticleList, AStoredPageShowsAtOnceAndIsReplacedASecondLater) {
  // The delay is checked from both sides: at 0.9 seconds no request has gone out, at 1.0 the fresh
  // page arrives. It replaces the stored rows, so ids 1 to 5 are gone and not followed by 11 and
  // 12.
  ColumnistWorld world;
  storeArticles(articles(1, 5));
  world.answerPage(kArticles, "0", page(articles(11, 12), "-1"));
  world.open();
  EXPECT_EQ(world.articleIds(), columnRange(1, 5));
  EXPECT_TRUE(world.askedOffsets(kArticles).empty());
  world.driver.advance(0.9);
  world.settle();
  EXPECT_TRUE(world.askedOffsets(kArticles).empty());
  world.driver.advance(0.1);
  world.settle();
  EXPECT_EQ(world.articleIds(), columnRange(11, 12));
}

TEST(YQColumnistArticleList, AnotherAccountsStoredPageIsNeverShown) {
  ColumnistWorld world;
  storeArticles(articles(1, 5));
  // The account changes after storing and before opening, so the list looks under the key of 2002,
  // finds nothing and asks at once, without the wait of a second.
  YQGlobalConfig::saveUserId("2002");
  world.answerPage(kArticles, "0", page(articles(11, 12), "-1"));
  world.open();
  EXPECT_EQ(world.askedOffsets(kArticles), std::vector<std::string>({"0"}));
  EXPECT_EQ(world.articleIds(), columnRange(11, 12));
  // Its own page goes under its own key; the first account's stays as it was.
  world.articleList()->syncDataToLocal();
  EXPECT_EQ(storedArticleIds(), columnRange(1, 5));
  EXPECT_EQ(YQDBManager::manager()
                .objectForKey(std::string(kArticleTable) + "_2002", kArticleTable)
                .value()
                .size(),
            1u);
}

// A stored empty list has to count as nothing stored. If it took the path of a stored page, the
// user would look at an empty screen for a second, and the request expected here without advancing
// the clock would not have been sent.
TEST(YQColumnistArticleList, NothingOrAnEmptyListStoredRefreshesAtOnce) {
  for (const bool emptyList : {false, true}) {
    ColumnistWorld world;
    if (emptyList) storeArticles({});
    world.answerPage(kArticles, "0", page(articles(1, 2), "-1"));
    world.open();
    EXPECT_EQ(world.askedOffsets(kArticles), std::vector<std::string>({"0"}));
    EXPECT_EQ(world.articleIds(), columnRange(1, 2));
  }
}

// Article 99 is stored beforehand as a marker. Lists of 35 and of 20 replace it with ids 1 to 20;
// an empty list leaves it in place, so an empty answer does not wipe the page kept for the next
// opening.
TEST(YQColumnistArticleList, StoresItsFirstTwentyAndAnEmptyListStoresNothing) {
  struct Case {
    int count;
    std::vector<std::string> stored;
  };
  for (const auto& c :
       std::vector<Case>{{35, columnRange(1, 20)}, {20, columnRange(1, 20)}, {0, {"99"}}}) {
    ColumnistWorld world;
    storeArticles({article(99)});
    world.answerPage(kArticles, "0",
                     page(c.count ? articles(1, c.count) : std::vector<json>{}, "-1"));
    world.open();
    // Since a page is stored, the refresh waits a second. Leaving earlier would store the old page
    // again and the case would say nothing about the new one.
    world.driver.advance(1);
    world.settle();
    // Leaving the screen is what makes the list write its page.
    world.nav->popViewController(false);
    world.settle();
    EXPECT_EQ(storedArticleIds(), c.stored) << c.count;
  }
}

TEST(YQColumnistArticleList, PagesToTheEndAndThenSendsNothing) {
  ColumnistWorld world;
  // The offset sent is the cursor of the last answer that had records. The empty answer carries
  // "20", yet the cursor stays "10", which is why "10" appears twice among the offsets asked.
  world.answerPage(kArticles, "0", page(articles(1, 10), "10"));
  world.answerPage(kArticles, "10", page({}, "20"));
  world.open();
  auto list = world.articleList();
  // An answer without records leaves the cursor, so the same page is asked again.
  world.pullUp(list->loadMoreFooter());
  EXPECT_EQ(list->currentIndex(), "10");
  world.answerPage(kArticles, "10", page(articles(11, 12), "-1"));
  world.pullUp(list->loadMoreFooter());
  EXPECT_EQ(world.articleIds(), columnRange(1, 12));
  EXPECT_EQ(list->currentIndex(), "-1");
  // At "-1" the pull ends at once without a request, and the footer must not keep spinning. A
  // refresh still works from there, because it starts again from "0" whatever the cursor says.
  world.pullUp(list->loadMoreFooter());
  EXPECT_EQ(world.askedOffsets(kArticles), std::vector<std::string>({"0", "10", "10"}));
  EXPECT_FALSE(list->loadMoreFooter()->isRefreshing());
  list->refreshArticles();
  world.settle();
  EXPECT_EQ(world.askedOffsets(kArticles).back(), "0");
}

// The two failures are treated differently. After a failed load of more, the rows and the cursor
// "10" stay, so the next pull can try the same page again. After a failed refresh the list is
// empty. Neither shows a message.
TEST(YQColumnistArticleList, AFailedRefreshEmptiesTheListAndAFailedLoadMoreChangesNothing) {
  ColumnistWorld world;
  world.answerPage(kArticles, "0", page(articles(1, 10), "10"));
  world.answerPage(kArticles, "10", json::object(), 500);
  world.open();
  auto list = world.articleList();
  world.pullUp(list->loadMoreFooter());
  EXPECT_EQ(world.articleIds(), columnRange(1, 10));
  EXPECT_EQ(list->currentIndex(), "10");
  EXPECT_FALSE(list->loadMoreFooter()->isRefreshing());
  world.answerPage(kArticles, "0", json::object(), 500);
  list->refreshArticles();
  world.settle();
  EXPECT_TRUE(world.articleIds().empty());
  EXPECT_TRUE(world.messages().empty());
}

TEST(YQColumnistArticleList, APageAskedBeforeTheLatestRefreshDoesNotMix) {
  ColumnistWorld world;
  world.answerPage(kArticles, "0", page(articles(1, 10), "10"));
  world.answerPage(kArticles, "10", page(articles(11, 20), "20"));
  world.open();
  auto list = world.articleList();
  // The answer for offset "10" is held back until release() is called, so the older request
  // finishes after the newer refresh.
  auto release = world.holdPage(kArticles, "10");
  list->loadMoreFooter()->beginRefreshing();
  world.driver.settle();
  world.answerPage(kArticles, "0", page(articles(40, 41), "2"));
  list->refreshArticles();
  // The wait ends as soon as the refreshed ids are in, because the held answer is still
  // outstanding at this point.
  platform::MainQueue::shared().runUntil([&] { return world.articleIds() == columnRange(40, 41); });
  release();
  world.settle();
  EXPECT_EQ(world.articleIds(), columnRange(40, 41));
  // The cursor belongs to the refresh. If the late answer were taken, it would be "20", and the
  // rows 11 to 20 would follow 40 and 41. The footer has to stop even though the answer to its
  // request is dropped.
  EXPECT_EQ(list->currentIndex(), "2");
  EXPECT_FALSE(list->loadMoreFooter()->isRefreshing());
}

TEST(YQColumnistArticleList, RowsOpenTheirDetailAndNamesTheHomepage) {
  struct Case {
    std::string type;
    std::string rowClass;
    bool video;
    int detailType;
  };
  // An audio post gets its own row class; the others share one. The detail's type is not the
  // content type: "4" and an empty type open type 2, "5" opens type 0. A video opens another
  // controller, so the 0 in its case is not compared.
  const std::vector<Case> cases = {
      {"3", "YQColumnistArticleAudioCell", false, 3}, {"2", "YQColumnistArticleCell", true, 0},
      {"", "YQColumnistArticleCell", false, 2},       {"4", "YQColumnistArticleCell", false, 2},
      {"1", "YQColumnistArticleCell", false, 1},      {"5", "YQColumnistArticleCell", false, 0},
  };
  for (const auto& c : cases) {
    ColumnistWorld world;
    world.answerPage(kArticles, "0", page({article(7, c.type)}, "-1"));
    world.open();
    auto table = world.articleList()->tableView();
    // Asking for the base class lets both kinds of row through; the class itself is checked by
    // name just below.
    auto row = world.cell<YQColumnistArticleBaseCell>(table, 0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->className(), c.rowClass);
    ASSERT_TRUE(world.driver.tap(row->readAllLabel()));
    world.driver.settle();
    auto top = world.nav->topViewController();
    if (c.video) {
      EXPECT_TRUE(std::dynamic_pointer_cast<YQContentVideoDetailViewController>(top)) << c.type;
    } else {
      auto detail = std::dynamic_pointer_cast<YQContentDetailViewController>(top);
      ASSERT_TRUE(detail) << c.type;
      EXPECT_EQ(detail->type(), c.detailType);
      EXPECT_EQ(detail->contentId(), "7");
    }
    EXPECT_TRUE(top->hidesBottomBarWhenPushed());
    world.nav->popViewController(false);
    world.settle();
    world.driver.advance(2);  // the detail's overlay fades
    world.settle();
    // The list is back at its top, the row under the bar's edge.
    row = std::dynamic_pointer_cast<YQColumnistArticleBaseCell>(
        table->cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(row);
    const auto tapped = world.driver.tap(row->nameLabel());
    ASSERT_TRUE(tapped) << tapped.reason;
    world.driver.settle();
    // The homepage opened is that of the article's user_id, 1002, and not of the article's own id,
    // 7.
    EXPECT_EQ(world.openedHomepages, std::vector<std::string>({"1002"}));
  }
}

TEST(YQColumnistArticleList, RowsCutLongTextsAndShowTheCoverOrThePlayer) {
  const std::string longTitle(80, 'T');  // more than two lines at either width
  const std::string longSummary(400, 's');
  for (const platform::Size size : {platform::Size{320, 568}, platform::Size{375, 667}}) {
    ColumnistWorld world(size);
    world.answerPage(
        kArticles, "0",
        page({article(1, "2", {{"title", longTitle}, {"summary", longSummary}}),
              article(2, "3",
                      {{"radio_url", "http://127.0.0.1:1/a.mp3"}, {"radio_duration", "01:05"}}),
              article(3, "4", {{"cover", nullptr}})},
             "-1"));
    world.open();
    auto table = world.articleList()->tableView();
    auto video = world.cell<YQColumnistArticleCell>(table, 0);
    ASSERT_TRUE(video);
    // The texts have 22 points free on either side when centred, 44 together, which leaves 276 at
    // a width of 320 and 331 at 375. The labels must use this as their preferred width, or the
    // row's height would be worked out from another line count.
    const double textWidth = size.width - 44;
    const auto title = video->titleLabel()->textLayout(textWidth);
    EXPECT_EQ(title.lines.size(), 2u);
    EXPECT_TRUE(title.truncated);
    const auto summary = video->detailLabel()->textLayout(textWidth);
    EXPECT_EQ(summary.lines.size(), 3u);
    EXPECT_EQ(video->titleLabel()->preferredMaxLayoutWidth(), textWidth);
    EXPECT_FALSE(video->coverMaskView()->isHidden());
    EXPECT_EQ(video->mediaTypeView()->image()->name(), "public-video");
    EXPECT_EQ(video->coverView()->frame().size.height, 186);
    // The row's height is its content's plus half a point.
    const double height =
        *world.articleList()->heightForRowAtIndexPath(*table, platform::IndexPath::forRow(0, 0));
    EXPECT_NEAR(height, video->contentView()->systemLayoutSizeFitting(size.width).height + 0.5,
                0.01);

    auto audio = world.cell<YQColumnistArticleAudioCell>(table, 1);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->playView()->audioUrl(), "http://127.0.0.1:1/a.mp3");
    EXPECT_EQ(audio->playView()->duration(), "01:05");
    EXPECT_EQ(audio->playView()->frame().size.height, 50);
    // The player stands between the name and the summary, 15 below the one and 13 above the other,
    // with a height of 50.
    EXPECT_EQ(audio->playView()->frame().minY(), audio->nameLabel()->frame().maxY() + 15);
    EXPECT_EQ(audio->detailLabel()->frame().minY(), audio->playView()->frame().maxY() + 13);

    auto plain = world.cell<YQColumnistArticleCell>(table, 2);
    ASSERT_TRUE(plain);
    // An article that is neither audio nor video hides the veil, and without a cover address the
    // default picture takes the cover's place.
    EXPECT_TRUE(plain->coverMaskView()->isHidden());
    EXPECT_EQ(plain->coverView()->image()->name(), "columnist-default-cover");
  }
}

// The rows go from video to picture to audio in one cell, so the veil has to be switched in both
// directions with each model. If it were just hidden and not shown again, the third step would
// fail.
TEST(YQColumnistArticleCell, AReusedRowShowsTheVeilAgainOnlyForMedia) {
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  auto cell =
      std::make_shared<YQColumnistArticleCell>(platform::TableViewCellStyle::Default, "Cell");
  auto& row = *cell;
  row.setFrame({0, 0, 375, 400});
  row.updateWithModel(YQContentModel::fromJSON(article(1, "2")));
  EXPECT_FALSE(row.coverMaskView()->isHidden());
  row.prepareForReuse();
  row.updateWithModel(YQContentModel::fromJSON(article(2, "1")));
  EXPECT_TRUE(row.coverMaskView()->isHidden());
  row.prepareForReuse();
  EXPECT_TRUE(row.titleLabel()->text().empty());
  row.updateWithModel(YQContentModel::fromJSON(article(3, "3")));
  EXPECT_FALSE(row.coverMaskView()->isHidden());
  EXPECT_EQ(row.mediaTypeView()->image()->name(), "public-audio");
  row.nameTapAction();  // nobody listens: nothing happens
}

// ---- The author list

TEST(YQColumnistAuthorList, FollowsAtOnceAndUnfollowsAfterTheQuestion) {
  struct Case {
    int status;
    std::string answer;  // "" none, else the action sheet's button
    int serviceStatus;
    std::string method;
    std::string message;
    std::string imageAfter;
  };
  // States 2 and 0 follow at once with PUT; 3 and 1 ask first and send DELETE only after 确定. The
  // button changes when the service answers 200 and keeps its picture on 500. Cancelling sends
  // nothing and shows no message.
  const std::vector<Case> cases = {
      {2, "", 200, "PUT", "关注成功", "public-unfollow-button"},
      {0, "", 500, "PUT", "关注失败", "public-follow-button"},
      {3, "确定", 200, "DELETE", "取消成功", "public-follow-button"},
      {1, "确定", 500, "DELETE", "取消失败", "public-unfollow-button"},
      {1, "取消", 200, "", "", "public-unfollow-button"},
  };
  for (const auto& c : cases) {
    ColumnistWorld world;
    world.answerPage(kAuthors, "0", page({author(1004, {{"friend_status", c.status}})}, "-1"));
    // The pattern takes any method and any user id, so a wrong method would still be answered and
    // is caught by the check on the recorded request.
    world.service.on("*", "/syw/v2/user/following/[^/]+",
                     platform::testing::FakeAnswer::json(json::object(), c.serviceStatus));
    world.open();
    world.choose("作家");
    auto table = world.authorList()->tableView();
    auto row = world.cell<YQColumnistAuthorCell>(table, 0);
    ASSERT_TRUE(row);
    ASSERT_TRUE(world.driver.tap(row->followButton()));
    world.driver.settle();
    if (!c.answer.empty()) {
      auto sheet = world.driver.visibleAlert();
      ASSERT_TRUE(sheet);
      EXPECT_EQ(sheet->title(), "确定要取消关注？");
      EXPECT_EQ(sheet->preferredStyle(), platform::AlertControllerStyle::ActionSheet);
      ASSERT_TRUE(world.driver.answerAlert(c.answer));
    }
    world.settle();
    std::vector<platform::testing::RecordedRequest> requests;
    // The service also records the page requests, so the list is narrowed to the follow path of
    // author 1004 before counting.
    for (const auto& request : world.service.requests()) {
      if (request.path == "/syw/v2/user/following/1004") requests.push_back(request);
    }
    if (c.method.empty()) {
      EXPECT_TRUE(requests.empty());
    } else {
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0].method, c.method);
    }
    EXPECT_EQ(world.messages(),
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    // The row is fetched anew, because the table may have put another cell there after the change.
    row = world.cell<YQColumnistAuthorCell>(table, 0);
    EXPECT_EQ(row->followButton()->image()->name(), c.imageAfter) << c.status;
    EXPECT_EQ(row->fansLabel()->text(), "粉丝 7") << "the count stays until a refresh";
  }
}

TEST(YQColumnistAuthorList, RowsShowBlanksForMissingTextsAndZeroForANullCount) {
  ColumnistWorld world;
  // A merge patch drops a key set to null, so the null count is put in afterwards.
  auto unnamed = author(1004, {{"user_name", nullptr}, {"signature", ""}});
  unnamed["follow_count"] = nullptr;
  world.answerPage(kAuthors, "0", page({unnamed}, "-1"));
  world.open();
  world.choose("作家");
  auto table = world.authorList()->tableView();
  auto row = world.cell<YQColumnistAuthorCell>(table, 0);
  ASSERT_TRUE(row);
  // A null count reads 0, and a name or signature that is absent or empty becomes a single space,
  // so the labels are not left without text.
  EXPECT_EQ(row->fansLabel()->text(), "粉丝 0");
  EXPECT_EQ(row->nameLabel()->text(), " ");
  EXPECT_EQ(row->descLabel()->text(), " ");
  EXPECT_EQ(row->followButton()->image()->name(), "public-follow-button");
  EXPECT_EQ(row->frame().size.height, 100);
  EXPECT_EQ(row->avatarView()->frame().size.width, 60);
}

// Values beyond a signed 64-bit integer, whether numbers or a text of twenty nines, leave the
// number out altogether. That differs from the null count of the test before, which reads 0.
TEST(YQColumnistAuthorList, AFanCountNoWholeNumberHoldsShowsAsNoCount) {
  ColumnistWorld world;
  world.answerPage(
      kAuthors, "0",
      page({author(1004, {{"follow_count", 1e300}}), author(1005, {{"follow_count", -1e20}}),
            author(1006, {{"follow_count", "99999999999999999999"}})},
           "-1"));
  world.open();
  world.choose("作家");
  auto table = world.authorList()->tableView();
  for (int i = 0; i < 3; ++i) {
    auto row = world.cell<YQColumnistAuthorCell>(table, i);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->fansLabel()->text(), "粉丝 ") << i;
  }

  // Reading the third row has scrolled the table, so the first is fetched again, which brings it
  // back on screen for the tap.
  auto first = world.cell<YQColumnistAuthorCell>(table, 0);
  ASSERT_TRUE(world.driver.tap(first->nameLabel()));
  world.driver.settle();
  EXPECT_EQ(world.openedHomepages, std::vector<std::string>({"1004"}));
  EXPECT_TRUE(world.nav->topViewController()->hidesBottomBarWhenPushed());
}

TEST(YQColumnistAuthorList, StoresTwentyOfTwentyFiveWhenItDisappears) {
  ColumnistWorld world;
  std::vector<json> many;
  for (int id = 1; id <= 25; ++id) many.push_back(author(id));
  world.answerPage(kAuthors, "0", page(many, "-1"));
  world.open();
  world.choose("作家");
  // Choosing the other segment takes the author list off the screen, and that is the moment it
  // stores its page, without the screen being closed.
  world.choose("文章");
  auto stored =
      YQDBManager::manager().objectForKey(kAuthorKey, kAuthorTable).valueOrEvenIfUnknown({});
  // The store holds one object that wraps the whole list, so its size is 1, and the limit of 20 is
  // counted inside it.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.front().records<YQAuthorModel>().size(), 20u);
}

}  // namespace
