/*
 * Fills message rows from JSON records and checks what their square shows for each content type,
 * that reuse leaves nothing behind, and that spacing and height follow the texts. The rows are
 * built directly, without a table, so the tests play the table's part: they set the frame, call
 * prepareForReuse and ask for the fitting height. Both row kinds are handled through their common
 * base cell where the square is concerned.
 */
#include <gtest/gtest.h>

#include "community/YQMessageLikeCell.h"
#include "community/YQMessageMediaCell.h"
#include "foundation/YQTheme.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Image.h"

using nlohmann::json;

namespace {

std::shared_ptr<YQMessageModel> message(const std::string& contentType,
                                        const json& changes = json::object()) {
  json item = {{"message_id", "1"},
               {"message_type", "1"},
               {"content_type", contentType},
               {"cover_thumb", "http://127.0.0.1:1/c.png"},
               {"created_at", "2026-12-01 20:00"},
               {"user_name", "tina"},
               {"summary", "Our text record"},
               {"content", "Nice!"}};
  // A change set to null removes the key, so the model is built from a record that lacks it.
  item.merge_patch(changes);
  return YQMessageModel::fromJSON(item);
}

template <class Cell>
std::shared_ptr<Cell> row(double width = 375) {
  auto cell =
      std::make_shared<Cell>(platform::TableViewCellStyle::Default, Cell::reuseIdentifier());
  // Outside a table nobody sizes the cell, so it gets the width under test and a provisional
  // height.
  cell->setFrame({0, 0, width, 200});
  return cell;
}

// Gives an empty string both for no image and for an image without a name; whether the badge is
// hidden has to be checked apart.
std::string badge(YQMessageBaseCell& cell) {
  auto image = cell.mediaTypeView()->image();
  return image ? image->name().value_or("") : "";
}

TEST(YQMessageCells, TheSquareFollowsTheContentType) {
  // Expected state of the square: whether the mask and the cover show, which badge, which text,
  // and whether the mask is opaque or lets the cover through.
  struct Case {
    std::string type;
    bool veil;
    bool cover;
    std::string badge;  // "-" hidden
    std::string label;
    bool opaque;
    platform::Color labelColor;  // readable on the square or the darkened cover
  };
  const auto grey = yq_contentColor(), white = platform::Color::white();
  // Types 1 and 4 show the bare cover. 2 and 3 darken it and add a badge, 5 hides it behind an
  // opaque square with the summary, and 8 stands for an unknown type: the summary in white over
  // the darkened cover.
  const std::vector<Case> cases = {
      {"1", false, true, "-", "", false, grey},
      {"4", false, true, "-", "", false, grey},
      {"2", true, true, "message-video", "", false, grey},
      {"3", true, true, "message-audio", "", false, grey},
      {"5", true, false, "-", "Our text record", true, grey},
      {"8", true, true, "", "Our text record", false, white},
  };
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  for (const auto& c : cases) {
    // Both row kinds must treat the square alike, so each case runs on both.
    for (bool like : {true, false}) {
      std::shared_ptr<YQMessageBaseCell> cell;
      if (like) {
        cell = row<YQMessageLikeCell>();
      } else {
        cell = row<YQMessageMediaCell>();
      }
      // A fresh row's badge is the video badge; an unknown type keeps whatever it has.
      cell->mediaTypeView()->setImage(nullptr);
      cell->updateWithModel(message(c.type));
      EXPECT_EQ(!cell->coverMaskView()->isHidden(), c.veil) << c.type;
      EXPECT_EQ(!cell->coverView()->isHidden(), c.cover) << c.type;
      // Without the mask the badge, label and colours are not compared, so those columns have no
      // effect for types 1 and 4.
      if (c.veil) {
        EXPECT_EQ(cell->mediaTypeView()->isHidden() ? "-" : badge(*cell), c.badge) << c.type;
        EXPECT_EQ(cell->coverLabel()->text(), c.label) << c.type;
        EXPECT_EQ(cell->coverMaskView()->backgroundColor()->alpha, c.opaque ? 1 : 0.4) << c.type;
        EXPECT_EQ(cell->coverLabel()->textColor(), c.labelColor) << c.type;
      }
      EXPECT_EQ(cell->nameLabel()->text(), "tina");
      EXPECT_EQ(cell->dateLabel()->text(), "2026-12-01 20:00");
      EXPECT_EQ(cell->coverView()->frame().size, (platform::Size{60, 60}));
    }
  }
}

TEST(YQMessageCells, AReusedRowShowsEveryPartAgainWithoutEarlierTexts) {
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  auto cell = row<YQMessageMediaCell>();
  // A text record comes first because it hides the cover and the badge and makes the mask opaque;
  // the video record after it has to undo all three.
  cell->updateWithModel(message("5"));
  cell->prepareForReuse();
  EXPECT_TRUE(cell->contentLabel()->text().empty());
  // With no comment of its own, the record would expose a text left over from the one before.
  cell->updateWithModel(message("2", {{"content", nullptr}}));
  EXPECT_FALSE(cell->coverView()->isHidden());
  EXPECT_FALSE(cell->mediaTypeView()->isHidden());
  EXPECT_EQ(badge(*cell), "message-video");
  EXPECT_EQ(cell->coverMaskView()->backgroundColor()->alpha, 0.4);
  EXPECT_EQ(cell->coverLabel()->text(), "");
  EXPECT_EQ(cell->contentLabel()->text(), "");
  // An unknown type after a reuse has no badge image at all.
  cell->prepareForReuse();
  cell->updateWithModel(message("7"));
  EXPECT_EQ(badge(*cell), "");
  // Its summary in white on the darkened cover; a text record after it in grey on its square.
  EXPECT_EQ(cell->coverLabel()->textColor(), platform::Color::white());
  cell->prepareForReuse();
  cell->updateWithModel(message("5"));
  EXPECT_EQ(cell->coverLabel()->textColor(), yq_contentColor());
}

TEST(YQMessageCells, RowsKeepTheirSpacingAndGrowWithTheComment) {
  platform::testing::TestHome home;
  for (const double width : {320.0, 375.0}) {
    platform::testing::ScreenDriver driver({width, 600});
    auto like = row<YQMessageLikeCell>(width);
    // Name and date are missing, yet the gaps of 6 and 9 points below must hold with empty labels.
    like->updateWithModel(message("1", {{"user_name", nullptr}, {"created_at", nullptr}}));
    EXPECT_EQ(like->nameLabel()->text(), "");
    EXPECT_EQ(like->likeView()->frame().minY(), like->nameLabel()->frame().maxY() + 6);
    EXPECT_EQ(like->dateLabel()->frame().minY(), like->likeView()->frame().maxY() + 9);

    auto shortComment = row<YQMessageMediaCell>(width);
    shortComment->updateWithModel(message("2"));
    const double shortHeight = shortComment->contentView()->systemLayoutSizeFitting(width).height;
    auto longComment = row<YQMessageMediaCell>(width);
    // 300 characters need several lines at either width, which must add more than 30 points to the
    // row.
    longComment->updateWithModel(message("2", {{"content", std::string(300, 'x')}}));
    const double longHeight = longComment->contentView()->systemLayoutSizeFitting(width).height;
    EXPECT_GT(longHeight, shortHeight + 30) << width;
    // The label must wrap its text at the width it is really given, or the fitting height would be
    // measured for other line breaks.
    EXPECT_EQ(longComment->contentLabel()->preferredMaxLayoutWidth(),
              longComment->contentLabel()->frame().size.width);
    // The comment column ends 17 points before the 60-point square, 10 from the edge.
    EXPECT_EQ(longComment->contentLabel()->frame().maxX(), width - 10 - 60 - 17);
    // The row takes its fitting height, as a table would give it, and is laid out again before the
    // square's centre is read.
    longComment->setFrame({0, 0, width, longHeight});
    longComment->layoutIfNeeded();
    EXPECT_NEAR(longComment->coverView()->frame().midY(), longHeight / 2, 0.5)
        << "the square stays centred";
  }
}

}  // namespace
