// The lists a book's detail opens: its courses and its reader shares, and the reader-share
// record they list.
#include <gtest/gtest.h>

#include "BookPagesFixture.h"
#include "bookshelf/YQBookshelfArticleOfBookCell.h"
#include "bookshelf/YQBookshelfArticlesViewController.h"
#include "bookshelf/YQBookshelfCourseCell.h"
#include "bookshelf/YQBookshelfCoursesViewController.h"
#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoDetailViewController.h"
#include "course/YQClassroomCoursePageViewController.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/TextMetrics.h"

using nlohmann::json;
using platform::IndexPath;

namespace {
// The name follows from the id, so two records with one id differ only in their introduction.
std::shared_ptr<YQOfferCourseModel> courseRecord(const std::string& id,
                                                 const std::string& introduce) {
  return YQOfferCourseModel::fromJSON(
      {{"course_id", id}, {"course_name", "Course " + id}, {"introduce", introduce}});
}

// Goes through fromJSON, so null and text values in the changes pass through the same reading as a
// service answer.
std::shared_ptr<YQArticleOfBookModel> articleRecord(const std::string& id, const std::string& type,
                                                    const json& changes = json::object()) {
  return YQArticleOfBookModel::fromJSON(articleJson(id, type, changes));
}

// Both lists keep their rows in section 0, so a row number is enough.
IndexPath rowAt(int index) { return IndexPath{0, index}; }
}  // namespace

// The screen is built with its courses, so no answer is scripted for the list itself.
TEST(BookCourses, RowsShowEachCourseAndOpenItsPageFromTheBookshelf) {
  for (double width : {320.0, 375.0}) {
    BookPagesFixture f(width);
    const std::string longText(400, 'a');
    std::string words;
    // Sixty repeats give 300 characters, more than three lines hold at either width. The spaces
    // allow normal wrapping between words.
    for (int i = 0; i < 60; ++i) words += "word ";
    auto screen = f.show(std::make_shared<YQBookshelfCoursesViewController>(
        YQBookshelfCoursesViewController::Courses{courseRecord("7", "Short."),
                                                  courseRecord("8", words)}));
    EXPECT_EQ(screen->title(), "学课程");
    EXPECT_EQ(f.statistics->events().back(), "begin bookshelf.courses");
    auto table = screen->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    // The 90 point cover with 12 points above and below makes 114.
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(rowAt(1)).height(), 114);
    auto cell =
        std::dynamic_pointer_cast<YQBookshelfCourseCell>(table->cellForRowAtIndexPath(rowAt(1)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLabel()->text(), "Course 8");
    EXPECT_EQ(cell->coverView()->frame(), (platform::Rect{12, 12, 90, 90}));
    // The introduction stops after its third line.
    const double line = platform::TextMetrics::lineHeight(cell->descLabel()->font());
    // The half point of slack absorbs rounding of the line height, yet a fourth line would still
    // fail.
    EXPECT_NEAR(cell->descLabel()->frame().height(), 3 * line, 0.5);
    // The introduction takes the width left beside the cover: 193 at 320 and 248 at 375.
    EXPECT_NEAR(cell->descLabel()->frame().width(), width - 127, 0.01);

    ASSERT_TRUE(f.driver.tap("Course 8"));
    f.settle();
    auto page = std::dynamic_pointer_cast<YQClassroomCoursePageViewController>(f.top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->courseId(), "8");
    EXPECT_EQ(page->form(), YQClassroomCoursePageViewController::FromBookshelf);
    ASSERT_TRUE(f.driver.goBack());
    f.settle();
    // Going back returns to the same list object, so the next width starts from a finished round
    // trip.
    EXPECT_EQ(f.top(), screen);
  }
}

// The cell skips a course that equals the one it shows, and the introduction plays no part in that
// comparison.
TEST(BookCourses, TheCellIgnoresAnEqualCourseAndClearsOnReuse) {
  BookPagesFixture f;
  auto screen = f.show(std::make_shared<YQBookshelfCoursesViewController>(
      YQBookshelfCoursesViewController::Courses{courseRecord("7", "Short.")}));
  auto cell = std::dynamic_pointer_cast<YQBookshelfCourseCell>(
      screen->tableView()->cellForRowAtIndexPath(rowAt(0)));
  ASSERT_TRUE(cell);
  // Same id and name with another introduction, so the cell treats it as the course already on
  // display.
  auto same = courseRecord("7", "Another text.");
  cell->setCourse(same);
  EXPECT_EQ(cell->descLabel()->text(), "Short.");
  EXPECT_NE(cell->course(), same);
  // Reuse has to drop the course along with the texts. If it stayed, setting an equal course
  // afterwards would be skipped and the row would remain blank.
  cell->prepareForReuse();
  EXPECT_FALSE(cell->course());
  EXPECT_EQ(cell->titleLabel()->text(), "");
  EXPECT_EQ(cell->descLabel()->text(), "");
}

// A mark of 0 does not stop the tap here, whereas the article list reached by book id answers the
// same mark with an alert.
TEST(ReaderShares, EachContentTypeOpensItsDetailWhoeverMaySeeIt) {
  struct Case {
    std::string type;
    std::optional<int> detailType;  // none: the video detail
  };
  // The service's type and the detail's type are separate numberings: "4" becomes 2 and "5"
  // becomes 0, and the unlisted "9" falls back to 2. Type "2" has no number because it opens the
  // video detail.
  const std::vector<Case> cases = {{"1", 1}, {"2", std::nullopt}, {"3", 3}, {"4", 2}, {"5", 0},
                                   {"9", 2}};
  for (const auto& c : cases) {
    BookPagesFixture f;
    auto screen = f.show(std::make_shared<YQBookshelfArticlesViewController>(
        YQBookshelfArticlesViewController::Articles{
            articleRecord("41", c.type, {{"is_visible", 0}})}));
    ASSERT_TRUE(f.driver.tap("Title 41"));
    f.settle();
    if (c.detailType) {
      auto detail = std::dynamic_pointer_cast<YQContentDetailViewController>(f.top());
      ASSERT_TRUE(detail) << c.type;
      EXPECT_EQ(detail->type(), *c.detailType) << c.type;
      EXPECT_EQ(detail->contentId(), "41");
    } else {
      auto detail = std::dynamic_pointer_cast<YQContentVideoDetailViewController>(f.top());
      ASSERT_TRUE(detail) << c.type;
      EXPECT_EQ(detail->contentId(), "41");
    }
  }
}

// The second record sends null for its title and click count. Both must show as empty text, not as
// a zero or a leftover from another row.
TEST(ReaderShares, RowsShowTitleReaderAndCounts) {
  for (double width : {320.0, 375.0}) {
    BookPagesFixture f(width);
    auto screen = f.show(std::make_shared<YQBookshelfArticlesViewController>(
        YQBookshelfArticlesViewController::Articles{
            articleRecord("1", "1"),
            articleRecord("2", "1", {{"title", nullptr}, {"click", nullptr}})}));
    EXPECT_EQ(screen->title(), "读者分享");
    EXPECT_EQ(f.statistics->events().back(), "begin bookshelf.articles");
    auto table = screen->tableView();
    // The 80 point cover with 10 points above and below makes 100.
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(rowAt(0)).height(), 100);
    auto first = std::dynamic_pointer_cast<YQBookshelfArticleOfBookCell>(
        table->cellForRowAtIndexPath(rowAt(0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->nameLabel()->text(), "reader 1");
    EXPECT_EQ(first->viewLabel()->text(), "12");
    EXPECT_EQ(first->likeLabel()->text(), "3");
    EXPECT_EQ(first->coverView()->frame(), (platform::Rect{10, 10, 80, 80}));
    // The reader's name ends level with the bottom of the cover, 10 + 80.
    EXPECT_NEAR(first->nameLabel()->frame().maxY(), 90, 0.01);
    // The title may use 202 points at 320 and 257 at 375 before it wraps.
    EXPECT_NEAR(first->titleLabel()->preferredMaxLayoutWidth(), width - 118, 0.01);
    auto second = std::dynamic_pointer_cast<YQBookshelfArticleOfBookCell>(
        table->cellForRowAtIndexPath(rowAt(1)));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->titleLabel()->text(), "");
    EXPECT_EQ(second->viewLabel()->text(), "");
    // The like count was not changed, so it shows that one null leaves the neighbouring field
    // alone.
    EXPECT_EQ(second->likeLabel()->text(), "3");
  }
}

// Equality rests on the id and the type. Title and click count are left out, so a record that
// differs only in those counts as the same.
TEST(ReaderShares, AnEqualRecordRedrawsNothing) {
  auto shown = articleRecord("1", "1");
  auto sameWithNewCounts = articleRecord("1", "1", {{"click", 99}, {"title", "Changed"}});
  auto otherType = articleRecord("1", "3");
  EXPECT_EQ(*shown, *sameWithNewCounts);
  // Equal records must have equal hashes, or hashed containers would keep both.
  EXPECT_EQ(shown->hash(), sameWithNewCounts->hash());
  EXPECT_FALSE(*shown == *otherType);
  EXPECT_FALSE(*shown == *articleRecord("2", "1"));

  BookPagesFixture f;
  auto screen = f.show(std::make_shared<YQBookshelfArticlesViewController>(
      YQBookshelfArticlesViewController::Articles{shown}));
  auto cell = std::dynamic_pointer_cast<YQBookshelfArticleOfBookCell>(
      screen->tableView()->cellForRowAtIndexPath(rowAt(0)));
  ASSERT_TRUE(cell);
  cell->setArticle(sameWithNewCounts);
  // The label keeps 12 although the new record says 99: an equal record is ignored, even when its
  // counts are newer.
  EXPECT_EQ(cell->viewLabel()->text(), "12");
  // Compares pointers, so this shows that the cell kept its first object and did not swap in the
  // equal one.
  EXPECT_EQ(cell->article(), shown);
  // The id is the same but the type differs, which is enough for the cell to take the new record.
  cell->setArticle(otherType);
  EXPECT_EQ(cell->article(), otherType);
}

// A null mark becomes 1, and the text "0" is read as the number 0. The null case covers a key that
// is present without a value, not a missing key.
TEST(ReaderShares, TheVisibilityMarkReadsNullAsVisible) {
  EXPECT_EQ(articleRecord("1", "1", {{"is_visible", nullptr}})->is_visible, 1);
  EXPECT_EQ(articleRecord("1", "1", {{"is_visible", "0"}})->is_visible, 0);
}

// Goes from one row to none and back to one, so the placeholder has to appear and also leave
// again.
TEST(ReaderShares, AnEmptyListShowsThePlaceholder) {
  BookPagesFixture f;
  auto screen = f.show(std::make_shared<YQBookshelfArticlesViewController>(
      YQBookshelfArticlesViewController::Articles{articleRecord("1", "1")}));
  auto table = screen->tableView();
  EXPECT_FALSE(table->isEmptyDataSetVisible());
  // Replaces the list on a screen already shown. The table must refresh by itself, since the test
  // asks for no reload.
  screen->setArticles({});
  f.driver.settle();
  ASSERT_TRUE(table->isEmptyDataSetVisible());
  EXPECT_TRUE(f.driver.findText("暂无内容，敬请期待"));
  EXPECT_TRUE(f.driver.findImage("classroom-articles-no-data"));
  screen->setArticles({articleRecord("2", "1")});
  f.driver.settle();
  EXPECT_FALSE(table->isEmptyDataSetVisible());
  // The row count confirms that the new article arrived, not merely that the placeholder went
  // away.
  EXPECT_EQ(table->numberOfRowsInSection(0), 1);
}
