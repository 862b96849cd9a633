// The bookshelf tab: its start from the local copy or the service, paging, failures and the
// reload placeholder, the local copy, sizes, the hidden search field, edit mode and opening.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BookshelfFixture.h"
#include "bookshelf/YQBookOfBookshelfOfferView.h"
#include "bookshelf/YQBookOfshelfCell.h"
#include "bookshelf/YQBookshelfDetailViewController.h"
#include "bookshelf/YQBookshelfGridLayout.h"
#include "bookshelf/YQBookshelfGroupBooksViewController.h"
#include "bookshelf/YQBookshelfSearchController.h"
#include "bookshelf/YQDiscoverScanViewController.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TabBar.h"
#include "service/YQBooksApi.h"

using nlohmann::json;
using platform::Size;

namespace {

// Id 99 lies outside the ranges the tests use for shelf books, so name and ids can't be mixed up
// with one of those.
const json kRecommended = bookJson(99, {{"bookname", "Dear Zoo"}});

// Gives "" both without a placeholder and for one without a picture, so a test that expects ""
// should check that the placeholder is visible first.
std::string placeholderImage(const std::shared_ptr<platform::CollectionView>& grid) {
  auto empty = grid->emptyDataSetView();
  if (!empty || !empty->imageView()->image()) return "";
  return empty->imageView()->image()->name().value_or("");
}

std::string placeholderText(const std::shared_ptr<platform::CollectionView>& grid) {
  auto empty = grid->emptyDataSetView();
  // The text of a placeholder without words is "" too, the same as no placeholder at all.
  return empty ? empty->detailLabel()->text() : "";
}

class BookshelfScreenTest : public ::testing::Test {
 protected:
  // GoogleTest makes a new object for each test, so each one starts with its own service, empty
  // tables and home. Tests that need another width build the fixture themselves.
  BookshelfFixture f;
};

TEST_F(BookshelfScreenTest, FirstStartAsksForTheRecommendedBookThenPageOne) {
  // An empty shelf has to be answered explicitly: a page missing from the table gives 404, and the
  // screen would then take the failure path instead of this one.
  f.answerPage("1", shelfPage(json::array(), "-1", "1"));
  auto screen = f.open();
  EXPECT_EQ(f.calls(), (std::vector<std::string>{"recommended", "page 1"}));
  EXPECT_TRUE(screen->books().empty());
  // An empty shelf: the no-data picture, no text, no tap action, no search field.
  auto grid = screen->collectionView();
  EXPECT_TRUE(grid->isEmptyDataSetVisible());
  EXPECT_EQ(placeholderImage(grid), "bookshelf-no-data");
  EXPECT_EQ(placeholderText(grid), "");
  EXPECT_FALSE(grid->emptyDataSetDelegate());
  EXPECT_TRUE(screen->searchController()->searchBar()->isHidden());
  // The value for a screen 375 points wide; the offsets for other widths are in the sizes tests
  // below.
  EXPECT_EQ(grid->emptyDataSetView()->verticalOffset(), -34);
  // The page view is counted under its name.
  EXPECT_EQ(f.statistics->events(), (std::vector<std::string>{"begin bookshelf.home"}));
  EXPECT_EQ(screen->navigationItem()->title(), "书架");
}

// Each account keeps its own copy: a shelf shows only the copy of the account it was made for,
// writes only that one (also when it disappears after a sign-out), and an account that signs in
// again finds its own.
TEST_F(BookshelfScreenTest, EachAccountSeesOnlyItsOwnLocalCopy) {
  f.storeLocalCopy(10, kRecommended, "1001");
  // Books 31 and 32 share no name with the first account's 1 to 10, so a mixed-up copy would show
  // in the names.
  f.storeLocalCopy(2, nullptr, "2002", 31);
  f.answerRecommended(nullptr);
  f.answerPage("1", shelfPage(json::array(), "-1", "1"));
  auto first = f.open();
  // The clock isn't advanced past the second that a local copy stays, so these ten books are the
  // stored ones and the empty page 1 hasn't replaced them.
  EXPECT_EQ(first->books().size(), 10u);
  EXPECT_EQ(first->recommendBook()->bookname, "Dear Zoo");

  // "1001" signs out and "2002" signs in: a new tab screen with a new shelf.
  YQGlobalConfig::removeUser();
  // The account has to change before open(), because a shelf belongs to the account it was made
  // for.
  YQGlobalConfig::saveUserId("2002");
  auto second = f.open();
  EXPECT_EQ(f.bookNames(), (std::vector<std::string>{"Book 31", "Book 32"}));
  EXPECT_FALSE(second->recommendBook());
  EXPECT_FALSE(f.driver.findName("Book 1"));
  EXPECT_FALSE(f.driver.findName("Dear Zoo"));
  // The first shelf, gone from the screen, wrote its own account's copy only.
  EXPECT_EQ(f.storedBookNames("1001").size(), 10u);
  // Opening the second shelf took the first one off the screen, which is when a copy is written.
  // Both lists must still be as they were stored.
  EXPECT_EQ(f.storedBookNames("2002"), (std::vector<std::string>{"Book 31", "Book 32"}));

  // Nobody signed in: no copy is read or written.
  YQGlobalConfig::removeUser();
  // With no copy to show, this shelf goes to the service and gets the empty page 1.
  auto nobody = f.open();
  EXPECT_TRUE(nobody->books().empty());
  EXPECT_EQ(f.storedBookNames("2002"), (std::vector<std::string>{"Book 31", "Book 32"}));

  // "1001" comes back to its own shelf.
  YQGlobalConfig::saveUserId("1001");
  auto again = f.open();
  EXPECT_EQ(again->books().size(), 10u);
  EXPECT_EQ(again->books().front()->bookname, "Book 1");
  EXPECT_EQ(again->recommendBook()->bookname, "Dear Zoo");
}

TEST_F(BookshelfScreenTest, ALocalCopyShowsAtOnceAndIsReplacedOneSecondLater) {
  f.storeLocalCopy(10, kRecommended);
  f.answerRecommended(kRecommended);
  f.answerPage("1", shelfPage(books(21, 3), "-1", "1"));
  auto screen = f.open();
  // settle() has already run here, so an empty list means that the copy alone filled the shelf.
  EXPECT_TRUE(f.calls().empty());
  EXPECT_EQ(screen->books().size(), 10u);
  EXPECT_EQ(screen->recommendBook()->bookname, "Dear Zoo");
  // Loading more would add a service page to stored books, so the footer stays off until page 1
  // has arrived.
  EXPECT_FALSE(screen->loadMoreFooter()->isEnabled());
  EXPECT_TRUE(f.driver.findName("Book 1"));
  EXPECT_TRUE(f.driver.findName("Dear Zoo"));

  // The two steps test the delay from both sides: nothing is asked at 0.9 seconds, and the last
  // 0.1 completes the second.
  f.driver.advance(0.9);
  f.settle();
  EXPECT_TRUE(f.calls().empty());
  f.driver.advance(0.1);
  f.settle();
  EXPECT_EQ(f.calls(), (std::vector<std::string>{"recommended", "page 1"}));
  // Ten stored books give way to three from the service: the answer replaces the copy and isn't
  // added to it.
  EXPECT_EQ(f.bookNames(), (std::vector<std::string>{"Book 21", "Book 22", "Book 23"}));
  EXPECT_TRUE(screen->loadMoreFooter()->isEnabled());
}

TEST_F(BookshelfScreenTest, PagesLoadUpToTheTotalAndTheFooterStopsPastIt) {
  // The page numbers are sent as JSON numbers here and read back as text below, so this also
  // covers their conversion.
  f.answerPage("1", shelfPage(books(1, 10), 2, 2));
  f.answerPage("2", shelfPage(books(11, 3), 3, 2));
  auto screen = f.open();
  // The index is the page to ask for next, not the one shown: page 1 named page 2 as its
  // successor, and 2 is still within the total of 2.
  EXPECT_EQ(screen->currentIndex(), "2");
  EXPECT_EQ(screen->totalPage(), "2");
  // A person scrolls to the end: the footer asks for page 2.
  f.driver.scroll(screen->collectionView(), {0, 3000});
  f.settle();
  EXPECT_EQ(f.calls(), (std::vector<std::string>{"recommended", "page 1", "page 2"}));
  // Page 2 is appended: 10 + 3 books.
  EXPECT_EQ(screen->books().size(), 13u);
  EXPECT_EQ(screen->currentIndex(), "3");
  EXPECT_FALSE(screen->loadMoreFooter()->isRefreshing());

  // Page 3 would pass the total: nothing is asked and the footer stays off until a refresh.
  screen->loadMoreFooter()->beginRefreshing();
  f.settle();
  // The index is 3 and the total 2, so the forced refresh must end without a fourth call.
  EXPECT_EQ(f.calls().size(), 3u);
  EXPECT_FALSE(screen->loadMoreFooter()->isEnabled());
  EXPECT_FALSE(screen->loadMoreFooter()->isRefreshing());
  f.driver.scroll(screen->collectionView(), {0, 3000});
  f.settle();
  EXPECT_EQ(f.calls().size(), 3u);
  screen->refreshBookshelf();
  // Checked before settle(), so the footer comes back when the refresh starts and not when its
  // answer arrives.
  EXPECT_TRUE(screen->loadMoreFooter()->isEnabled());
  f.settle();
  EXPECT_EQ(f.calls().back(), "page 1");
  // The refreshed page 1 replaces all 13 books.
  EXPECT_EQ(screen->books().size(), 10u);
}

// The service ends the shelf with the next page "-1" before the total is passed.
TEST_F(BookshelfScreenTest, PullingPastTheLastPageKeepsTheShelf) {
  f.answerPage("1", shelfPage(books(1, 10), 2, 2));
  f.answerPage("2", shelfPage(books(11, 3), "-1", 2));
  // Gives a request for page "-1" a definite refusal. As a number -1 is below the total of 2, so
  // comparing with the total alone would not stop the shelf from asking.
  f.answerPage("-1", json::object(), 400);
  auto screen = f.open();
  // The first pull loads page 2 and brings 13 books; the other two must ask nothing and change
  // nothing.
  for (int pull = 0; pull < 3; ++pull) {
    f.driver.scroll(screen->collectionView(), {0, 3000});
    f.settle();
    EXPECT_EQ(screen->books().size(), 13u) << "pull " << pull;
  }
  EXPECT_EQ(f.calls(), (std::vector<std::string>{"recommended", "page 1", "page 2"}));
  EXPECT_FALSE(screen->loadMoreFooter()->isEnabled());
  EXPECT_FALSE(screen->loadMoreFooter()->isRefreshing());
}

// The service refuses a later page (the API then hands over no books and page "1"): the shelf
// stays, and the next pull asks for the same page again.
TEST_F(BookshelfScreenTest, AFailedLoadMoreNeverReplacesTheShelf) {
  f.answerPage("1", shelfPage(books(1, 10), 2, 3));
  auto screen = f.open();
  // Both a refused request and a server error have to leave the shelf alone.
  for (int status : {400, 500}) {
    f.answerPage("2", json::object(), status);
    // Brings the second round back to ten books, since the first one ends with 13.
    screen->refreshBookshelf();
    f.settle();
    ASSERT_EQ(screen->books().size(), 10u);
    // Taken after the refresh has settled, so that only the calls of the two pulls are compared
    // below.
    const auto before = f.calls().size();
    f.driver.scroll(screen->collectionView(), {0, 3000});
    f.settle();
    EXPECT_EQ(screen->books().size(), 10u) << status;
    // Index and total must outlast the failure; if the index fell back to "1", the next pull would
    // load the first page again.
    EXPECT_EQ(screen->currentIndex(), "2") << status;
    EXPECT_EQ(screen->totalPage(), "3") << status;
    EXPECT_FALSE(screen->loadMoreFooter()->isRefreshing());

    f.answerPage("2", shelfPage(books(11, 3), "-1", 3));
    f.driver.scroll(screen->collectionView(), {0, 3000});
    f.settle();
    const auto calls = f.calls();
    const std::vector<std::string> expected = {"page 2", "page 2"};
    // Exactly one request per pull: the refused page 2 and then the same page once more.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + before, calls.end()), expected) << status;
    EXPECT_EQ(screen->books().size(), 13u) << status;
  }
}

TEST_F(BookshelfScreenTest, AFailedFirstPageShowsTheReloadPlaceholderAndKeepsTheOldCopy) {
  f.storeLocalCopy(4);
  f.answerPage("1", json::object(), 500);
  auto screen = f.open();
  // The stored copy shows for one second before the service is asked, so the failure only comes
  // after this step.
  f.driver.advance(1.0);
  f.settle();
  auto grid = screen->collectionView();
  // The failure empties the shelf on screen, which is why the stored copy has to be checked
  // separately further down.
  EXPECT_TRUE(screen->books().empty());
  EXPECT_TRUE(screen->shouldReload());
  EXPECT_EQ(screen->currentIndex(), "1");
  EXPECT_EQ(screen->totalPage(), "1");
  EXPECT_EQ(placeholderImage(grid), "public-emptyData-gray");
  EXPECT_EQ(placeholderText(grid), "点击屏幕，重新加载");
  ASSERT_TRUE(f.driver.findText("点击屏幕，重新加载"));

  // Leaving the tab meanwhile writes nothing: the old copy survives.
  f.tabs->setSelectedIndex(0);
  f.settle();
  // The shelf is empty when it disappears; writing it then would wipe the four stored books.
  EXPECT_EQ(f.storedBookNames().size(), 4u);
  EXPECT_EQ(f.statistics->events().back(), "end bookshelf.home");
  f.tabs->setSelectedIndex(1);
  f.settle();

  // The tap reloads with the progress overlay; the answer takes the placeholder away.
  f.answerPage("1", shelfPage(books(1, 2), "-1", "1"));
  // Holding page 1 keeps the reload under way long enough to look at the overlay.
  auto gate = f.holdPage("1");
  const auto before = f.calls().size();
  // The placeholder takes the tap; its texts let touches through to it.
  const auto touch = f.driver.tap(grid->emptyDataSetView());
  ASSERT_TRUE(touch.delivered) << touch.reason;
  // The tap action goes away as soon as the reload starts, so a second tap can't start another
  // one.
  EXPECT_FALSE(grid->emptyDataSetDelegate());
  // A reload makes two requests, the recommended book and page 1. Both are counted on arrival,
  // even though page 1 is still held.
  ASSERT_TRUE(f.waitFor([&] { return f.calls().size() == before + 2; }));
  // Only the driver settles here; the fixture's settle() would wait for the held answer.
  f.driver.settle();
  EXPECT_TRUE(f.driver.findClass<platform::ProgressHUD>());
  gate->open();
  f.settle();
  // Gives the overlay time to go away on the manual clock.
  f.driver.advance(1);
  EXPECT_FALSE(f.driver.findClass<platform::ProgressHUD>());
  EXPECT_EQ(screen->books().size(), 2u);
  EXPECT_FALSE(screen->shouldReload());
  EXPECT_FALSE(grid->isEmptyDataSetVisible());
  // The overlay belongs to the tapped reload alone, so the flag must be off again for the
  // refreshes that follow.
  EXPECT_FALSE(screen->booksApi()->showProgressView());
}

TEST_F(BookshelfScreenTest, ASuccessfulEmptyAnswerAfterAFailureShowsNoDataWithoutTap) {
  f.answerPage("1", json::object(), 500);
  auto screen = f.open();
  // Makes sure that the failure state was really reached, since the checks below are about leaving
  // it.
  EXPECT_TRUE(screen->shouldReload());
  f.answerPage("1", shelfPage(json::array(), "-1", "1"));
  screen->refreshBookshelf();
  f.settle();
  EXPECT_FALSE(screen->shouldReload());
  EXPECT_EQ(placeholderImage(screen->collectionView()), "bookshelf-no-data");
  EXPECT_FALSE(screen->collectionView()->emptyDataSetDelegate());
}

TEST_F(BookshelfScreenTest, TheCopyIsWrittenAtDisappearanceAndNeverEmpty) {
  f.answerRecommended(kRecommended);
  f.answerPage("1", shelfPage(books(1, 3), "-1", "1"));
  auto screen = f.open();
  // Loading the shelf writes nothing by itself; only disappearing does.
  EXPECT_TRUE(f.storedBookNames().empty());
  // A pushed screen hides the shelf: the copy is written.
  screen->scanQRAction();
  // The push has to finish on the manual clock before the shelf counts as gone.
  f.driver.advance(0.5);
  f.settle();
  EXPECT_EQ(f.storedBookNames(), (std::vector<std::string>{"Book 1", "Book 2", "Book 3"}));
  ASSERT_TRUE(f.storedRecommendation());
  EXPECT_EQ(f.storedRecommendation()->bookname, "Dear Zoo");
  ASSERT_TRUE(f.driver.goBack());
  f.driver.advance(0.5);
  f.settle();

  // A refresh without a recommended book: the stored one goes with the next write.
  f.answerRecommended(nullptr);
  f.answerPage("1", shelfPage(books(4, 1), "-1", "1"));
  screen->refreshBookshelf();
  f.settle();
  EXPECT_FALSE(screen->recommendBook());
  f.tabs->setSelectedIndex(0);
  f.settle();
  EXPECT_EQ(f.storedBookNames(), (std::vector<std::string>{"Book 4"}));
  // Having no recommendation removes the old row, while an empty book list, tested below, leaves
  // its row alone.
  EXPECT_FALSE(f.storedRecommendation());
  // Only one row per key.
  EXPECT_EQ(YQDBManager::manager()
                .objectForKey(BookshelfFixture::localKey(YQBookshelfViewController::kBookListKey),
                              YQBookshelfViewController::kLocalTable)
                .value()
                .size(),
            1u);

  // An emptied shelf leaves the copy as it was.
  f.tabs->setSelectedIndex(1);
  f.settle();
  // The shelf becomes empty through a successful answer this time, and even that must not clear
  // the copy.
  f.answerPage("1", shelfPage(json::array(), "-1", "1"));
  screen->refreshBookshelf();
  f.settle();
  f.tabs->setSelectedIndex(0);
  f.settle();
  EXPECT_EQ(f.storedBookNames(), (std::vector<std::string>{"Book 4"}));
}

TEST_F(BookshelfScreenTest, ScanButtonPushesTheScannerWithoutTheTabBar) {
  f.answerPage("1", shelfPage(books(1, 1), "-1", "1"));
  auto screen = f.open();
  ASSERT_TRUE(f.driver.tap(f.driver.findImage("navigation-qrcode")));
  f.settle();
  auto scanner = std::dynamic_pointer_cast<YQDiscoverScanViewController>(f.driver.visibleScreen());
  // The cast gives null for any other screen, so this also proves which one was pushed.
  ASSERT_TRUE(scanner);
  EXPECT_EQ(scanner->title(), "二维码/条码");
  EXPECT_TRUE(scanner->hidesBottomBarWhenPushed());
}

// ---- Sizes

TEST(BookshelfSizesTest, HeaderAndItemSizesFollowTheScreenTheRecommendationAndEditMode) {
  struct Case {
    double width;
    bool recommended;
    double header;
    Size item;
  };
  // At 320 points the header with a recommendation is 200 high and the items are smaller; from 375
  // on it is 217. Without a recommendation the header is 60 at both widths tested.
  for (const auto& c : std::vector<Case>{{320, true, 200, {77, 98}},
                                         {320, false, 60, {77, 98}},
                                         {375, true, 217, {91, 125}},
                                         {375, false, 60, {91, 125}},
                                         {414, true, 217, {91, 125}}}) {
    // Each case gets its own fixture, torn down before the next one, because the width is fixed at
    // construction and the settings are shared by the whole process.
    BookshelfFixture f(c.width);
    if (c.recommended) f.answerRecommended(kRecommended);
    f.answerPage("1", shelfPage(books(1, 4), "-1", "1"));
    auto screen = f.open();
    auto layout = screen->shelfGridLayout();
    EXPECT_EQ(layout->headerReferenceSize(), (Size{c.width, c.header})) << c.width;
    EXPECT_EQ(layout->itemSize(), c.item) << c.width;
    // The four books take up two shelves at all three widths.
    EXPECT_EQ(layout->shelfRects().size(), 2u) << c.width;
    EXPECT_EQ(screen->collectionView()->emptyDataSetSource(), nullptr);
    if (c.recommended) {
      EXPECT_TRUE(f.driver.findClass<YQBookOfBookshelfOfferView>());
    }
    screen->longPressGesture();
    // Edit mode uses the same 30 points with and without a recommendation, as the offer view
    // leaves the header.
    EXPECT_EQ(layout->headerReferenceSize(), (Size{c.width, 30})) << c.width;
    EXPECT_FALSE(f.driver.findClass<YQBookOfBookshelfOfferView>());
  }
}

TEST(BookshelfSizesTest, EmptyStateOffsetFollowsTheScreenWidth) {
  for (const auto& [width, offset] :
       std::vector<std::pair<double, double>>{{320, -40}, {375, -34}, {414, 0}}) {
    // The offset is not proportional to the width, so each of the three widths has its own
    // expected value.
    BookshelfFixture f(width);
    f.answerPage("1", shelfPage(json::array(), "-1", "1"));
    auto screen = f.open();
    // An empty shelf has no header at all, unlike the 60 points of a shelf with books but no
    // recommendation.
    EXPECT_EQ(screen->shelfGridLayout()->headerReferenceSize(), (Size{0, 0}));
    ASSERT_TRUE(screen->collectionView()->emptyDataSetView());
    EXPECT_EQ(screen->collectionView()->emptyDataSetView()->verticalOffset(), offset) << width;
  }
}

// ---- The search field under the bar

TEST_F(BookshelfScreenTest, DragsReleasedBetweenTheLimitsHideTheSearchFieldAgain) {
  f.answerPage("1", shelfPage(books(1, 12), "-1", "1"));
  auto screen = f.open();
  auto grid = screen->collectionView();
  EXPECT_TRUE(screen->shouldHideSearchBar());
  // At rest the grid stands at -25, which keeps the search field out of sight; the drags below
  // start from there.
  EXPECT_EQ(grid->contentOffset().y, -25);

  struct Case {
    double releasedAt;
    bool hides;
  };
  // Releases at -35 and -50 hide the field again, while -34 and -64 do not: the two limits
  // themselves are outside the hiding range.
  for (const auto& c : std::vector<Case>{
           {-50, true}, {-70, false}, {-20, false}, {-35, true}, {-34, false}, {-64, false}}) {
    grid->setContentOffset({0, -25});
    // Turns the wanted offset into a drag from -25: for -50 the finger moves 25 down, for -20 it
    // moves 5 up.
    ASSERT_TRUE(grid->drag({0, -25 - c.releasedAt}));
    // The way back to -25 is animated, so the clock has to run before the offset is read.
    f.driver.advance(0.3);
    EXPECT_EQ(screen->shouldHideSearchBar(), c.hides) << c.releasedAt;
    if (c.hides) {
      EXPECT_EQ(grid->contentOffset().y, -25) << c.releasedAt;
    }
  }
  // Not forced any more: the layout leaves the offset where it is.
  grid->setContentOffset({0, 30});
  screen->view()->setNeedsLayout();
  f.driver.layout();
  EXPECT_EQ(grid->contentOffset().y, 30);
}

// ---- Edit mode

TEST_F(BookshelfScreenTest, ALongPressOnAnEmptyShelfDoesNothing) {
  f.answerPage("1", shelfPage(json::array(), "-1", "1"));
  auto screen = f.open();
  // There is no cell to press, so the press goes to the grid itself.
  f.driver.longPress(screen->collectionView());
  EXPECT_FALSE(screen->editable());
  EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), screen->scanQRItem());
}

TEST_F(BookshelfScreenTest, EditModeDeletesTheSelectedBooksInGridOrder) {
  f.answerPage("1", shelfPage(books(1, 6), "-1", "1"));
  auto screen = f.open();
  auto grid = screen->collectionView();
  // The press only starts edit mode; Book 2 is not selected by it, as the plain title and the
  // disabled button show below.
  ASSERT_TRUE(f.driver.longPress(f.driver.findName("Book 2")));
  EXPECT_TRUE(screen->editable());
  EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), screen->cancelItem());
  EXPECT_TRUE(screen->searchController()->searchBar()->isHidden());
  EXPECT_TRUE(f.tabs->tabBar()->isHidden());
  EXPECT_FALSE(screen->refreshControl()->superview());
  EXPECT_FALSE(screen->loadMoreFooter()->isEnabled());
  // The toolbar is 44 high and stands at the bottom of the 667-point screen, where the tab bar
  // was.
  EXPECT_EQ(screen->toolbar()->frame().minY(), 667 - 44);
  auto button = screen->deleteButton();
  EXPECT_EQ(button->title(), "删除");
  EXPECT_FALSE(button->isEnabled());
  auto cell = std::dynamic_pointer_cast<YQBookOfshelfCell>(f.driver.findName("Book 2"));
  ASSERT_TRUE(cell);
  EXPECT_FALSE(cell->selectedView()->isHidden());

  // Selected out of order; the ids go in the grid's order.
  for (const auto* name : {"Book 5", "Book 1", "Book 3"}) ASSERT_TRUE(f.driver.tapName(name));
  EXPECT_EQ(button->title(), "删除(3)");
  EXPECT_TRUE(button->isEnabled());
  EXPECT_TRUE(std::dynamic_pointer_cast<YQBookOfshelfCell>(f.driver.findName("Book 5"))
                  ->selectedView()
                  ->isHighlighted());
  // A second tap takes the selection back and a third sets it again, so three books are selected
  // in the end.
  ASSERT_TRUE(f.driver.tapName("Book 3"));
  EXPECT_EQ(button->title(), "删除(2)");
  ASSERT_TRUE(f.driver.tapName("Book 3"));
  // No detail is opened in edit mode.
  EXPECT_EQ(f.driver.visibleScreen(), screen);

  // The service is made to return Book 2 alone, although 4 and 6 weren't deleted either. The shelf
  // must show this answer and not its own list minus the selection.
  f.answerPage("1", shelfPage(books(2, 1), "-1", "1"));
  ASSERT_TRUE(f.driver.tap(button));
  // Edit mode ends at once, before the answer.
  EXPECT_FALSE(screen->editable());
  EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), screen->scanQRItem());
  f.settle();
  auto deletes = f.service.requests("DELETE", "/syw/v2/user/bookshelf");
  ASSERT_EQ(deletes.size(), 1u);
  // The request carries the shelf ids, not the goods ids, and in grid order although the taps went
  // 5, 1, 3.
  EXPECT_EQ(deletes[0].json(), (json{{"shelf_ids", {"s1", "s3", "s5"}}}));
  // 200: the shelf reloads from page 1.
  EXPECT_EQ(f.calls().back(), "page 1");
  EXPECT_EQ(f.bookNames(), (std::vector<std::string>{"Book 2"}));

  // The bars, the footer and the refresh control come back after the slide.
  EXPECT_TRUE(f.tabs->tabBar()->isHidden());
  // The tab bar is still hidden just before this, so its return depends on the slide ending.
  f.driver.advance(0.3);
  EXPECT_FALSE(f.tabs->tabBar()->isHidden());
  EXPECT_FALSE(screen->searchController()->searchBar()->isHidden());
  EXPECT_TRUE(screen->refreshControl()->superview());
  EXPECT_TRUE(screen->loadMoreFooter()->isEnabled());
  // At 667 the toolbar's top edge is at the bottom of the screen, so it is out of view.
  EXPECT_EQ(screen->toolbar()->frame().minY(), 667);
  EXPECT_FALSE(
      std::dynamic_pointer_cast<YQBookOfshelfCell>(f.driver.findName("Book 2"))->editable());
}

TEST_F(BookshelfScreenTest, AFailedDeleteKeepsTheShelfAndCancelLeavesWithoutDeleting) {
  f.answerPage("1", shelfPage(books(1, 3), "-1", "1"));
  f.answerDelete(403);
  auto screen = f.open();
  screen->longPressGesture();
  ASSERT_TRUE(f.driver.tapName("Book 1"));
  ASSERT_TRUE(f.driver.tap(screen->deleteButton()));
  f.settle();
  // No "page 1" follows the delete: only a successful one reloads the shelf.
  EXPECT_EQ(f.calls(), (std::vector<std::string>{"recommended", "page 1", "delete"}));
  EXPECT_EQ(screen->books().size(), 3u);
  EXPECT_FALSE(screen->editable());

  // Lets the slide out of edit mode end before it is entered again.
  f.driver.advance(0.3);
  screen->longPressGesture();
  ASSERT_TRUE(f.driver.tapName("Book 2"));
  screen->cancelAction();
  f.driver.advance(0.3);
  f.settle();
  // Cancelling with a book selected sends nothing, so the count stays at three.
  EXPECT_EQ(f.calls().size(), 3u);
  // After leaving, a tap opens the book again and selections are gone.
  EXPECT_EQ(screen->deleteButton()->title(), "删除(1)");
  ASSERT_TRUE(f.driver.tapName("Book 3"));
  f.settle();
  // Opening the detail proves that taps have stopped selecting.
  EXPECT_TRUE(std::dynamic_pointer_cast<YQBookshelfDetailViewController>(f.driver.visibleScreen()));
}

// ---- Opening books

TEST_F(BookshelfScreenTest, ASingleBookIsPushedAndAGroupPresentedOverTheBlur) {
  // The members are whole books with ids 71 to 73, apart from the ids of the shelf's own items.
  json group = bookJson(7, {{"bookname", "Bear 合集"},
                            {"is_group", 1},
                            {"books", {bookJson(71), bookJson(72), bookJson(73)}}});
  json items = books(1, 2);
  items.push_back(group);
  f.answerRecommended(kRecommended);
  f.answerPage("1", shelfPage(items, "-1", "1"));
  auto screen = f.open();

  ASSERT_TRUE(f.driver.tapName("Book 2"));
  // The detail route finds Book 2 in the answer for page 1, and the recommended book in its own
  // table.
  f.settle();
  auto detail =
      std::dynamic_pointer_cast<YQBookshelfDetailViewController>(f.driver.visibleScreen());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->book()->bookname, "Book 2");
  EXPECT_EQ(detail->title(), "绘本详情");
  EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
  ASSERT_TRUE(f.driver.goBack());
  // The pop has to finish on the clock, or the next tap would meet a screen that is still moving.
  f.driver.advance(0.5);
  f.settle();

  // The recommended book opens the same way.
  ASSERT_TRUE(f.driver.tapName("Dear Zoo"));
  f.settle();
  detail = std::dynamic_pointer_cast<YQBookshelfDetailViewController>(f.driver.visibleScreen());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->book()->bookname, "Dear Zoo");
  ASSERT_TRUE(f.driver.goBack());
  f.driver.advance(0.5);
  f.settle();

  ASSERT_TRUE(f.driver.tapName("Bear 合集"));
  f.settle();
  // A group is presented from the tab controller instead of pushed, inside a navigation controller
  // of its own.
  auto presented =
      std::dynamic_pointer_cast<platform::NavigationController>(f.tabs->presentedViewController());
  ASSERT_TRUE(presented);
  // This style keeps the screen below in place, which the blur needs in order to have something to
  // show through.
  EXPECT_EQ(presented->modalPresentationStyle(), platform::ModalPresentationStyle::OverFullScreen);
  auto groupScreen = std::dynamic_pointer_cast<YQBookshelfGroupBooksViewController>(
      presented->topViewController());
  ASSERT_TRUE(groupScreen);
  EXPECT_EQ(groupScreen->bookname(), "Bear 合集");
  EXPECT_EQ(groupScreen->books().size(), 3u);
  // The blur must be the first subview, so that the group's books come after it.
  auto blur =
      std::dynamic_pointer_cast<platform::BlurView>(groupScreen->view()->subviews().front());
  ASSERT_TRUE(blur);
  EXPECT_EQ(blur->style(), platform::BlurStyle::ExtraLight);
  EXPECT_EQ(blur->frame(), groupScreen->view()->bounds());
  // The shelf stays in the window under it.
  EXPECT_TRUE(screen->view()->window());
}

// ---- The notice

TEST_F(BookshelfScreenTest, TheUpdatedNoticeRefreshesABookshelfThatIsNotOnScreen) {
  f.answerPage("1", shelfPage(books(1, 2), "-1", "1"));
  auto screen = f.open();
  f.tabs->setSelectedIndex(0);
  f.settle();
  // The rest would prove nothing if the shelf were still on screen.
  ASSERT_FALSE(screen->isVisible());
  f.answerPage("1", shelfPage(books(1, 3), "-1", "1"));
  platform::NotificationCenter::defaultCenter().post(
      YQBookshelfViewController::kBookshelfUpdatedNotification);
  f.settle();
  // The notice starts a complete refresh, the recommended book included, without waiting for the
  // tab to be shown.
  EXPECT_EQ(f.calls(),
            (std::vector<std::string>{"recommended", "page 1", "recommended", "page 1"}));
  EXPECT_EQ(screen->books().size(), 3u);

  // A bookshelf that is gone no longer listens.
  std::weak_ptr<YQBookshelfViewController> gone = screen;
  f.tabs->setViewControllers({});
  f.nav.reset();
  f.screen.reset();
  screen.reset();
  f.settle();
  // Shows that being registered for the notice doesn't keep the shelf alive.
  EXPECT_TRUE(gone.expired());
  platform::NotificationCenter::defaultCenter().post(
      YQBookshelfViewController::kBookshelfUpdatedNotification);
  f.settle();
  EXPECT_EQ(f.calls().size(), 4u);
}

// ---- Overlapping answers

TEST_F(BookshelfScreenTest, AnAnswerToARequestBeforeTheLatestRefreshIsDropped) {
  f.answerPage("1", shelfPage(books(1, 10), 2, 3));
  f.answerPage("2", shelfPage(books(11, 10), 3, 3));
  auto screen = f.open();
  // Page 2 is on its way when a refresh starts; it arrives after the refresh's page 1.
  auto gate = f.holdPage("2");
  screen->loadMoreFooter()->beginRefreshing();
  // The third call is page 2. Waiting for its arrival makes sure that it was sent before the
  // refresh.
  ASSERT_TRUE(f.waitFor([&] { return f.calls().size() == 3; }));
  f.answerPage("1", shelfPage(books(31, 10), 2, 3));
  screen->refreshBookshelf();
  // The size alone was already 10 before the refresh, so the name tells the new books from the
  // old. Checking the size first also keeps books()[0] from being read on an empty shelf.
  ASSERT_TRUE(f.waitFor(
      [&] { return screen->books().size() == 10 && screen->books()[0]->bookname == "Book 31"; }));
  gate->open();
  f.settle();
  // The late page 2 neither empties, replaces nor duplicates the refreshed shelf.
  EXPECT_EQ(screen->books().size(), 10u);
  EXPECT_EQ(screen->books().front()->bookname, "Book 31");
  EXPECT_EQ(screen->currentIndex(), "2");
}

TEST_F(BookshelfScreenTest, ARefreshAfterATotalOfZeroStillAsksForPageOneAndEndsTheSpinner) {
  // With a total of 0 even page 1 lies past the end, so a refresh that compared it with the total
  // would ask nothing and leave the spinner turning.
  f.answerPage("1", shelfPage(json::array(), 2, 0));
  auto screen = f.open();
  EXPECT_EQ(screen->totalPage(), "0");
  // The spinner is started by hand, as a pull would do, so that its end can be checked.
  screen->refreshControl()->beginRefreshing();
  screen->refreshBookshelf();
  f.settle();
  EXPECT_EQ(f.calls(),
            (std::vector<std::string>{"recommended", "page 1", "recommended", "page 1"}));
  EXPECT_FALSE(screen->refreshControl()->isRefreshing());
}

TEST_F(BookshelfScreenTest, APullToRefreshReloadsFromPageOne) {
  f.answerPage("1", shelfPage(books(1, 4), "-1", "1"));
  auto screen = f.open();
  // Set before the pull, so that new names can only come from a new request.
  f.answerPage("1", shelfPage(books(5, 2), "-1", "1"));
  const auto before = f.calls().size();
  // The negative distance pulls the grid down past its top.
  f.driver.scroll(screen->collectionView(), {0, -200});
  f.settle();
  // The refresh asks for page 1 and the recommended book at once: they arrive in either order,
  // and no other page is asked for.
  const auto calls = f.calls();
  const std::vector<std::string> asked(calls.begin() + static_cast<std::ptrdiff_t>(before),
                                       calls.end());
  // Needed beside the check below, because all_of() is also true for an empty list.
  EXPECT_NE(std::find(asked.begin(), asked.end(), "page 1"), asked.end())
      << ::testing::PrintToString(asked);
  EXPECT_TRUE(std::all_of(asked.begin(), asked.end(), [](const std::string& call) {
    return call == "page 1" || call == "recommended";
  })) << ::testing::PrintToString(asked);
  EXPECT_EQ(f.bookNames(), (std::vector<std::string>{"Book 5", "Book 6"}));
  EXPECT_FALSE(screen->refreshControl()->isRefreshing());
}

}  // namespace
