/*
 * Fills and sizes the reading-circle row of an article. The picture's size is read from its
 * address when the row is filled, so the row's height doesn't wait for the download. That size is
 * kept in the cell, and updateConstraints turns it into the cover's size; this is why relayout
 * comes last in a fill.
 */
#include "community/YQReaderClubArticleCell.h"

#include "foundation/YQTool.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"

namespace {
constexpr double kSmallestSide = 80;
constexpr double kLongSide = 200;
constexpr platform::Size kFallback{200, 112.5};
}  // namespace

YQReaderClubArticleCell::YQReaderClubArticleCell(platform::TableViewCellStyle style,
                                                 std::string reuseIdentifier)
    : YQReaderClubBaseCell(style, std::move(reuseIdentifier)) {
  addViews(coverView());
}

const YQReaderClubBaseCell::Gaps& YQReaderClubArticleCell::gaps() {
  static const Gaps gaps{.descGapAfterTitle = 8, .mediaGap = 10, .mediaGapWithoutTexts = 10};
  return gaps;
}

const std::shared_ptr<platform::ImageView>& YQReaderClubArticleCell::coverView() {
  if (!coverView_) coverView_ = std::make_shared<platform::ImageView>();
  return coverView_;
}

// Scales the longer side to 200 and keeps the proportions: 400 x 300 gives 200 x 150, 300 x 400
// gives 150 x 200. A side under 80 gives 200 x 112.5 instead, which also keeps a zero height out
// of the division.
platform::Size YQReaderClubArticleCell::sizeForCover() const {
  const double w = imageSize_.width;
  const double h = imageSize_.height;
  if (h < kSmallestSide || w < kSmallestSide) return kFallback;
  if (w > h) return {kLongSide, kLongSide / (w / h)};
  return {(w / h) * kLongSide, kLongSide};
}

void YQReaderClubArticleCell::updateWithModel(const std::shared_ptr<YQContentModel>& model) {
  if (!model) return;
  fillShared(model, false, "  ");
  auto& loader = platform::ImageLoader::shared();
  if (YQTool::isEmptyString(model->cover_middle)) {
    // A load begun for an earlier article must not put its picture into a row that has none.
    loader.cancel(*coverView());
    coverView()->setImage(nullptr);
  } else {
    loader.setImage(coverView(), model->cover_middle,
                    platform::Image::named("reader-club-big-image-placeholder"));
    const auto size = YQTool::imageSizeFromURL(*model->cover_middle);
    imageSize_ = {size.width, size.height};
  }
  relayout();
}

void YQReaderClubArticleCell::updateConstraints() {
  layoutSkeleton(gaps(), coverView());
  // Without an image the kept size is ignored, as it may belong to an earlier article.
  const platform::Size size =
      coverView()->image() ? sizeForCover() : platform::Size{0, kEmptyCoverHeight};
  coverView()->updateConstraints(
      [size](platform::ConstraintMaker& make) { make.size().equalTo(size); });
  YQReaderClubBaseCell::updateConstraints();
}

void YQReaderClubArticleCell::prepareForReuse() {
  YQReaderClubBaseCell::prepareForReuse();
  platform::ImageLoader::shared().cancel(*coverView());
  coverView()->setImage(nullptr);
}
