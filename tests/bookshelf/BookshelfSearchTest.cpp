// Searching the shelf: a request per text change (page "0"), results inside the bookshelf's
// area, the empty state, opening a result, and only the latest text's answer shown.
#include <gtest/gtest.h>

#include "BookshelfFixture.h"
#include "bookshelf/YQBookshelfDetailViewController.h"
#include "bookshelf/YQBookshelfGroupBooksViewController.h"
#include "bookshelf/YQBookshelfSearchBar.h"
#include "bookshelf/YQBookshelfSearchController.h"
#include "bookshelf/YQBookshelfSearchResultViewController.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"

using nlohmann::json;

namespace {

// Each test starts from a settled, scrolled shelf. It sets the answers for the exact texts it will
// type, types into `field`, lets the work settle, then compares three things: the requests
// recorded by the fixture, the books held by the shelf screen, and the books held by the result
// screen.
class BookshelfSearchTest : public ::testing::Test {
 protected:
  BookshelfFixture f;
  std::shared_ptr<YQBookshelfViewController> screen;
  std::shared_ptr<platform::TextField> field;

  // A shelf of five books, pulled down so the search field shows under the bar.
  void SetUp() override {
    // The page answer is in place before open(), so it is there whenever the screen asks for it.
    f.answerPage("1", shelfPage(books(1, 5), "-1", "1"));
    screen = f.open();
    field = screen->searchController()->searchBar()->searchTextField();
    f.driver.scroll(screen->collectionView(), {0, -39});
    f.settle();
  }

  // The search controller's results are a navigation controller, and the result screen is its top
  // controller. It is looked up on each call, and the last cast gives null if another kind of
  // screen is on top, so call this while nothing is pushed there.
  std::shared_ptr<YQBookshelfSearchResultViewController> results() {
    auto nav = std::dynamic_pointer_cast<platform::NavigationController>(
        screen->searchController()->searchResultsController());
    return std::dynamic_pointer_cast<YQBookshelfSearchResultViewController>(
        nav->topViewController());
  }
  // Picks the search requests out of all recorded calls, in the order they were made. An entry
  // reads "search", page, text, for example "search 0 Be".
  std::vector<std::string> searches() {
    std::vector<std::string> out;
    for (const auto& call : f.calls()) {
      // Searching backwards from position 0 can match only at the very start, so this is a prefix
      // test.
      if (call.rfind("search", 0) == 0) out.push_back(call);
    }
    return out;
  }
  // Reads the result screen's own list, not the shelf screen's searchBooks(), so a test can check
  // both. A book without a name gives "", which keeps the length equal to the number of books.
  std::vector<std::string> resultNames() {
    std::vector<std::string> names;
    for (const auto& book : results()->books()) names.push_back(book->bookname.value_or(""));
    return names;
  }
};

TEST_F(BookshelfSearchTest, EveryCharacterSendsASearchOfPageZeroAndTheResultsShowInTheShelf) {
  // Every prefix gets a different answer, so the name found at the end shows which request filled
  // the results.
  f.answerSearch("B", shelfPage(json::array({bookJson(1), bookJson(2)}), "-1", "1"));
  f.answerSearch("Be", shelfPage(json::array({bookJson(2)}), "-1", "1"));
  f.answerSearch(
      "Bea", shelfPage(json::array({bookJson(3, {{"bookname", "Bear Snores On"}})}), "-1", "1"));
  auto bar = screen->searchController()->searchBar();
  EXPECT_EQ(bar->placeholder(), "在书架内搜索");
  ASSERT_TRUE(field->attributedPlaceholder());
  EXPECT_EQ(field->attributedPlaceholder()->string(), "在书架内搜索");

  for (const auto* letter : {"B", "e", "a"}) {
    // Typing adds to what the field holds, so the three turns search for "B", "Be" and "Bea". The
    // check below runs before settling, while the new answer has not been applied yet.
    ASSERT_TRUE(f.driver.type(field, letter));
    // Each text empties the results before its answer.
    EXPECT_TRUE(screen->searchBooks().empty());
    f.settle();
  }
  // The whole list is compared, so an extra, missing or reordered request fails as well as a wrong
  // page.
  EXPECT_EQ(searches(), (std::vector<std::string>{"search 0 B", "search 0 Be", "search 0 Bea"}));
  EXPECT_EQ(resultNames(), (std::vector<std::string>{"Bear Snores On"}));
  // This is the "-1" given to shelfPage() in the answer for "Bea": the screen takes its next index
  // from the answer.
  EXPECT_EQ(screen->searchIndex(), "-1");
  // Shown inside the bookshelf's area, under the search bar.
  EXPECT_TRUE(screen->searchController()->isShowingResults());
  EXPECT_TRUE(results()->view()->isDescendantOf(screen->view().get()));
  EXPECT_TRUE(f.driver.findName("Bear Snores On"));
  // The shelf under the results takes no tap.
  EXPECT_FALSE(f.driver.tapName("Book 5"));
  // The result grid has a layout of its own; its item size is checked apart from the shelf's.
  auto resultLayout = std::dynamic_pointer_cast<platform::CollectionViewFlowLayout>(
      results()->collectionView()->collectionViewLayout());
  ASSERT_TRUE(resultLayout);
  EXPECT_EQ(resultLayout->itemSize(), (platform::Size{90, 115}));

  // The cancel button ends the search and takes the results away.
  ASSERT_TRUE(f.driver.tap(bar->cancelButton()));
  EXPECT_FALSE(screen->searchController()->isShowingResults());
  EXPECT_TRUE(f.driver.findName("Book 5"));
  // Cancelling empties the search without a further request: the count is still the three typed
  // letters.
  EXPECT_EQ(searches().size(), 3u);
}

TEST_F(BookshelfSearchTest, SpacesSendNothingAndKeepTheResults) {
  f.answerSearch("Bear", shelfPage(json::array({bookJson(3)}), "-1", "1"));
  ASSERT_TRUE(f.driver.type(field, "Bear"));
  f.settle();
  ASSERT_EQ(resultNames().size(), 1u);
  // Clearing deletes a character at a time: the last text searched is "B".
  f.answerSearch("B", shelfPage(json::array({bookJson(3)}), "-1", "1"));
  ASSERT_TRUE(f.driver.clear(field));
  f.settle();
  ASSERT_EQ(resultNames().size(), 1u);
  // Counted after clearing, because deleting "Bear" letter by letter sends requests too. Only what
  // the spaces would add is measured from here.
  const auto sent = searches().size();
  ASSERT_TRUE(f.driver.type(field, "   "));
  f.settle();
  EXPECT_EQ(searches().size(), sent);
  // An empty or blank text leaves the last answer standing, here the one book found for "B", both
  // on the result screen and in the shelf screen's list.
  EXPECT_EQ(resultNames().size(), 1u);
  EXPECT_EQ(screen->searchBooks().size(), 1u);
}

TEST_F(BookshelfSearchTest, NoMatchesShowTheEmptyStateAndAFailureLooksTheSame) {
  // No answer is set for "Zebra", so the search ends with nothing to show. The five letters are
  // typed as one text change and make one request.
  ASSERT_TRUE(f.driver.type(field, "Zebra"));
  f.settle();
  EXPECT_EQ(searches(), (std::vector<std::string>{"search 0 Zebra"}));
  EXPECT_TRUE(f.driver.findText("没有找到你想要的书"));
  auto empty = results()->collectionView()->emptyDataSetView();
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->imageView()->image()->name(), "user-bookshelf-no-data");
  EXPECT_EQ(empty->verticalOffset(), -100);

  // A result takes the placeholder away; a failed search brings it back.
  f.answerSearch("Zebra1", shelfPage(json::array({bookJson(1)}), "-1", "1"));
  // The field still holds "Zebra", so adding "1" makes the text "Zebra1", the key of the answer
  // set above.
  ASSERT_TRUE(f.driver.type(field, "1"));
  f.settle();
  EXPECT_FALSE(f.driver.findText("没有找到你想要的书"));
  // Set on the path alone, this makes the search fail whatever the text. It must come after
  // "Zebra1" has settled, or that search would fail too.
  f.service.on("GET", "/syw/v2/user/bookshelf/search",
               platform::testing::FakeAnswer::json(json::object(), 500));
  ASSERT_TRUE(f.driver.type(field, "2"));
  f.settle();
  EXPECT_TRUE(f.driver.findText("没有找到你想要的书"));
  // A new text starts again from page "0", and a failure leaves it there; the "-1" of the previous
  // answer is not kept.
  EXPECT_EQ(screen->searchIndex(), "0");
}

TEST_F(BookshelfSearchTest, ASingleResultIsPushedWhileTheSearchStaysActive) {
  f.answerSearch("Book", shelfPage(json::array({bookJson(2)}), "-1", "1"));
  ASSERT_TRUE(f.driver.type(field, "Book"));
  f.settle();
  ASSERT_TRUE(f.driver.tapName("Book 2"));
  f.settle();
  auto detail =
      std::dynamic_pointer_cast<YQBookshelfDetailViewController>(f.driver.visibleScreen());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->book()->bookname, "Book 2");
  // Opening a book puts the keyboard away but does not end the search. That is what lets the
  // results still be there on the way back.
  EXPECT_TRUE(screen->searchController()->isActive());
  EXPECT_FALSE(field->isFirstResponder());
  ASSERT_TRUE(f.driver.goBack());
  // Time passes before settling so that going back can finish before the results are looked for.
  f.driver.advance(0.5);
  f.settle();
  EXPECT_TRUE(f.driver.findName("Book 2"));
  EXPECT_TRUE(screen->searchController()->isShowingResults());
}

TEST_F(BookshelfSearchTest, AGroupResultPresentsItsBooks) {
  // The record is a group through "is_group" and its nested "books". The inner braces hold two
  // JSON objects, not name and value pairs, so nlohmann::json builds an array of them.
  f.answerSearch("Bear",
                 shelfPage(json::array({bookJson(8, {{"bookname", "Bear 合集"},
                                                     {"is_group", "1"},
                                                     {"books", {bookJson(81), bookJson(82)}}})}),
                           "-1", "1"));
  ASSERT_TRUE(f.driver.type(field, "Bear"));
  f.settle();
  ASSERT_TRUE(f.driver.tapName("Bear 合集"));
  f.settle();
  // A group is presented over the tab controller in a navigation controller of its own, unlike a
  // single book, which becomes the visible screen by a push.
  auto presented =
      std::dynamic_pointer_cast<platform::NavigationController>(f.tabs->presentedViewController());
  ASSERT_TRUE(presented);
  auto group = std::dynamic_pointer_cast<YQBookshelfGroupBooksViewController>(
      presented->topViewController());
  ASSERT_TRUE(group);
  EXPECT_EQ(group->books().size(), 2u);
  EXPECT_TRUE(f.driver.findName("Book 81"));
}

TEST_F(BookshelfSearchTest, OnlyTheLatestTextsAnswerIsShown) {
  f.answerSearch("B", shelfPage(json::array({bookJson(1), bookJson(2)}), "-1", "1"));
  f.answerSearch("Bo", shelfPage(json::array({bookJson(4)}), "-1", "1"));
  // The hold has to be in place before "B" is typed, otherwise its answer could arrive before "o"
  // and there would be no late answer to test.
  auto gate = f.holdSearch("B");
  ASSERT_TRUE(f.driver.type(field, "B"));
  // Waits until the first request is recorded while its answer is still held. Typing "o" only then
  // fixes the order: "B" is asked first and answered last.
  ASSERT_TRUE(f.waitFor([&] { return searches().size() == 1; }));
  ASSERT_TRUE(f.driver.type(field, "o"));
  // The answer for "Bo" has one book and the one for "B" has two, so a size of 1 means the later
  // text's answer is showing.
  ASSERT_TRUE(f.waitFor([&] { return resultNames().size() == 1; }));
  gate->open();
  f.settle();
  // Had the late answer been applied, the names here would be "Book 1" and "Book 2".
  EXPECT_EQ(resultNames(), (std::vector<std::string>{"Book 4"}));
  EXPECT_EQ(screen->searchBooks().size(), 1u);
}

TEST_F(BookshelfSearchTest, TheSearchBarIsGoneWhileEditing) {
  // The long press handler is called directly to enter editing. With the bar hidden the driver
  // cannot type into the field, so type() reports failure and no request is made.
  screen->longPressGesture();
  EXPECT_TRUE(screen->searchController()->searchBar()->isHidden());
  EXPECT_FALSE(f.driver.type(field, "B"));
  EXPECT_TRUE(searches().empty());
}

// The recommended book's header lies over the search bar: only its cover takes touches, so
// the field under it and the cover both answer their own taps.
TEST(BookshelfSearchWithRecommendationTest, TheFieldTakesItsTapUnderTheRecommendedBook) {
  // The fixture is built here because the recommended book must be answered before open(), and
  // BookshelfSearchTest has already opened its screen by the time a test body runs.
  BookshelfFixture f;
  f.answerRecommended(bookJson(99, {{"bookname", "Dear Zoo"}}));
  f.answerPage("1", shelfPage(books(1, 5), "-1", "1"));
  f.answerSearch("Bear", shelfPage(json::array({bookJson(3)}), "-1", "1"));
  auto screen = f.open();
  // Without a recommended book there would be no header over the search bar, and the taps below
  // would prove nothing.
  ASSERT_TRUE(screen->recommendBook());
  f.driver.scroll(screen->collectionView(), {0, -39});
  f.settle();
  auto field = screen->searchController()->searchBar()->searchTextField();

  // The result is kept so that its reason can be printed if the tap does not land.
  const auto tapped = f.driver.tap(field);
  ASSERT_TRUE(tapped) << tapped.reason;
  // Focus shows that the touch reached the field itself and was not taken by the header above it.
  EXPECT_EQ(f.driver.focusedView(), field);
  ASSERT_TRUE(f.driver.type(field, "Bear"));
  f.settle();
  EXPECT_TRUE(screen->searchController()->isShowingResults());
  EXPECT_TRUE(f.driver.findName("Book 3"));

  // The cover still opens the recommended book.
  ASSERT_TRUE(f.driver.tap(screen->searchController()->searchBar()->cancelButton()));
  f.settle();
  const auto cover = f.driver.tapName("Dear Zoo");
  ASSERT_TRUE(cover) << cover.reason;
  f.settle();
  auto detail =
      std::dynamic_pointer_cast<YQBookshelfDetailViewController>(f.driver.visibleScreen());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->book()->bookname, "Dear Zoo");
}

TEST(BookshelfSearchBarTest, WarmColoursAndABrownPlaceholderAtEveryLayout) {
  platform::testing::TestHome home;
  auto bar = std::make_shared<YQBookshelfSearchBar>();
  EXPECT_EQ(bar->placeholder(), "在书架内搜索");
  EXPECT_EQ(bar->searchBarStyle(), platform::SearchBarStyle::Minimal);
  EXPECT_EQ(bar->barTintColor(), platform::Color::rgb(255, 241, 224));
  EXPECT_FALSE(bar->isTranslucent());
  EXPECT_EQ(bar->image(platform::SearchBarIcon::Search, platform::ControlStateNormal)->name(),
            "user-bookshelf-search");
  bar->setFrame({0, 0, 320, 56});
  // The text is changed and a layout forced to show that the styled placeholder is built again
  // from the current text, not kept from the first one.
  bar->setPlaceholder("找一本书");
  bar->setNeedsLayout();
  bar->layoutIfNeeded();
  auto placeholder = bar->searchTextField()->attributedPlaceholder();
  ASSERT_TRUE(placeholder);
  EXPECT_EQ(placeholder->string(), "找一本书");
  // Checked with ASSERT because front() on an empty list of runs is undefined.
  ASSERT_FALSE(placeholder->runs().empty());
  EXPECT_EQ(placeholder->runs().front().attributes.foregroundColor,
            platform::Color::rgb(176, 148, 115));
  EXPECT_EQ(placeholder->runs().front().attributes.font, platform::Font::system(13));
}

TEST(BookshelfSearchControllerTest, GreyPlaceholderGivenAgainWhenTheSearchAppears) {
  platform::testing::TestHome home;
  auto search = std::make_shared<YQBookshelfSearchController>(nullptr);
  auto bar = search->searchBar();
  EXPECT_EQ(bar->barTintColor(), platform::Color::rgb(242, 242, 242));
  EXPECT_EQ(bar->searchBarStyle(), platform::SearchBarStyle::Minimal);
  bar->setPlaceholder("在书架内搜索");
  // A string without attributes replaces whatever styling was there, so the grey found below must
  // have been set again by setActive(true).
  bar->searchTextField()->setAttributedPlaceholder(platform::AttributedString("在书架内搜索"));
  search->setActive(true);
  auto placeholder = bar->searchTextField()->attributedPlaceholder();
  ASSERT_TRUE(placeholder);
  EXPECT_EQ(placeholder->string(), "在书架内搜索");
  EXPECT_EQ(placeholder->runs().front().attributes.foregroundColor,
            platform::Color::rgb(178, 178, 178));
  search->setActive(false);
}

}  // namespace
