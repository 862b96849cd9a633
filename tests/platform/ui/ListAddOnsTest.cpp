/*
 * Drives scroll views, and the things a list can attach to them, by simulated drags, pinches, taps
 * and typing, then checks offsets, insets and the calls made back to the app. The base fixture
 * shows a window; a derived one adds a table of numbered rows whose count a test can change. After
 * such a change a test reloads the table and usually runs a layout pass before looking at
 * positions. Recorder classes append each callback to a list, so its order is compared along with
 * its content. Effects that take time finish when the test advances the driver's clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/base/MainQueue.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Button.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

using namespace platform;
using platform::testing::ScreenDriver;

namespace {

// Records every scroll-view call, and can zoom a view.
class ScrollJournal : public ScrollViewDelegate {
 public:
  std::vector<std::string> calls;
  // Null means there is no view to zoom, and a pinch is then refused.
  ViewPtr zoomed;
  // When set, replaces the resting offset proposed at the end of a drag.
  std::optional<Point> retarget;

  void scrollViewDidScroll(ScrollView&) override { note("scroll"); }
  void scrollViewWillBeginDragging(ScrollView&) override { note("begin"); }
  // The target is passed by reference: writing to it changes where the scroll view comes to rest.
  void scrollViewWillEndDragging(ScrollView&, Point, Point& target) override {
    note("will-end");
    if (retarget) target = *retarget;
  }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    note(decelerate ? "end+decelerate" : "end");
  }
  void scrollViewDidEndDecelerating(ScrollView&) override { note("stopped"); }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { note("animation-done"); }
  ViewPtr viewForZoomingInScrollView(ScrollView&) override { return zoomed; }
  void scrollViewDidZoom(ScrollView&) override { note("zoom"); }

 private:
  // Keeps the expected lists independent of how many steps a movement is split into. Other calls
  // are recorded every time, which is why three zooms can be counted.
  void note(const std::string& call) {
    // Consecutive scroll steps count once.
    if (call == "scroll" && !calls.empty() && calls.back() == "scroll") return;
    calls.push_back(call);
  }
};

class ListAddOnsTest : public ::testing::Test {
 protected:
  // The body runs after the members are built, so the window is there even though it is declared
  // below.
  ListAddOnsTest() { window->makeKeyAndVisible(); }

  platform::testing::TestHome home;
  ScreenDriver driver;
  WindowPtr window = std::make_shared<Window>(Rect{0, 0, 375, 667});
};

TEST_F(ListAddOnsTest, ADragCallsTheDelegateAsAFingerWould) {
  auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 375, 600});
  scroll->setContentSize({375, 2000});
  auto journal = std::make_shared<ScrollJournal>();
  scroll->setDelegate(journal);
  window->addSubview(scroll);
  // The offset can go up to 2000 - 600 = 1400, so a drag of 300 stays in range and ends without
  // deceleration.
  ASSERT_TRUE(driver.scroll(scroll, {0, 300}));
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 300}));
  EXPECT_EQ(journal->calls, (std::vector<std::string>{"begin", "scroll", "will-end", "end"}));

  // Pulled past the start it springs back when let go.
  journal->calls.clear();
  // From 300, a drag of -500 asks for 200 points beyond the start. The way back counts as
  // deceleration, which adds the second scroll and the final stop to the list.
  driver.scroll(scroll, {0, -500});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
  EXPECT_EQ(journal->calls, (std::vector<std::string>{"begin", "scroll", "will-end",
                                                      "end+decelerate", "scroll", "stopped"}));

  // The delegate's target offset is where it comes to rest.
  journal->retarget = Point{0, 120};
  // From 0 this drag alone would end at 100; the journal moves the target to 120.
  driver.scroll(scroll, {0, 100});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 120}));

  scroll->setScrollEnabled(false);
  // Asks the scroll view directly instead of going through the driver: the refusal shows in the
  // return value and the offset stays.
  EXPECT_FALSE(scroll->drag({0, -100}));
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 120}));
}

TEST_F(ListAddOnsTest, AnimatedOffsetCompletesOnTheClock) {
  auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 375, 600});
  scroll->setContentSize({375, 2000});
  auto journal = std::make_shared<ScrollJournal>();
  scroll->setDelegate(journal);
  bool done = false;
  // The offset takes its final value at once, while the completion block and the delegate's
  // closing call wait until the clock has covered the animation's duration.
  scroll->setContentOffset({0, 400}, true, [&] { done = true; });
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 400}));
  EXPECT_FALSE(done);
  driver.advance(ScrollView::kScrollAnimationDuration);
  EXPECT_TRUE(done);
  EXPECT_EQ(journal->calls, (std::vector<std::string>{"scroll", "animation-done"}));
}

TEST_F(ListAddOnsTest, PagingTurnsPastHalfAPage) {
  auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 375, 667});
  scroll->setPagingEnabled(true);
  scroll->setContentSize({375 * 3, 667});
  window->addSubview(scroll);
  // 150 of 375 points is 0.4 of a page and falls back; the 200 dragged next is 0.53 and turns it.
  driver.scroll(scroll, {150, 0});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0})) << "less than half a page";
  driver.scroll(scroll, {200, 0});
  EXPECT_EQ(scroll->contentOffset(), (Point{375, 0}));
  // The last page starts at 1125 - 375 = 750, which caps the long drag.
  driver.scroll(scroll, {2000, 0});
  EXPECT_EQ(scroll->contentOffset(), (Point{750, 0})) << "not past the last page";
  // Backwards the same rule holds: 750 - 200 = 550 is nearer to 375 than to 750.
  driver.scroll(scroll, {-200, 0});
  EXPECT_EQ(scroll->contentOffset(), (Point{375, 0}));
}

TEST_F(ListAddOnsTest, PinchZoomsTheViewForZoomingWithinItsLimits) {
  auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 375, 667});
  auto picture = std::make_shared<ImageView>();
  picture->setFrame({0, 0, 375, 250});
  scroll->addSubview(picture);
  auto journal = std::make_shared<ScrollJournal>();
  scroll->setDelegate(journal);
  EXPECT_FALSE(scroll->pinch(2)) << "no view for zooming";
  journal->zoomed = picture;
  scroll->setMaximumZoomScale(3);
  // A pinch multiplies the current scale. 2 gives 2, then 10 would give 20 and is held at the
  // maximum of 3, then 0.01 would give 0.03 and is held at 1, the lower limit left at its default.
  ASSERT_TRUE(scroll->pinch(2));
  EXPECT_EQ(scroll->zoomScale(), 2);
  // The zoomed view's frame and the content size both grow with the scale: 375 by 250 becomes 750
  // by 500.
  EXPECT_EQ(picture->frame(), (Rect{0, 0, 750, 500}));
  EXPECT_EQ(scroll->contentSize(), (Size{750, 500}));
  scroll->pinch(10);
  EXPECT_EQ(scroll->zoomScale(), 3);
  scroll->pinch(0.01);
  EXPECT_EQ(scroll->zoomScale(), 1);
  // One call for each of the three accepted pinches; the refused first one leaves no trace.
  EXPECT_EQ(std::count(journal->calls.begin(), journal->calls.end(), "zoom"), 3);
}

// A row of pages that are scroll views themselves, spaced 20 points apart, as the photo viewer
// lays them out.
TEST_F(ListAddOnsTest, DragsAPageCannotFollowGoToThePagesAroundIt) {
  // A page step is 375 plus 20 of spacing. Starting 10 points left of the window puts half of the
  // spacing off each side of the screen when a page is at rest.
  auto pager = std::make_shared<ScrollView>(Rect{-10, 0, 395, 667});
  pager->setPagingEnabled(true);
  pager->setContentSize({395 * 3, 667});
  auto journal = std::make_shared<ScrollJournal>();
  pager->setDelegate(journal);
  std::vector<ScrollViewPtr> pages;
  for (int i = 0; i < 3; ++i) {
    // Pages start at 10, 405 and 800 inside the pager. The 10 cancels the pager's own origin of
    // -10, so a page at rest fills the window exactly.
    auto page = std::make_shared<ScrollView>(Rect{395.0 * i + 10, 0, 375, 667});
    page->setContentSize({375, 667});
    pager->addSubview(page);
    pages.push_back(page);
  }
  window->addSubview(pager);

  // Scrolling off: the swipe turns the page.
  pages[0]->setScrollEnabled(false);
  // 300 is more than half of the 395-point step, so the pager turns instead of falling back.
  ASSERT_TRUE(driver.scroll(pages[0], {300, 0}));
  EXPECT_EQ(pager->contentOffset(), (Point{395, 0}));
  EXPECT_EQ(journal->calls.front(), "begin");

  // Scrolling on, but no wider than itself: the same.
  auto turned = driver.scroll(pages[1], {300, 0});
  ASSERT_TRUE(turned);
  // The result tells which scroll view took the drag, so the test can distinguish the pager from
  // the page the finger was on.
  EXPECT_EQ(turned.receiver, pager);
  // 395 + 300 = 695 is nearer to 790 than to 395.
  EXPECT_EQ(pager->contentOffset(), (Point{790, 0}));
  EXPECT_EQ(pages[1]->contentOffset(), (Point{0, 0}));

  // Zoomed in, the page follows the finger itself and the pages stay.
  pages[2]->setContentSize({750, 1334});
  // With 750 points of content in 375 the page has room of its own, so the drag does not reach the
  // pager.
  auto panned = driver.scroll(pages[2], {200, 0});
  ASSERT_TRUE(panned);
  EXPECT_EQ(panned.receiver, pages[2]);
  EXPECT_EQ(pages[2]->contentOffset(), (Point{200, 0}));
  EXPECT_EQ(pager->contentOffset(), (Point{790, 0}));
  ASSERT_TRUE(driver.scroll(pages[2], {0, 300}));
  EXPECT_EQ(pages[2]->contentOffset(), (Point{200, 300}));

  // A drag that nothing can follow is not taken, and the answer says so.
  pages[2]->setContentSize({375, 667});
  driver.layout();
  // Neither view has vertical room now: the page's content is as tall as the page, and the pager's
  // is 667 in 667.
  auto refused = driver.scroll(pages[2], {0, 300});
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.reason.find("cannot follow"), std::string::npos) << refused.reason;
  EXPECT_EQ(pager->contentOffset(), (Point{790, 0}));
}

// A list of rows for the add-ons.
class Numbers : public TableViewDataSource {
 public:
  // The table sees a new count only after reloadData.
  int count = 20;
  int numberOfRowsInSection(TableView&, int) override { return count; }
  TableViewCellPtr cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
    // The identifier has to be registered with the table beforehand, which the ListTest
    // constructor does.
    auto cell = table.dequeueReusableCell("n", path);
    cell->textLabel()->setText(std::to_string(path.item));
    return cell;
  }
};

class ListTest : public ListAddOnsTest {
 protected:
  // The base fixture has already shown the window. The cell class is registered before the layout
  // pass, in which the table may ask its source for cells. With rows 44 points high, the 20 rows
  // make 880 points of content.
  ListTest() {
    table->registerCellClass<TableViewCell>("n");
    table->setDataSource(numbers);
    window->addSubview(table);
    driver.layout();
  }
  std::shared_ptr<Numbers> numbers = std::make_shared<Numbers>();
  TableViewPtr table = std::make_shared<TableView>(Rect{0, 0, 375, 600}, TableViewStyle::Plain);
};

TEST_F(ListTest, PullToRefreshFiresOnceAndStaysUntilEnded) {
  auto refresh = std::make_shared<RefreshControl>();
  int fired = 0;
  refresh->addTarget([&](Control&) { ++fired; }, ControlEventValueChanged);
  table->addSubview(refresh);
  driver.layout();
  // The control sits just above the first row, out of sight until the list is pulled down.
  EXPECT_EQ(refresh->frame(), (Rect{0, -60, 375, 60}));

  driver.scroll(table, {0, -60});  // half of the finger's way: 30 points pulled
  EXPECT_EQ(fired, 0);
  // Past the start the list follows at half the finger's way, so this pulls 100 points, beyond the
  // control's 60; the 30 points before were not enough.
  driver.scroll(table, {0, -200});
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(refresh->isRefreshing());
  // The extra inset makes -60 a valid resting offset, which keeps the control in view while it
  // refreshes.
  EXPECT_EQ(table->contentInset().top, RefreshControl::kHeight);
  EXPECT_EQ(table->contentOffset(), (Point{0, -60})) << "rests showing the control";
  driver.scroll(table, {0, -200});
  EXPECT_EQ(fired, 1) << "not again while refreshing";

  refresh->endRefreshing();
  // The inset and the offset are checked after the clock has moved on, giving the list time to
  // slide back.
  driver.advance(1);
  EXPECT_EQ(table->contentInset().top, 0);
  EXPECT_EQ(table->contentOffset(), (Point{0, 0}));

  // Taken out, it neither fires nor keeps its inset; put back, it works again.
  refresh->removeFromSuperview();
  driver.scroll(table, {0, -200});
  EXPECT_EQ(fired, 1);
  table->addSubview(refresh);
  driver.scroll(table, {0, -200});
  EXPECT_EQ(fired, 2);
  // The second refresh was never ended, so this checks that removal in the middle of a refresh
  // gives the inset back too.
  refresh->removeFromSuperview();
  EXPECT_EQ(table->contentInset().top, 0);
}

TEST_F(ListTest, AListShorterThanItsViewCanStillBePulledToRefresh) {
  // Three rows take 132 of the 600 points, so the list has no scrolling range of its own.
  numbers->count = 3;
  table->reloadData();
  auto refresh = std::make_shared<RefreshControl>();
  int fired = 0;
  refresh->addTarget([&](Control&) { ++fired; }, ControlEventValueChanged);
  table->addSubview(refresh);
  driver.layout();
  ASSERT_TRUE(driver.scroll(table, {0, -200}));
  EXPECT_EQ(fired, 1);
  refresh->endRefreshing();
  driver.advance(1);
  EXPECT_EQ(table->contentOffset(), (Point{0, 0}));
  // Pushed up it springs back: there is nothing further down.
  ASSERT_TRUE(driver.scroll(table, {0, 200}));
  EXPECT_EQ(table->contentOffset(), (Point{0, 0}));
  EXPECT_EQ(fired, 1);
}

TEST_F(ListTest, LoadMoreFiresAtTheEndUntilThereIsNoMore) {
  int fired = 0;
  auto footer = LoadMoreFooter::make([&] { ++fired; });
  table->addSubview(footer);
  driver.layout();
  // The footer follows the last row, at 20 * 44 = 880.
  EXPECT_EQ(footer->frame(), (Rect{0, 880, 375, 44}));
  // The inset makes room to scroll the footer into view: the furthest offset becomes 880 + 44 -
  // 600 = 324.
  EXPECT_EQ(table->contentInset().bottom, LoadMoreFooter::kHeight);
  EXPECT_EQ(footer->stateLabel()->text(), "上拉加载更多");

  // An offset of 200 shows the content down to 800, short of the footer at 880. The next drag asks
  // for 600, is stopped at 324 and so reaches the end.
  driver.scroll(table, {0, 200});
  EXPECT_EQ(fired, 0) << "not yet at the end";
  driver.scroll(table, {0, 400});
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(footer->isRefreshing());
  driver.scroll(table, {0, 100});
  EXPECT_EQ(fired, 1) << "once until ended";

  // More rows arrive; the footer moves under them.
  numbers->count = 30;
  table->reloadData();
  footer->endRefreshing();
  // The footer gets its new place in the layout pass; the reload alone is not relied on for it.
  driver.layout();
  EXPECT_EQ(footer->frame().minY(), 30 * 44);
  driver.scroll(table, {0, 1000});
  EXPECT_EQ(fired, 2);

  footer->endRefreshingWithNoMoreData();
  // Moves away from the end and back, so the footer gets a fresh chance to fire. The same pair of
  // drags is repeated below for each state.
  driver.scroll(table, {0, -300});
  driver.scroll(table, {0, 1000});
  EXPECT_EQ(fired, 2);
  // Clears the no-more-data state first, so the silence that follows can come only from the footer
  // being disabled.
  footer->resetNoMoreData();
  footer->setEnabled(false);
  driver.scroll(table, {0, -300});
  driver.scroll(table, {0, 1000});
  EXPECT_EQ(fired, 2);
  // Nothing but the enabled flag changes here, and the next arrival at the end fires again.
  footer->setEnabled(true);
  driver.scroll(table, {0, -300});
  driver.scroll(table, {0, 1000});
  EXPECT_EQ(fired, 3);
}

// Serves as both source and delegate of the placeholder. The title can be changed between reloads
// to see whether it is asked for again, and taps on the placeholder are counted.
class EmptyState : public EmptyDataSetSource, public EmptyDataSetDelegate {
 public:
  std::string title = "暂无离线";
  int taps = 0;
  std::optional<AttributedString> titleForEmptyDataSet(ScrollView&) override {
    return AttributedString(title);
  }
  std::optional<AttributedString> descriptionForEmptyDataSet(ScrollView&) override {
    return AttributedString("Nothing here yet");
  }
  ImagePtr imageForEmptyDataSet(ScrollView&) override {
    return std::make_shared<Image>(Size{100, 80}, 1, "user-offline-no-data");
  }
  double verticalOffsetForEmptyDataSet(ScrollView&) override { return -100; }
  void emptyDataSetDidTapView(ScrollView&, View&) override { ++taps; }
};

TEST_F(ListTest, EmptyStateShowsOnlyWhileTheListHasNoRows) {
  auto empty = std::make_shared<EmptyState>();
  table->setEmptyDataSetSource(empty);
  table->setEmptyDataSetDelegate(empty);
  // A source is set but there are still 20 rows, so this reload must not bring up the placeholder.
  table->reloadData();
  driver.layout();
  EXPECT_FALSE(table->isEmptyDataSetVisible());
  EXPECT_FALSE(driver.findText("暂无离线"));

  numbers->count = 0;
  table->reloadData();
  driver.layout();
  ASSERT_TRUE(table->isEmptyDataSetVisible());
  auto title = driver.findText("暂无离线");
  ASSERT_TRUE(title);
  EXPECT_TRUE(driver.findImage("user-offline-no-data"));
  EXPECT_TRUE(driver.findText("Nothing here yet"));
  // Image, title and description stacked in the middle, moved up by 100.
  auto placeholder = table->emptyDataSetView();
  // Converting to a null view gives window coordinates. The table fills the window from its
  // origin, so they can be compared with the table's height of 600 below.
  Rect image = placeholder->imageView()->convertRectTo(placeholder->imageView()->bounds(), nullptr);
  EXPECT_NEAR(image.midX(), 375 / 2.0, 0.5);
  // The image is 80 high, with 11 points between the parts. The label heights are read from the
  // views because they depend on the font.
  double stack = 80 + 11 + placeholder->titleLabel()->frame().height() + 11 +
                 placeholder->detailLabel()->frame().height();
  // The top of the centred stack, shifted by the source's offset of -100 and rounded to a whole
  // point.
  EXPECT_EQ(image.minY(), std::round((600 - stack) / 2 - 100));
  // Scrolling is off while the placeholder shows and has to come back when it goes, as checked
  // once the source is removed.
  EXPECT_FALSE(table->isScrollEnabled());
  ASSERT_TRUE(driver.tap(placeholder));
  EXPECT_EQ(empty->taps, 1);

  // Switching the source off at run time hides it; back on, the next reload shows it.
  table->setEmptyDataSetSource(nullptr);
  EXPECT_FALSE(table->isEmptyDataSetVisible());
  EXPECT_TRUE(table->isScrollEnabled());
  table->setEmptyDataSetSource(empty);
  // Changed before the reload, so finding the new text proves the source was asked again and no
  // earlier title was kept.
  empty->title = "暂无歌词";
  table->reloadData();
  driver.layout();
  EXPECT_TRUE(driver.findText("暂无歌词"));

  numbers->count = 3;
  table->reloadData();
  driver.layout();
  EXPECT_FALSE(table->isEmptyDataSetVisible());
  EXPECT_FALSE(driver.findText("暂无歌词"));
  // Rows are numbered from 0, so this is the last of the three.
  EXPECT_TRUE(driver.findText("2"));
}

// Records what a search tells its updater and delegates.
class Search : public SearchResultsUpdating,
               public SearchControllerDelegate,
               public SearchBarDelegate {
 public:
  // One list for three roles, so the order between the controller's calls and the search bar's
  // calls can be checked as well.
  std::vector<std::string> calls;
  void updateSearchResultsForSearchController(SearchController& search) override {
    // Notes the state at the moment of the call, which shows whether activity and text were
    // already up to date when the updater was told.
    calls.push_back(std::string("update ") + (search.isActive() ? "active " : "inactive ") + "\"" +
                    search.searchBar()->text() + "\"");
  }
  void willPresentSearchController(SearchController&) override { calls.push_back("will-present"); }
  void didDismissSearchController(SearchController&) override { calls.push_back("did-dismiss"); }
  void searchBarTextDidChange(SearchBar&, const std::string& text) override {
    calls.push_back("changed " + text);
  }
  void searchBarSearchButtonClicked(SearchBar&) override { calls.push_back("search"); }
};

TEST_F(ListTest, SearchControllerUpdatesOnEveryTextAndActivityChange) {
  auto search = std::make_shared<SearchController>();
  auto recorder = std::make_shared<Search>();
  search->setSearchResultsUpdater(recorder);
  search->setDelegate(recorder);
  auto bar = search->searchBar();
  bar->setDelegate(recorder);
  bar->setPlaceholder("搜索");
  bar->setSearchBarStyle(SearchBarStyle::Minimal);
  bar->setBarTintColor(Color::rgb(0xF2, 0xF2, 0xF2));
  bar->setImage(std::make_shared<Image>(Size{13, 13}, 1, "user-bookshelf-search"),
                SearchBarIcon::Search, ControlStateNormal);
  // The bar gets its height before it becomes the header, since the rows start below the header.
  bar->sizeToFit();
  table->setTableHeaderView(bar);
  driver.layout();
  EXPECT_EQ(bar->frame(), (Rect{0, 0, 375, SearchBar::kHeight}));
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(0, 0)).minY(), SearchBar::kHeight);
  EXPECT_TRUE(driver.findImage("user-bookshelf-search"));

  // Typing first makes the search active, which gives an update with empty text, and then changes
  // the text, which gives the change call and a second update.
  ASSERT_TRUE(driver.type(bar->searchTextField(), "中"));
  EXPECT_TRUE(search->isActive());
  EXPECT_TRUE(bar->showsCancelButton());
  // Return reports the search button and causes no update, as neither the text nor the activity
  // changes.
  ASSERT_TRUE(driver.pressReturn(bar->searchTextField()));
  // Cancelling empties the text and ends the search in a single update. No separate text change is
  // reported, and the dismissal comes last.
  ASSERT_TRUE(driver.tap(bar->cancelButton()));
  EXPECT_FALSE(search->isActive());
  EXPECT_EQ(bar->text(), "");
  EXPECT_EQ(recorder->calls,
            (std::vector<std::string>{"will-present", "update active \"\"", "changed 中",
                                      "update active \"中\"", "search", "update inactive \"\"",
                                      "did-dismiss"}));
  // In code, the text changes without telling anyone.
  recorder->calls.clear();
  bar->setText("x");
  EXPECT_TRUE(recorder->calls.empty());
}

}  // namespace
