/*
 * Checks the table rows that show diaries and articles along a time line: review states, counts,
 * cover badges, positions and heights. Most tests build a bare row of a given width, fill it from
 * a JSON record through updateWithModel and read its labels, images and frames. Rows are often
 * filled several times, with or without prepareForReuse in between, because a table hands the same
 * row to one record after another and nothing of the earlier record may remain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "TimelineTestWorld.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "usercells/YQUserArticleMediaCell.h"
#include "usercells/YQUserArticleRowParts.h"
#include "usercells/YQUserArticleTextCell.h"
#include "usercells/YQUserDiaryMediaCell.h"
#include "usercells/YQUserDiaryTextCell.h"
#include "usercells/YQUserHomepageColumnistArticleCell.h"
#include "usercells/YQUserHomepageDiaryMediaCell.h"
#include "usercells/YQUserHomepageDiaryTextCell.h"

using nlohmann::json;
using usertest::article;
using usertest::record;

namespace {

// Works for a row type with a static reuse identifier and a constructor that takes a style and an
// identifier. The width is the only thing that varies; the height of 99 returns as the length of
// the vertical line in the frame test.
template <class Row>
std::shared_ptr<Row> row(double width) {
  auto cell = std::make_shared<Row>(platform::TableViewCellStyle::Subtitle, Row::reuseIdentifier());
  cell->setFrame({0, 0, width, 99});
  return cell;
}

// A view without an image and an image without a name both give an empty text, so this helper
// cannot tell them apart.
std::string imageName(const std::shared_ptr<platform::ImageView>& view) {
  return view->image() ? view->image()->name().value_or("") : "";
}

// Fills the row, then refills it after a reuse: the state must follow each record alone.
template <class Row>
void expectReviewStates(const std::string& rowName) {
  SCOPED_TRACE(rowName);
  struct Case {
    json check;
    json open;
    std::string state;
  };
  // The check status is looked at first: "-1" is rejected and "0" is waiting, whatever is_open
  // says. Only a passed check lets is_open matter: "0" reads as visible to the owner alone and "1"
  // as no state. A record with neither field also shows nothing.
  const Case cases[] = {
      {"-1", "0", "审核未通过"}, {"0", "0", "等待审核"}, {"0", "1", "等待审核"},
      {"1", "0", "自己可见"},    {"1", "1", ""},         {nullptr, nullptr, ""},
      {-1, 1, "审核未通过"},  // numbers come as their text
  };
  // One row serves all cases. The blank case for "1" and "1" follows a case with text, so a state
  // left over from the record before would show.
  auto cell = row<Row>(375);
  for (const auto& c : cases) {
    json extra = json::object();
    // A null in the table means that the field is left out of the record, not that a JSON null is
    // sent.
    if (!c.check.is_null()) extra["check_status"] = c.check;
    if (!c.open.is_null()) extra["is_open"] = c.open;
    cell->prepareForReuse();
    cell->updateWithModel(article(record("1", "1", extra)));
    EXPECT_EQ(cell->stateLabel()->text(), c.state) << c.check << " " << c.open;
  }
}

TEST(TimeLineRowsTest, EveryRowShowsTheReviewStateOfItsOwnRecord) {
  expectReviewStates<YQUserDiaryMediaCell>("diary media");
  expectReviewStates<YQUserDiaryTextCell>("diary text");
  expectReviewStates<YQUserHomepageDiaryMediaCell>("homepage media");
  expectReviewStates<YQUserHomepageDiaryTextCell>("homepage text");
  expectReviewStates<YQUserArticleMediaCell>("article media");
  expectReviewStates<YQUserArticleTextCell>("article text");
}

// Blanks differ by row and by label: the diary row puts two blanks in its date and text and one in
// each count, while the article row leaves title and summary truly empty.
TEST(TimeLineRowsTest, MissingFieldsShowBlanks) {
  const json bare = {{"content_id", "1"}, {"content_type", "5"}};
  auto diary = row<YQUserDiaryTextCell>(375);
  diary->updateWithModel(article(bare));
  EXPECT_EQ(diary->dateLabel()->text(), "  ");
  EXPECT_EQ(diary->detailLabel()->text(), "  ");
  EXPECT_EQ(diary->viewsLabel()->text(), " ");
  EXPECT_EQ(diary->likesLabel()->text(), " ");
  // A count of 0 is a count.
  diary->updateWithModel(article(record("1", "5", {{"click", 0}, {"praise", "0"}})));
  // The number 0 and the text "0" must both be shown, so a test for missing values cannot simply
  // treat zero as absent.
  EXPECT_EQ(diary->viewsLabel()->text(), "0");
  EXPECT_EQ(diary->likesLabel()->text(), "0");
  // The article rows leave a missing title and summary empty.
  auto articleRow = row<YQUserArticleTextCell>(375);
  articleRow->updateWithModel(article(bare));
  EXPECT_EQ(articleRow->dateLabel()->text(), "  ");
  EXPECT_EQ(articleRow->titleLabel()->text(), "");
  EXPECT_EQ(articleRow->detailLabel()->text(), "");
  EXPECT_EQ(articleRow->viewsLabel()->text(), " ");
  // The columnist row keeps two blanks for each of its texts.
  auto columnist = row<YQUserHomepageColumnistArticleCell>(375);
  columnist->updateWithModel(article(bare));
  EXPECT_EQ(columnist->dateLabel()->text(), "  ");
  EXPECT_EQ(columnist->titleLabel()->text(), "  ");
  EXPECT_EQ(columnist->detailLabel()->text(), "  ");
}

// Counts arrive as the text form of what was sent: only a whole count of zero or more within
// 64 bits is shown; the rest (a fraction among them) reads as missing, never cut to a number.
TEST(TimeLineRowsTest, CountsAreShownOnlyWhenTheyAreWholeCounts) {
  // The two long numbers stand on either side of the largest signed 64-bit value: ...807 is shown
  // and ...808 is not. "3.0", "+12" and " 12" are refused although their value is whole, so the
  // text must consist of digits alone.
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {"12", "12"},
      {"0", "0"},
      {"3.0", " "},
      {"12.5", " "},
      {"1.5e3", " "},
      {"+12", " "},
      {" 12", " "},
      {"9223372036854775807", "9223372036854775807"},
      {"9223372036854775808", " "},
      {"1e+308", " "},
      {"-1", " "},
      {"-2147483647", " "},
      {"十二", " "},
      {"", " "},
      {"\"12\"", " "},
      {std::nullopt, " "},
  };
  for (const auto& [text, shown] : cases) {
    SCOPED_TRACE(text.value_or("(none)"));
    EXPECT_EQ(YQUserArticleRowParts::count(text), shown);
  }
  // The second argument replaces the single blank as the text for a refused count.
  EXPECT_EQ(YQUserArticleRowParts::count(std::string("-1"), "0"), "0");
}

// Types "2" and "3", video and audio, put a veil and a badge over the cover, while "1" and "4"
// hide the veil. The order of the fills matters: veiled, plain, then veiled again, so both hiding
// and showing again are covered.
TEST(TimeLineRowsTest, CoverBadgesFollowTheRecordAlsoAfterReuse) {
  auto cell = row<YQUserDiaryMediaCell>(375);
  // Without an address the placeholder shows, under the veil for a video.
  cell->updateWithModel(article(record("1", "2")));
  EXPECT_FALSE(cell->coverMaskView()->isHidden());
  EXPECT_EQ(imageName(cell->mediaTypeView()), "public-video");
  EXPECT_EQ(imageName(cell->coverView()), "reader-club-image-placeholder");
  for (const char* type : {"1", "4"}) {
    cell->prepareForReuse();
    cell->updateWithModel(article(record("2", type)));
    EXPECT_TRUE(cell->coverMaskView()->isHidden()) << type;
  }
  // Filled again without a reuse in between, the audio record gets its veil back.
  cell->updateWithModel(article(record("3", "3")));
  EXPECT_FALSE(cell->coverMaskView()->isHidden());
  EXPECT_EQ(imageName(cell->mediaTypeView()), "public-audio");

  auto homepage = row<YQUserHomepageDiaryMediaCell>(375);
  homepage->updateWithModel(article(record("1", "2")));
  // The same kind of record without an address gets a different placeholder on the homepage row
  // than on the diary row.
  EXPECT_EQ(imageName(homepage->coverView()), "test-image");
  auto articleRow = row<YQUserArticleMediaCell>(375);
  articleRow->updateWithModel(article(record("1", "1")));
  EXPECT_TRUE(articleRow->coverMaskView()->isHidden());
  articleRow->prepareForReuse();
  articleRow->updateWithModel(article(record("2", "2")));
  EXPECT_FALSE(articleRow->coverMaskView()->isHidden());
  EXPECT_EQ(imageName(articleRow->mediaTypeView()), "public-video");
}

// Fixed positions are the same at both widths, and only the card and its text grow. The card
// starts at 92.5 and is the width less 102.5, which leaves 10 points on the right: it ends at 310
// of 320 and at 365 of 375.
TEST(TimeLineRowsTest, TheTimeLineFrameAtBothWidths) {
  for (double width : {320.0, 375.0}) {
    SCOPED_TRACE(width);
    usertest::SignedInWorld world(width);
    auto media = row<YQUserDiaryMediaCell>(width);
    media->updateWithModel(article(record("1", "2")));
    // The date runs from 10 to 76, so the line starts right at its end.
    EXPECT_EQ(media->verticalLine()->frame(), (platform::Rect{76, 0, 1, 99}));
    EXPECT_EQ(media->dateLabel()->frame().origin.x, 10);
    EXPECT_EQ(media->dateLabel()->frame().size.width, 66);
    // The circle has a half size of 6, so its centre is at 76.5, the middle of the line that
    // covers 76 to 77. Its vertical centre follows that of the date.
    EXPECT_EQ(media->cycleView()->frame().origin.x, 70.5);
    EXPECT_DOUBLE_EQ(
        media->cycleView()->frame().origin.y + 6,
        media->dateLabel()->frame().origin.y + media->dateLabel()->frame().size.height / 2);
    EXPECT_EQ(media->arrowView()->frame().origin.x, 85.5);
    EXPECT_EQ(media->container()->frame(), (platform::Rect{92.5, 18, width - 102.5, 80}));
    // This is 76 less than in the text row below: at 320 points 129.5 against 205.5.
    EXPECT_DOUBLE_EQ(media->detailLabel()->frame().size.width, width - 190.5);
    EXPECT_EQ(media->coverView()->frame().size, (platform::Size{65, 65}));
    // The views icon sits 8 points above the card's bottom; the likes icon 13 after the count.
    const auto views = media->viewsView()->frame();
    EXPECT_EQ(views.origin.y + views.size.height, 72);
    EXPECT_DOUBLE_EQ(
        media->likesView()->frame().origin.x,
        media->viewsLabel()->frame().origin.x + media->viewsLabel()->frame().size.width + 13);

    auto text = row<YQUserDiaryTextCell>(width);
    text->updateWithModel(article(record("2", "5")));
    EXPECT_DOUBLE_EQ(text->detailLabel()->frame().size.width, width - 114.5);
    EXPECT_EQ(text->dateLabel()->textAlignment(), platform::TextAlignment::Center);

    auto homepageText = row<YQUserHomepageDiaryTextCell>(width);
    homepageText->updateWithModel(article(record("2", "5")));
    EXPECT_EQ(homepageText->dateLabel()->textAlignment(), platform::TextAlignment::Natural);
    // The card begins where the arrow ends, so its position follows the size of the arrow image.
    EXPECT_EQ(homepageText->container()->frame().origin.x,
              85.5 + platform::Image::named("user-diary-arrow")->size().width);
  }
}

// No record is filled in here, so these colours must already be set when the row is built.
TEST(TimeLineRowsTest, MarksDifferByRow) {
  EXPECT_EQ(row<YQUserDiaryMediaCell>(375)->cycleView()->layer().borderColor(),
            platform::Color::rgb(194, 194, 194));
  EXPECT_EQ(row<YQUserDiaryTextCell>(375)->cycleView()->layer().borderColor(), yq_lineColor());
  EXPECT_EQ(row<YQUserHomepageDiaryTextCell>(375)->cycleView()->layer().borderColor(),
            yq_lineColor());
  EXPECT_EQ(row<YQUserDiaryMediaCell>(375)->contentView()->backgroundColor(),
            platform::Color::rgb(234, 242, 246));
}

// With a title, the summary starts 7.5 below it. Without one, the gap goes and the summary gains a
// line: from 2 to 3 in the text row and from 1 to 2 in the media row. A title of only spaces and
// line breaks counts as missing.
TEST(TimeLineRowsTest, ArticleRowsGiveAnEmptyTitlesPlaceToTheSummary) {
  struct Case {
    bool media;
    json title;
    int lines;
    double gap;
  };
  const Case cases[] = {{false, "标题", 2, 7.5},
                        {false, " \n", 3, 0},
                        {false, nullptr, 3, 0},
                        {true, "标题", 1, 7.5},
                        {true, nullptr, 2, 0}};
  // Both rows are kept across the cases, so the line count and the gap must be set anew with each
  // record.
  auto textRow = row<YQUserArticleTextCell>(375);
  auto mediaRow = row<YQUserArticleMediaCell>(375);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title.dump());
    // The cast gives both branches the shared base type. The two row classes have no common type
    // of their own for the conditional to pick.
    YQUserArticleCell& cell = c.media ? static_cast<YQUserArticleCell&>(*mediaRow) : *textRow;
    json extra = json::object();
    if (!c.title.is_null()) extra["title"] = c.title;
    cell.updateWithModel(article(record("1", c.media ? "1" : "5", extra)));
    EXPECT_EQ(cell.detailLabel()->numberOfLines(), c.lines);
    const auto title = cell.titleLabel()->frame();
    EXPECT_DOUBLE_EQ(cell.detailLabel()->frame().origin.y,
                     title.origin.y + title.size.height + c.gap);
    // The media row's title starts further right, at 188 instead of 76.
    EXPECT_EQ(title.origin.x, c.media ? 188 : 76);
  }
  // The media row's counts sit on the cover's bottom edge.
  const auto views = mediaRow->viewsView()->frame();
  EXPECT_EQ(views.origin.y + views.size.height, 86);
}

// Heights come from a static function, before any row exists, so they must match what the row
// would lay out. The title may add one line at most.
TEST(TimeLineRowsTest, ColumnistHeightsFollowTheTitleLines) {
  usertest::SignedInWorld world(320);
  auto withTitle = [](const std::string& title) {
    return YQUserHomepageColumnistArticleCell::heightForModel(
        article(record("1", "4", {{"title", title}, {"summary", "短"}})), 320);
  };
  const double one = withTitle("短标题");
  // Forty wide letters need a second line at 320 points. Four hundred would need many more, which
  // makes the limit of two lines visible in the height.
  const double two = withTitle(std::string(40, 'W'));
  const double many = withTitle(std::string(400, 'W'));
  // Label heights are whole points: one line of 18 points is 22 high, two 44.
  EXPECT_NEAR(two - one, std::ceil(2 * 18 * 1.2) - std::ceil(18 * 1.2), 1e-9);
  // A longer title is cut after its second line.
  EXPECT_NEAR(many, two, 1e-9);
  // 24 + 18 + 18 above the card, 2 below, 1 added; the card holds 260.5 of fixed parts.
  EXPECT_NEAR(one, 63 + 260.5 + std::ceil(18 * 1.2) + 2 * std::ceil(13 * 1.2), 1e-9);
  // Measured anew each time: the same record gives the same height after another.
  EXPECT_NEAR(withTitle("短标题"), one, 1e-9);
}

}  // namespace
