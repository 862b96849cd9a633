/*
 * Fills the rows of a detail screen one by one and checks what they show and where. A test usually
 * turns JSON into a record, hands it to a bare cell 375 points wide, forces a layout, and then
 * compares frames, texts, image names and callback calls. Several tests also compare the height
 * from YQDetailRowHeights with a sum worked out by hand, as cell and calculation must agree. Two
 * tests use DetailFixture because they need its clock; the others need only a TestHome. Picture
 * addresses name port 1 of the local machine, where normally nothing listens, so the placeholders
 * stay in view.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DetailFixture.h"
#include "content/YQDetailAudioContentCell.h"
#include "content/YQDetailCommentCell.h"
#include "content/YQDetailContentCell.h"
#include "content/YQDetailHandlerCell.h"
#include "content/YQDetailImageContentCell.h"
#include "content/YQDetailInputCommentCell.h"
#include "content/YQDetailLikesCountCell.h"
#include "content/YQDetailRelatedArticleCell.h"
#include "content/YQDetailRelatedArticleMoreCell.h"
#include "content/YQDetailRelatedBookCell.h"
#include "content/YQDetailRowHeights.h"
#include "content/YQDetailSectionHeaderView.h"
#include "content/YQDetailTitleCell.h"
#include "content/YQDetailVideoContentCell.h"
#include "foundation/YQTheme.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"

using nlohmann::json;

namespace {
constexpr const char* kScreen = "RowsTest";

// Builds a cell outside any table, under its own reuse identifier. The width is fixed at 375
// because the expected numbers below are worked out from it. The height is only a starting frame,
// not the row's calculated height, which comes from YQDetailRowHeights.
template <class Cell>
std::shared_ptr<Cell> makeRow(double height = 200) {
  auto row = std::make_shared<Cell>(platform::TableViewCellStyle::Default, Cell::reuseIdentifier());
  row->setFrame({0, 0, 375, height});
  return row;
}

// The changes are laid over a complete default record, so a test names only the values it cares
// about. A null stands for a value the service left out.
std::shared_ptr<YQContentDetailModel> detail(const json& changes = json::object()) {
  return YQContentDetailModel::fromJSON(detailJson(changes));
}

std::shared_ptr<YQCommentModel> comment(const json& value) {
  return YQCommentModel::fromJSON(value);
}

// No image and an image without a name both give "", so a comparison with a real name fails with a
// readable message instead of following a null pointer.
std::string imageName(const platform::ImagePtr& image) {
  return image && image->name() ? *image->name() : "";
}
}  // namespace

// ---- Title row

TEST(DetailTitleCell, AuthorLineFollowsTheTitleOrTakesItsPlace) {
  // Declared first and therefore destroyed last, after the rows and records made below it.
  platform::testing::TestHome home;
  // A title of spaces only has to behave like an empty one, so both run through the same branch
  // below.
  for (const std::string title : {"Goodnight Moon", "   ", ""}) {
    auto row = makeRow<YQDetailTitleCell>();
    row->updateWithModel(detail({{"title", title}}));
    row->layoutIfNeeded();
    const auto author = row->authorLabel()->frame();
    const auto titleFrame = row->titleLabel()->frame();
    if (title == "Goodnight Moon") {
      EXPECT_DOUBLE_EQ(author.origin.y, titleFrame.origin.y + titleFrame.height() + 25);
    } else {
      // Measured from the bottom of the title's frame, so the check holds whatever height a blank
      // title label gets; only the gap of 25 must be gone.
      EXPECT_DOUBLE_EQ(author.origin.y, titleFrame.origin.y + titleFrame.height()) << title;
    }
    EXPECT_DOUBLE_EQ(titleFrame.origin.y, 20);
    EXPECT_TRUE(row->lineView()->isHidden());
  }
  const double withTitle = YQDetailRowHeights::title(kScreen, detail());
  const double without = YQDetailRowHeights::title(kScreen, detail({{"title", nullptr}}));
  // 20 + title line 21 + 25 + author line 15 + 4 + 0.5, plus 1 (lines round up to points).
  EXPECT_NEAR(withTitle, 86.5, 0.01);
  // Without a title both its line of 21 and the gap of 25 drop out: 86.5 - 46 = 40.5.
  EXPECT_NEAR(without, 40.5, 0.01);
}

// A missing number and the number zero must stay apart: a null "click" gives one space, 0 gives
// "0".
TEST(DetailTitleCell, MissingValuesShowABlankAndZeroViewsShowsTheDigit) {
  platform::testing::TestHome home;
  auto row = makeRow<YQDetailTitleCell>();
  row->updateWithModel(detail({{"user_name", nullptr}, {"pub_time", nullptr}, {"click", nullptr}}));
  EXPECT_EQ(row->authorLabel()->text(), " ");
  EXPECT_EQ(row->dateLabel()->text(), " ");
  EXPECT_EQ(row->viewsLabel()->text(), " ");
  // The same row is filled again, which also shows that the blanks of the first record are
  // replaced.
  row->updateWithModel(detail({{"click", 0}}));
  EXPECT_EQ(row->viewsLabel()->text(), "0");
  EXPECT_EQ(row->authorLabel()->text(), "Lily");
  EXPECT_EQ(row->dateLabel()->text(), "2026-12-01 20:00");
}

// ---- Picture row

struct GridCase {
  int pictures;
  double containerHeight;
  std::vector<platform::Point> origins;  // of the first, second, fourth picture when present
};

TEST(DetailImageContentCell, GridOfSeveralPictures) {
  platform::testing::TestHome home;
  // Three columns with 10 free on either side and two gaps of 5: (375 - 20 - 10) / 3 = 115.
  const double side = (375 - 20 - 10) / 3.0;
  // The number of grid rows is the picture count divided by three and rounded up, with 5 between
  // rows. Two or three pictures need 115, four need 2 * 115 + 5 = 235, seven need 3 * 115 + 10 =
  // 355. The fourth picture starts the second row, at x 0 and y 120.
  const std::vector<GridCase> cases{
      {2, side, {{0, 0}, {side + 5, 0}}},
      {3, side, {{0, 0}, {side + 5, 0}}},
      {4, 2 * side + 5, {{0, 0}, {side + 5, 0}, {0, side + 5}}},
      {7, 3 * side + 10, {{0, 0}, {side + 5, 0}, {0, side + 5}}},
  };
  for (const auto& c : cases) {
    json images = json::array();
    for (int i = 0; i < c.pictures; ++i) {
      images.push_back({{"image_url", "http://127.0.0.1:1/full" + std::to_string(i) + ".png"},
                        {"thumb_image", "http://127.0.0.1:1/thumb" + std::to_string(i) + ".png"}});
    }
    auto row = makeRow<YQDetailImageContentCell>(600);
    auto model = detail({{"content_type", "1"}, {"images", images}});
    row->updateWithModel(model);
    row->updateWithModel(model);  // a refill keeps one view per picture
    row->layoutIfNeeded();
    // Stops the test on a wrong count, because the loop below indexes into the list.
    ASSERT_EQ(row->imageViews().size(), static_cast<std::size_t>(c.pictures));
    EXPECT_NEAR(row->imageContainer()->frame().height(), c.containerHeight, 0.01) << c.pictures;
    // Positions of the first, second and fourth picture. The loop runs over the origins, so a case
    // with two origins never reaches position 3.
    const std::vector<int> probes{0, 1, 3};
    for (std::size_t k = 0; k < c.origins.size(); ++k) {
      const auto frame = row->imageViews()[probes[k]]->frame();
      EXPECT_NEAR(frame.origin.x, c.origins[k].x, 0.01) << c.pictures << " #" << probes[k];
      EXPECT_NEAR(frame.origin.y, c.origins[k].y, 0.01) << c.pictures << " #" << probes[k];
      EXPECT_NEAR(frame.width(), side, 0.01);
    }
    EXPECT_EQ(imageName(row->imageViews()[0]->image()), "reader-club-image-placeholder");
    EXPECT_EQ(row->detailLabel()->text(), "We read it every night before bed.");
    // Worked out from the record alone, without the row. For two pictures the sum is 20 + 115 + 20
    // + 18 + 10 + 1 = 184.
    const double expected = YQDetailRowHeights::pictures(kScreen, model);
    // 20 above the pictures, 20 and the one line of text (18), 10 below, plus 1.
    EXPECT_NEAR(expected, 20 + c.containerHeight + 20 + 18 + 10 + 1, 0.01) << c.pictures;
  }
}

// Three sources for the height of a single picture, 355 wide. The cached case has the same "w" and
// "h" as the first one and still ends at 9/16, so a picture found in the disk cache takes
// precedence over the size in the address.
TEST(DetailImageContentCell, OnePictureTakesItsHeightFromTheAddressTheImageOrNothing) {
  platform::testing::TestHome home;
  const double width = 375 - 20;
  auto one = [](const std::string& url) {
    return detail({{"content_type", "1"},
                   {"images", json::array({{{"image_url", url},
                                            {"thumb_image", "http://127.0.0.1:1/t.png"}}})}});
  };
  // A new row for each call, so no picture or size is carried over from the address before. With
  // no picture view, at(0) throws rather than reading past the end.
  auto heightOf = [](const std::shared_ptr<YQContentDetailModel>& model) {
    auto row = makeRow<YQDetailImageContentCell>(600);
    row->updateWithModel(model);
    row->layoutIfNeeded();
    return row->imageViews().at(0)->frame().height();
  };
  // Sized by the address's "w" and "h".
  EXPECT_NEAR(heightOf(one("http://127.0.0.1:1/a.png?w=800&h=600")), width * 0.75, 0.01);
  // "h" of 10 or less: the shown picture's proportions (the square placeholder).
  EXPECT_NEAR(heightOf(one("http://127.0.0.1:1/b.png?w=800&h=10")), width, 0.01);
  // A full picture that the disk cache holds but cannot show yet: 9/16.
  const std::string cached = "http://127.0.0.1:1/c.png?w=800&h=600";
  auto file = platform::ImageLoader::shared().diskCacheFile(cached);
  // An output stream does not create directories, so without this the file would never be written.
  std::filesystem::create_directories(file.parent_path());
  // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
  // before the cache is asked about them.
  std::ofstream(file) << "not a picture";
  // Without a cache hit the address would decide, giving 355 * 0.75 = 266.25 instead of 355 * 9 /
  // 16, about 199.69.
  ASSERT_TRUE(platform::ImageLoader::shared().isCachedOnDisk(cached));
  EXPECT_NEAR(heightOf(one(cached)), width * 9 / 16, 0.01);
}

TEST(DetailImageContentCell, ATapReportsTheIndexAndEveryPictureView) {
  platform::testing::TestHome home;
  json images = json::array();
  for (int i = 0; i < 5; ++i) images.push_back({{"image_url", "u" + std::to_string(i)}});
  auto row = makeRow<YQDetailImageContentCell>(600);
  row->updateWithModel(detail({{"images", images}}));
  row->tapPicture(4);  // no callback yet: nothing
  std::vector<long> tapped;
  std::size_t views = 0;
  row->setDidSelectPictureAt([&](const YQDetailImageContentCell::PictureViews& list, long index) {
    tapped.push_back(index);
    views = list.size();
  });
  row->tapPicture(4);
  row->tapPicture(5);  // beyond the list
  // One entry shows that both other taps were dropped: the one before the callback was set, and
  // index 5, which equals the count and so lies just past the last picture.
  EXPECT_EQ(tapped, (std::vector<long>{4}));
  EXPECT_EQ(views, 5u);
  row->updateWithModel(nullptr);  // nothing for no record
  EXPECT_EQ(row->imageViews().size(), 5u);
}

// ---- Text row

TEST(DetailContentCell, ShowsTextAsPlainTextAndClearsOnReuse) {
  platform::testing::TestHome home;
  auto row = makeRow<YQDetailContentCell>();
  // Holds tags and a web address, so the checks below would notice if the label read markup or
  // turned addresses into links.
  const std::string markup = "<b>bold</b> <script>alert(1)</script> http://a.b";
  row->setContent(markup);
  EXPECT_EQ(row->descLabel()->text(), markup);
  EXPECT_TRUE(row->descLabel()->links().empty());
  row->prepareForReuse();
  EXPECT_EQ(row->descLabel()->text(), "");
  // 10 above and below the text, plus 1.
  const double oneLine = YQDetailRowHeights::text(kScreen, std::string("Hi"));
  // One line of 18 makes a row of 39.
  EXPECT_NEAR(oneLine, 10 + 18 + 10 + 1, 0.01);
}

// ---- Handler and likes rows

TEST(DetailHandlerCell, FlagsChangeImagesAndOnlyTheOfflineButtonHides) {
  platform::testing::TestHome home;
  auto row = makeRow<YQDetailHandlerCell>(40);
  // The offline button is shown for the first measurement, to compare the other buttons' places
  // with and without it.
  row->setIsCanOffline(true);
  row->layoutIfNeeded();
  const auto favorite = row->favoriteButton()->frame();
  const auto share = row->shareButton()->frame();
  EXPECT_NEAR(share.origin.x + share.width(), 375 - 15, 0.01);
  EXPECT_NEAR(favorite.origin.x + favorite.width(), share.origin.x - 20, 0.01);
  row->setIsCanOffline(false);
  row->layoutIfNeeded();
  EXPECT_TRUE(row->offlineButton()->isHidden());
  // The favorite button keeps its distance from the share button, so hiding the offline button
  // leaves no reason for it to move. The layout before this is needed, or an old frame would be
  // compared.
  EXPECT_EQ(row->favoriteButton()->frame().origin.x, favorite.origin.x);
  row->setIsFavorited(true);
  // The offline button is hidden at this point, yet its image still follows the flag.
  row->setIsOfflined(true);
  EXPECT_EQ(imageName(row->favoriteButton()->currentImage()), "detail-favorited");
  EXPECT_EQ(imageName(row->offlineButton()->currentImage()), "detail-offlined");
  row->setIsFavorited(false);
  EXPECT_EQ(imageName(row->favoriteButton()->currentImage()), "detail-favorite");

  // Without callbacks taps do nothing; with them each button calls its own.
  row->favoriteButton()->sendActions(platform::ControlEventTouchUpInside);
  std::vector<std::string> calls;
  row->setFavoriteAction([&] { calls.push_back("favorite"); });
  row->setOfflineAction([&] { calls.push_back("offline"); });
  row->setShareAction([&] { calls.push_back("share"); });
  row->shareButton()->sendActions(platform::ControlEventTouchUpInside);
  row->favoriteButton()->sendActions(platform::ControlEventTouchUpInside);
  // Actions are sent straight to the control rather than through a touch on the screen, so the
  // hidden offline button still calls its callback.
  row->offlineButton()->sendActions(platform::ControlEventTouchUpInside);
  EXPECT_EQ(calls, (std::vector<std::string>{"share", "favorite", "offline"}));
  EXPECT_EQ(imageName(row->favoriteButton()->currentImage()), "detail-favorite")
      << "the row never changes its own images";
}

TEST(DetailLikesCountCell, CountStatusAndTheTwoSecondBlock) {
  // The fixture's driver owns the clock that ends the block, so the test moves time forward
  // instead of waiting.
  DetailFixture f;
  auto row = makeRow<YQDetailLikesCountCell>(100);
  row->updateWithModel(detail({{"praise", nullptr}, {"praise_status", nullptr}}));
  EXPECT_EQ(row->praiseLabel()->text(), "已有0人点赞");
  EXPECT_EQ(imageName(row->praiseButton()->currentImage()), "detail-no-praise");
  row->updateWithModel(detail({{"praise", 12}, {"praise_status", 1}}));
  EXPECT_EQ(row->praiseLabel()->text(), "已有12人点赞");
  EXPECT_EQ(imageName(row->praiseButton()->currentImage()), "detail-praised");
  // A count no whole number holds shows as a missing one.
  for (const double strange : {-1e20, 1e300}) {
    // Both values lie far outside the range of a 64-bit integer, about 9.2e18 either way.
    // Converting such a double to an integer is undefined in C++, so the count must be checked
    // before it is converted.
    row->updateWithModel(detail({{"praise", strange}}));
    EXPECT_EQ(row->praiseLabel()->text(), "已有0人点赞") << strange;
  }

  int likes = 0;
  row->setDidLikeAction([&] { ++likes; });
  row->praiseButton()->sendActions(platform::ControlEventTouchUpInside);
  EXPECT_FALSE(row->praiseButton()->isEnabled());
  // Just short of the two seconds; the next step of 0.2 brings the total to 2.1 and past the end
  // of the block.
  f.driver.advance(1.9);
  EXPECT_FALSE(row->praiseButton()->isEnabled());
  f.driver.advance(0.2);
  EXPECT_TRUE(row->praiseButton()->isEnabled());
  row->praiseButton()->sendActions(platform::ControlEventTouchUpInside);
  EXPECT_EQ(likes, 2);
}

TEST(DetailSectionHeaderView, TitleSitsAtTheBottomLeft) {
  platform::testing::TestHome home;
  auto header = std::make_shared<YQDetailSectionHeaderView>(platform::Rect{0, 0, 375, 30});
  header->setTitle("相关文章");
  header->layoutIfNeeded();
  const auto label = header->titleLabel()->frame();
  EXPECT_EQ(header->titleLabel()->text(), "相关文章");
  EXPECT_NEAR(label.origin.x, 10, 0.01);
  // The label ends 2 above the bottom of the 30 point header.
  EXPECT_NEAR(label.origin.y + label.height(), 28, 0.01);
}

// ---- Related rows

TEST(DetailRelatedBookCell, FillsOnlyWithAGoodsId) {
  platform::testing::TestHome home;
  auto row = makeRow<YQDetailRelatedBookCell>(70);
  row->updateWithModel(detail({{"goods_id", nullptr}, {"goods_name", "Other"}}));
  // The row is new, so "" is the label's untouched text: without a goods id not even a blank is
  // written, although a name is present.
  EXPECT_EQ(row->nameLabel()->text(), "");
  row->updateWithModel(detail({{"goods_name", nullptr}}));
  // Three spaces mark a filled row whose book has no name, unlike the "" of a row that was not
  // filled.
  EXPECT_EQ(row->nameLabel()->text(), "   ");
  row->updateWithModel(detail());
  EXPECT_EQ(row->nameLabel()->text(), "Goodnight Moon");
  EXPECT_EQ(imageName(row->coverView()->image()), "reader-club-image-placeholder");
}

TEST(DetailRelatedArticleCell, MediaMarkFollowsTheTypeAlsoOnReuse) {
  platform::testing::TestHome home;
  struct Case {
    json type;
    bool marked;
    std::string icon;
  };
  // The order matters, because one row shows them all: types with and without a mark alternate, so
  // a mark or icon left over from the article before would be noticed. Type "2" gets the video
  // icon and "3" the audio icon; the others, null included, get none.
  const std::vector<Case> cases{{"2", true, "public-video"},
                                {"4", false, ""},
                                {"3", true, "public-audio"},
                                {"1", false, ""},
                                {"5", false, ""},
                                {nullptr, false, ""},
                                {"2", true, "public-video"}};
  auto row = makeRow<YQDetailRelatedArticleCell>(70);
  for (const auto& c : cases) {
    // Done before each fill, as a table does when it hands a row out again.
    row->prepareForReuse();
    EXPECT_EQ(row->titleLabel()->text(), "");
    json article = articleJson(5);
    article["content_type"] = c.type;
    row->updateWithModel(YQContentModel::fromJSON(article));
    EXPECT_EQ(!row->coverMaskView()->isHidden(), c.marked) << c.type;
    EXPECT_EQ(!row->mediaTypeView()->isHidden(), c.marked) << c.type;
    if (c.marked) {
      EXPECT_EQ(imageName(row->mediaTypeView()->image()), c.icon);
    }
  }
  // A record with nothing but an id, filled in without a reset in between: the blanks themselves
  // must overwrite the texts of the last article.
  row->updateWithModel(YQContentModel::fromJSON(json{{"content_id", "9"}}));
  EXPECT_EQ(row->titleLabel()->text(), "  ");
  EXPECT_EQ(row->authorLabel()->text(), " ");
}

// Goes from loading to no more and back to the plain state on one row, so each state also has to
// undo what the one before it changed.
TEST(DetailRelatedArticleMoreCell, ThreeStates) {
  platform::testing::TestHome home;
  auto row = makeRow<YQDetailRelatedArticleMoreCell>(44);
  row->layoutIfNeeded();
  // Taken before loading starts, because the arrow is then hidden and the loading view must stand
  // exactly in its place.
  const auto arrow = row->moreView()->frame();
  row->setLoading(true);
  EXPECT_EQ(row->moreLabel()->text(), "查看更多");
  EXPECT_TRUE(row->moreView()->isHidden());
  EXPECT_TRUE(row->loadingView()->isAnimating());
  EXPECT_EQ(row->loadingView()->superview(), row->contentView());
  EXPECT_EQ(row->loadingView()->frame(), arrow);
  row->setLoading(false);
  row->setNoMore(true);
  EXPECT_EQ(row->moreLabel()->text(), "没有更多了");
  EXPECT_TRUE(row->moreView()->isHidden());
  // Ending the loading takes the view out of the row, not just out of sight.
  EXPECT_FALSE(row->loadingView()->superview());
  EXPECT_EQ(row->selectionStyle(), platform::TableViewCellSelectionStyle::None);
  row->setLoading(false);
  row->setNoMore(false);
  EXPECT_EQ(row->moreLabel()->text(), "查看更多");
  EXPECT_FALSE(row->moreView()->isHidden());
  EXPECT_EQ(row->selectionStyle(), platform::TableViewCellSelectionStyle::Default);
}

// ---- Comment rows

TEST(DetailCommentCell, NameLineShowsReplyOnlyWithBothIds) {
  platform::testing::TestHome home;
  struct Case {
    json changes;
    std::string line;
  };
  // A reply needs both the user id and the comment id; a name alone does not make one. With both
  // ids but no name, a space follows 回复, and a missing author becomes a single space.
  const std::vector<Case> cases{
      {{{"to_user_id", "9"}, {"to_comment_id", "4"}, {"to_user_name", "Tom"}}, "Reader 1回复Tom"},
      {{{"to_user_id", "9"}, {"to_user_name", "Tom"}}, "Reader 1"},
      {{{"to_comment_id", "4"}, {"to_user_name", "Tom"}}, "Reader 1"},
      {{{"to_user_id", "9"}, {"to_comment_id", "4"}}, "Reader 1回复 "},
      {{{"user_name", nullptr}}, " "},
  };
  auto row = makeRow<YQDetailCommentCell>(80);
  for (const auto& c : cases) {
    row->updateWithModel(comment(commentJson(1, "Hi", c.changes)));
    // Stops here if there is no styled text, since the next line reads through it.
    ASSERT_TRUE(row->nameLabel()->attributedText());
    EXPECT_EQ(row->nameLabel()->attributedText()->string(), c.line) << c.changes.dump();
  }
  row->updateWithModel(
      comment(commentJson(1, "Hi", {{"to_user_id", "9"}, {"to_comment_id", "4"}})));
  // Colour is kept per run, a stretch of text with the same attributes, so the runs are searched
  // for one in the theme colour.
  const auto& runs = row->nameLabel()->attributedText()->runs();
  bool themed = false;
  for (const auto& run : runs) {
    if (run.attributes.foregroundColor == yq_themeColor()) themed = true;
  }
  EXPECT_TRUE(themed) << "回复 is in the theme colour";
  row->updateWithModel(
      comment(commentJson(1, "x", {{"created_at", nullptr}, {"content", nullptr}})));
  EXPECT_EQ(row->dateLabel()->text(), "  ");
  EXPECT_EQ(row->detailLabel()->text(), "  ");
  row->prepareForReuse();
  EXPECT_EQ(row->detailLabel()->text(), "");
}

TEST(DetailCommentCell, HeightIsTheWrappedTextPlus55) {
  platform::testing::TestHome home;
  const std::vector<std::string> texts{"Short", std::string(300, 'w'), "<i>not markup</i>"};
  for (const auto& text : texts) {
    // A separate label measures the text with the font, line count and wrapping that the row is
    // expected to use. Changing any of these in the cell means changing them here too.
    platform::Label probe;
    probe.setFont(platform::Font::system(14));
    probe.setNumberOfLines(0);
    probe.setLineBreakMode(platform::LineBreakMode::CharWrap);
    probe.setText(text);
    // The text gets the row's width less 66, which is 309. The 300 letters have no space between
    // them, so they can only break inside the word.
    const double textHeight = probe.intrinsicContentSizeForWidth(375 - 66).height;
    EXPECT_NEAR(YQDetailRowHeights::comment(kScreen, comment(commentJson(1, text))),
                textHeight + 55, 0.01)
        << text;
  }
  // Over 100 means more than 45 of text, which one line at 14 points cannot reach. This proves
  // that the text wrapped, which the comparison above would miss if both sides measured a single
  // line.
  EXPECT_GT(YQDetailRowHeights::comment(kScreen, comment(commentJson(1, std::string(300, 'w')))),
            100);
}

TEST(DetailInputCommentCell, APromptCentredInItsBox) {
  platform::testing::TestHome home;
  auto row = makeRow<YQDetailInputCommentCell>(50);
  row->layoutIfNeeded();
  EXPECT_EQ(row->label()->text(), "发表评论");
  const auto box = row->inputBox()->frame();
  // A box of 30 with 10 above and below fills the row's 50; 15 at each side leaves a width of 345.
  EXPECT_EQ(box, (platform::Rect{15, 10, 375 - 30, 30}));
  const auto group = row->containerView()->frame();
  // The group's frame is relative to the box, so its middle is compared with half the box's width,
  // 172.5, without the box's own offset of 15.
  EXPECT_NEAR(group.origin.x + group.width() / 2, box.width() / 2, 0.01);
}

// ---- Video row

TEST(DetailVideoContentCell, SameCoverChangesNothingAndThePlayTapMovesTheFrameDown) {
  platform::testing::TestHome home;
  auto row = makeRow<YQDetailVideoContentCell>(210);
  // Placed away from the top, so the rectangle reported for a play tap shows that it starts from
  // the row's own position.
  row->setFrame({0, 300, 375, 210});
  row->setCoverUrl("http://127.0.0.1:1/cover.png");
  EXPECT_EQ(imageName(row->coverView()->image()), "columnist-default-cover");
  // Emptied by hand, so that any new load would betray itself by putting the default cover back.
  row->coverView()->setImage(nullptr);
  row->setCoverUrl("http://127.0.0.1:1/cover.png");
  EXPECT_FALSE(row->coverView()->image()) << "the same address loads nothing";
  row->playGesture();  // no callback: nothing
  std::vector<platform::Rect> plays;
  row->setPlayVideoAction([&](const platform::Rect& rect) { plays.push_back(rect); });
  row->playGesture();
  ASSERT_EQ(plays.size(), 1u);
  // The row's frame with its top moved from 300 to 384; the size stays the same.
  EXPECT_EQ(plays[0], (platform::Rect{0, 384, 375, 210}));
}

// ---- Audio row

TEST(DetailAudioContentCell, OnlyADifferentAddressReachesThePlayView) {
  platform::testing::TestHome home;
  auto row = makeRow<YQDetailAudioContentCell>(70);
  row->setAudioUrl(std::nullopt);  // a stored nothing differs from everything, nothing too
  EXPECT_FALSE(row->playView()->audioUrl());
  row->setAudioUrl("http://127.0.0.1:1/a.mp3");
  EXPECT_EQ(row->playView()->audioUrl(), "http://127.0.0.1:1/a.mp3");
  // The play view's own address changes only through the row: a repeat leaves it alone.
  row->playView()->setAudioUrl("http://127.0.0.1:1/other.mp3");
  // The row compares with the address it was last given, not with the one in the play view. That
  // is still a.mp3, so the play view keeps other.mp3.
  row->setAudioUrl("http://127.0.0.1:1/a.mp3");
  EXPECT_EQ(row->playView()->audioUrl(), "http://127.0.0.1:1/other.mp3");
  row->setAudioUrl("http://127.0.0.1:1/b.mp3");
  EXPECT_EQ(row->playView()->audioUrl(), "http://127.0.0.1:1/b.mp3");
  row->setDuration("03:20");
  EXPECT_EQ(row->playView()->duration(), "03:20");
  row->layoutIfNeeded();
  const auto bar = row->playView()->frame();
  // 10 on each side of a row of 375 by 70 leaves 355 by 50.
  EXPECT_EQ(bar, (platform::Rect{10, 10, 355, 50}));
}

// Unlike the earlier likes test, this one taps through the driver on a row inside an opened screen
// and counts the calls instead of looking at the button's state.
TEST(DetailLikesCountCell, ASecondTapWithinTwoSecondsDoesNothing) {
  DetailFixture f;
  auto screen = f.open();
  auto likes = std::dynamic_pointer_cast<YQDetailLikesCountCell>(f.cell(1, 2));
  ASSERT_TRUE(likes);
  int calls = 0;
  likes->setDidLikeAction([&] { ++calls; });
  ASSERT_TRUE(f.driver.tap(likes->praiseButton()));
  // The result is not checked, because the button is disabled now; what matters is that the count
  // stays at 1.
  f.driver.tap(likes->praiseButton());
  EXPECT_EQ(calls, 1);
  // Exactly two seconds are enough for the button to work again.
  f.driver.advance(2);
  ASSERT_TRUE(f.driver.tap(likes->praiseButton()));
  EXPECT_EQ(calls, 2);
}
