// The reader articles of a book: the one load, the lock and media marks, the locked alert,
// opening an article, the compose menu and the failures.
#include <gtest/gtest.h>

#include "BookPagesFixture.h"
#include "bookshelf/YQArticlesOfBookCell.h"
#include "bookshelf/YQArticlesOfBookViewController.h"
#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoDetailViewController.h"
#include "platform/ui/AlertController.h"
#include "publish/YQWriteRecordNavView.h"

using nlohmann::json;
using platform::IndexPath;
using platform::testing::FakeAnswer;

namespace {
// Ends in the id that open() passes by default, so the scripted answer and the screen's request
// meet on the same path.
const std::string kArticles = "/syw/v2/books/978/contents";

// Starts one article list per instance, so a test that needs another width or a fresh request log
// builds another fixture.
struct ArticlesFixture : BookPagesFixture {
  explicit ArticlesFixture(double width = 375) : BookPagesFixture(width) {}
  // Without a name the title is left unset, which is how the default title gets tested. The
  // scripted path stays fixed on 978, so passing another isbnId does not move the answer along
  // with it.
  std::shared_ptr<YQArticlesOfBookViewController> open(
      const FakeAnswer& answer, const std::optional<std::string>& name = std::nullopt,
      const std::string& isbnId = "978") {
    // The answer has to be in place before show(), because showing the screen is what starts the
    // load.
    service.on("GET", kArticles, answer);
    auto screen = std::make_shared<YQArticlesOfBookViewController>(isbnId);
    if (name) screen->setBookname(name);
    return show(screen);
  }
  // Gives null when the row holds no cell of this class, so callers assert the result before using
  // it.
  std::shared_ptr<YQArticlesOfBookCell> cell(YQArticlesOfBookViewController& screen, int row) {
    return std::dynamic_pointer_cast<YQArticlesOfBookCell>(
        screen.tableView()->cellForRowAtIndexPath(IndexPath{0, row}));
  }
};

// The double braces make an object with the one key "items", the envelope that the list answers in
// these tests share.
json itemsOf(const json& list) { return {{"items", list}}; }
}  // namespace

TEST(ArticlesOfBook, LoadsOnceAndMarksLockedAndMediaArticles) {
  for (double width : {320.0, 375.0}) {
    ArticlesFixture f(width);
    // Removing the key is a different case from sending 0. The row still draws the lock, as the
    // third expectation below shows.
    json missing = articleJson("3", "1");
    missing.erase("is_visible");
    // Row 0 is type 3 with a mark of 0, so it gets the lock and the audio mark. Row 1 is type 2
    // and gets only the video mark. Row 2 is type 1 without a mark, so it gets the lock but no
    // mask.
    auto screen = f.open(FakeAnswer::json(itemsOf({articleJson("1", "3", {{"is_visible", 0}}),
                                                   articleJson("2", "2"), missing})),
                         "Brown Bear");
    EXPECT_EQ(screen->title(), "Brown Bear");
    EXPECT_EQ(f.statistics->events().back(), "begin bookshelf.articleList");
    // Comparing the whole vector proves both the path and that nothing else was requested.
    EXPECT_EQ(f.paths(), std::vector<std::string>{kArticles});
    ASSERT_EQ(screen->articles().size(), 3u);
    struct Expect {
      bool locked;
      bool masked;
      std::string mark;
    };
    const std::vector<Expect> expected = {
        {true, true, "public-audio"}, {false, true, "public-video"}, {true, false, ""}};
    for (int row = 0; row < 3; ++row) {
      auto cell = f.cell(*screen, row);
      ASSERT_TRUE(cell);
      // The table states what is visible while the view reports what is hidden, hence the
      // negation.
      EXPECT_EQ(cell->lockedView()->isHidden(), !expected[row].locked) << row;
      EXPECT_EQ(cell->coverMaskView()->isHidden(), !expected[row].masked) << row;
      if (expected[row].masked) {
        ASSERT_TRUE(cell->mediaTypeView()->image());
        EXPECT_EQ(cell->mediaTypeView()->image()->name(), expected[row].mark) << row;
      }
      EXPECT_DOUBLE_EQ(screen->tableView()->rectForRowAtIndexPath(IndexPath{0, row}).height(), 126);
      EXPECT_EQ(cell->coverView()->frame(), (platform::Rect{10, 10, 105, 105}));
      // The text width follows the screen: 182 at 320 and 237 at 375. The cover ends at 115, so 23
      // points are left for the margins.
      EXPECT_NEAR(cell->titleLabel()->preferredMaxLayoutWidth(), width - 138, 0.01);
    }
    // Leaving and coming back loads nothing more.
    screen->viewWillAppear(false);
    // Gives a repeated request time to reach the log; counting at once could miss it.
    f.settle();
    EXPECT_EQ(f.paths().size(), 1u);
  }
}

// The lock drawing and the tap read the mark differently. A missing mark draws the lock, but only
// an explicit 0 stops the tap.
TEST(ArticlesOfBook, ALockedArticleOnlyAlertsAndOthersOpenTheirDetail) {
  ArticlesFixture f;
  json missing = articleJson("3", "3");
  missing.erase("is_visible");
  auto screen = f.open(FakeAnswer::json(
      itemsOf({articleJson("1", "1", {{"is_visible", 0}}), articleJson("2", "2"), missing})));
  ASSERT_TRUE(f.driver.tap("Title 1"));
  f.driver.settle();
  auto alert = f.driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->message(), "很抱歉，需要购买过此书才能查看本内容");
  ASSERT_TRUE(f.driver.answerAlert("确定"));
  f.driver.settle();
  // The list is still on top after the alert is answered, so no detail was pushed behind it.
  EXPECT_EQ(f.top(), screen);

  ASSERT_TRUE(f.driver.tap("Title 2"));
  f.settle();
  // Type 2 goes to the video detail, a different class from the one that type 3 opens below.
  auto video = std::dynamic_pointer_cast<YQContentVideoDetailViewController>(f.top());
  ASSERT_TRUE(video);
  EXPECT_EQ(video->contentId(), "2");
  // Brings the list back on top without an animation, so the next tap can find its row.
  f.shown->navigation()->popViewController(false);
  f.settle();
  // The detail's own messages go first.
  f.driver.advance(2);

  // A missing mark shows the lock but opens.
  ASSERT_TRUE(f.driver.tap("Title 3"));
  f.settle();
  auto detail = std::dynamic_pointer_cast<YQContentDetailViewController>(f.top());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->type(), 3);
}

TEST(ArticlesOfBook, AnEmptyAnswerShowsThePlaceholderUnderTheDefaultTitle) {
  ArticlesFixture f;
  // json::array() is needed because an empty pair of braces would make a null value instead of an
  // empty list.
  auto screen = f.open(FakeAnswer::json(itemsOf(json::array())));
  EXPECT_EQ(screen->title(), "文章列表");
  EXPECT_TRUE(screen->tableView()->isEmptyDataSetVisible());
  EXPECT_TRUE(f.driver.findText("暂无内容，敬请期待"));
  EXPECT_TRUE(f.driver.findImage("classroom-articles-no-data"));
}

TEST(ArticlesOfBook, AFailedLoadSaysSoAndKeepsTheList) {
  {
    // The inner scope ends this fixture before the next one starts, so the messages of the two
    // cases do not mix.
    ArticlesFixture f;
    auto screen = f.open(FakeAnswer::empty(500));
    // An exact match also rules out a second message for the same failure.
    EXPECT_EQ(f.driver.messages().texts(), std::vector<std::string>{"获取内容失败"});
    EXPECT_TRUE(screen->articles().empty());
    EXPECT_TRUE(screen->tableView()->isEmptyDataSetVisible());
  }
  // A failure after a loaded list keeps its rows.
  ArticlesFixture f;
  // The answers are used in order: the first load gets one article, the second gets the 500.
  f.service.on(
      "GET", kArticles,
      std::vector<FakeAnswer>{FakeAnswer::json(itemsOf(json::array({articleJson("1", "1")}))),
                              FakeAnswer::empty(500)});
  auto screen = f.show(std::make_shared<YQArticlesOfBookViewController>("978"));
  ASSERT_EQ(screen->articles().size(), 1u);
  // Called directly because reappearing does not load again, so the second answer would otherwise
  // stay unused.
  screen->loadArticles();
  f.settle();
  EXPECT_EQ(f.driver.messages().texts(), std::vector<std::string>{"获取内容失败"});
  EXPECT_EQ(screen->articles().size(), 1u);
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 1);
  EXPECT_FALSE(screen->tableView()->isEmptyDataSetVisible());
}

TEST(ArticlesOfBook, WithoutABookIdNothingIsAskedAndNoPlaceholderShows) {
  ArticlesFixture f;
  // The empty id stops the request, and the scripted answer is never used. The placeholder follows
  // a finished load, whether empty or failed, and here no load ran.
  auto screen = f.open(FakeAnswer::json(itemsOf(json::array())), std::nullopt, "");
  EXPECT_TRUE(f.paths().empty());
  EXPECT_FALSE(screen->tableView()->isEmptyDataSetVisible());
}

TEST(ArticlesOfBook, TheReadingRecordButtonOpensTheComposeMenuWithoutABook) {
  ArticlesFixture f;
  auto screen = f.open(FakeAnswer::json(itemsOf(json::array())), "Brown Bear");
  // The second pass proves that the menu opens again after being dismissed and still carries no
  // book.
  for (int time = 0; time < 2; ++time) {
    ASSERT_TRUE(f.driver.tap("阅读记录"));
    auto menu = screen->writeRecordView();
    ASSERT_TRUE(menu);
    const auto state = composeMenuState(*menu);
    // The screen knows both an id and a name here, yet the menu must receive neither.
    EXPECT_FALSE(state.isbn_id);
    EXPECT_FALSE(state.bookname);
    EXPECT_FALSE(state.hasDelegate);
    EXPECT_TRUE(state.showing);
    menu->dismiss();
    f.driver.advance(1);
  }
  EXPECT_NEAR(screen->toolbar()->frame().height(), 44, 0.01);
  // Together with the height of 44 this pins the bar to the bottom edge of the view.
  EXPECT_NEAR(screen->toolbar()->frame().maxY(), screen->view()->frame().height(), 0.01);
}
