/*
 * Shows a post's pictures below the shared row parts, either one picture at its own proportions or
 * a grid of equal squares. updateWithModel rebuilds the image views from the model, reads a lone
 * picture's size out of its thumbnail address and asks for a new layout. updateConstraints then
 * works from the stored views and size, so both must be in place before relayout(). The number of
 * views decides between the two layouts. A tap goes through tapGesture to didSelectPictureAt.
 */
#include "community/YQReaderClubPictureCell.h"

#include <cmath>
#include <string>

#include "foundation/YQTool.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"

namespace {
// A double, so that dividing the view count by it keeps its fraction for std::ceil in
// imageAreaHeight.
constexpr double kColumns = 3;
constexpr double kSmallestSide = 80;
constexpr double kSingleLongSide = 200;
constexpr platform::Size kSingleFallback{250, 140.4};
}  // namespace

YQReaderClubPictureCell::YQReaderClubPictureCell(platform::TableViewCellStyle style,
                                                 std::string reuseIdentifier)
    : YQReaderClubBaseCell(style, std::move(reuseIdentifier)) {
  addViews(imageContainer());
}

// No toggle text, no gap under the description.
const YQReaderClubBaseCell::Gaps& YQReaderClubPictureCell::gaps() {
  static const Gaps gaps{.toggleGapWithoutText = 0};
  return gaps;
}

const std::shared_ptr<platform::View>& YQReaderClubPictureCell::imageContainer() {
  if (!imageContainer_) imageContainer_ = std::make_shared<platform::View>();
  return imageContainer_;
}

// On a screen 375 wide a square is (375 - 122 - 10) / 3 = 81.
double YQReaderClubPictureCell::gridSide() {
  return (platform::Display::main().size().width - 122 - 10) / kColumns;
}

void YQReaderClubPictureCell::updateWithModel(const std::shared_ptr<YQContentModel>& model) {
  if (!model) return;
  fillShared(model, false);
  updateViewWithImages(model->images);
}

// The views come off the container as well as out of the list; clearing the list alone would leave
// the old pictures showing.
void YQReaderClubPictureCell::removeAllImages() {
  for (const auto& view : imageViews_) view->removeFromSuperview();
  imageViews_.clear();
}

void YQReaderClubPictureCell::updateViewWithImages(
    const records::RecordList<YQContentImageModel>& images) {
  removeAllImages();
  auto& loader = platform::ImageLoader::shared();
  for (std::size_t i = 0; i < images.size() && i < kMaxPictures; ++i) {
    const auto& image = images[i];
    auto view = std::make_shared<platform::ImageView>();
    view->setTag(static_cast<int>(i));
    // Found by its place once its picture (which names nothing) has loaded.
    view->setName("图片" + std::to_string(i + 1));
    // A picture already opened full size shows that at once.
    if (image && image->image_url && loader.isCachedOnDisk(*image->image_url)) {
      loader.setImage(view, image->image_url);
    } else {
      loader.setImage(view, image ? image->thumb_image : std::nullopt,
                      platform::Image::named("reader-club-image-placeholder"));
    }
    view->setUserInteractionEnabled(true);
    const long index = static_cast<long>(i);
    view->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
        [this, index](platform::GestureRecognizer&) { tapGesture(index); }));
    imageContainer()->addSubview(view);
    imageViews_.push_back(view);
  }
  // The size is read for a lone picture, the one case in which the layout uses it; with more
  // pictures the old value stays and the grid ignores it.
  if (images.size() == 1) {
    const auto size = YQTool::imageSizeFromURL(
        images.front() ? images.front()->thumb_image.value_or("") : std::string());
    imageSize_ = {size.width, size.height};
  }
  relayout();
}

// The longer side becomes 200 and the other follows the proportions: 600 x 300 gives 200 x 100,
// and 300 x 600 gives 100 x 200. A side under 80, including the 0 of a size not yet set, gives the
// fallback, which also keeps the divisions below away from zero.
platform::Size YQReaderClubPictureCell::sizeForSingleImage() const {
  const double w = imageSize_.width;
  const double h = imageSize_.height;
  if (h < kSmallestSide || w < kSmallestSide) return kSingleFallback;
  if (w > h) return {kSingleLongSide, kSingleLongSide / (w / h)};
  return {(w / h) * kSingleLongSide, kSingleLongSide};
}

// Four pictures need ceil(4 / 3) = 2 rows, which with squares of 81 makes 2 * 81 + 5 = 167.
// Without pictures the container closes up to 0.
double YQReaderClubPictureCell::imageAreaHeight() const {
  if (imageViews_.empty()) return 0;
  if (imageViews_.size() == 1) return sizeForSingleImage().height;
  const double rows = std::ceil(static_cast<double>(imageViews_.size()) / kColumns);
  return rows * gridSide() + (rows - 1) * kGridGap;
}

void YQReaderClubPictureCell::tapGesture(long index) {
  if (index < static_cast<long>(imageViews_.size()) && didSelectPictureAt) {
    didSelectPictureAt(imageViews_, index);
  }
}

void YQReaderClubPictureCell::updateConstraints() {
  layoutSkeleton(gaps(), imageContainer());
  const double height = imageAreaHeight();
  imageContainer()->updateConstraints([height](platform::ConstraintMaker& make) {
    make.right().equalTo(-10);
    make.height().equalTo(height);
  });
  if (imageViews_.size() == 1) {
    const auto& only = imageViews_.front();
    only->setContentMode(platform::ContentMode::ScaleAspectFill);
    only->setClipsToBounds(true);
    const auto size = sizeForSingleImage();
    only->updateConstraints([size](platform::ConstraintMaker& make) {
      make.top().left().equalTo(0);
      make.size().equalTo(size);
    });
  } else {
    const double side = gridSide();
    for (std::size_t i = 0; i < imageViews_.size(); ++i) {
      // Each square is placed from the one before it. Picture 3 starts a row under the bottom of
      // picture 2, which works because the squares of a row share one size and one centre line.
      auto previous = i > 0 ? imageViews_[i - 1] : nullptr;
      imageViews_[i]->updateConstraints([i, previous, side](platform::ConstraintMaker& make) {
        make.size().equalTo(platform::Size{side, side});
        if (i == 0) {
          make.top().left().equalTo(0);
        } else if (i % 3 != 0) {
          make.centerY().equalTo(previous->centerYAnchor());
          make.left().equalTo(previous->rightAnchor()).offset(kGridGap);
        } else {
          make.top().equalTo(previous->bottomAnchor()).offset(kGridGap);
          make.left().equalTo(0);
        }
      });
    }
  }
  YQReaderClubBaseCell::updateConstraints();
}

// The callback goes too, since it was set for the record this row showed before.
void YQReaderClubPictureCell::prepareForReuse() {
  YQReaderClubBaseCell::prepareForReuse();
  didSelectPictureAt = nullptr;
  removeAllImages();
}
