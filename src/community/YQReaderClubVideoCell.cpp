/*
 * Shows a video's cover, sized to the video's proportions, with a veil and a play icon over it.
 * updateWithModel turns the record's size texts into a cover size and a matching placeholder, then
 * relayouts; updateConstraints reads that size through coverViewSize(), which falls back on a
 * default. The stored size lasts until prepareForReuse clears it, so a reused row does not start
 * with the last video's shape. A tap on the icon passes the cover's frame to playVideoAction.
 */
#include "community/YQReaderClubVideoCell.h"

#include "foundation/YQTool.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"

namespace {
constexpr const char* kBigPlaceholder = "reader-club-big-image-placeholder";
// Measured in points on the scaled cover size, not on the video's own pixels.
constexpr double kSquareTolerance = 10;

bool wideScreen() { return platform::Display::main().size().width >= 375; }

// The number a size text holds, when it holds one above 0.
std::optional<double> positiveSide(const std::optional<std::string>& text) {
  if (YQTool::isEmptyString(text)) return std::nullopt;
  try {
    // std::stod reads a leading number and ignores what follows, so "640px" gives 640. Text
    // without a number, or with one out of range, throws and ends as no size.
    const double value = std::stod(*text);
    return value > 0 ? std::optional<double>(value) : std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
}
}  // namespace

YQReaderClubVideoCell::YQReaderClubVideoCell(platform::TableViewCellStyle style,
                                             std::string reuseIdentifier)
    : YQReaderClubBaseCell(style, std::move(reuseIdentifier)) {
  contentView()->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                     platform::AutoresizingFlexibleHeight);
  contentView()->addSubview(container());
  // The order is the stacking order: the mask comes after the cover and so lies over it. The play
  // icon goes inside the mask and is shown above both.
  for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{
           userBarView(), titleLabel(), descLabel(), readAllLabel(), coverView(), coverMaskView(),
           countBarView()}) {
    container()->addSubview(view);
  }
  coverMaskView()->addSubview(mediaTypeView());
  // Laid out by its table: the cell is not owned yet while it is being made.
  setNeedsUpdateConstraints();
  setNeedsLayout();
}

const YQReaderClubBaseCell::Gaps& YQReaderClubVideoCell::gaps() {
  static const Gaps gaps{.titleGap = 7.5, .toggleGapWithoutText = 0};
  return gaps;
}

const std::shared_ptr<platform::ImageView>& YQReaderClubVideoCell::coverView() {
  if (!coverView_) coverView_ = std::make_shared<platform::ImageView>();
  return coverView_;
}

const std::shared_ptr<platform::View>& YQReaderClubVideoCell::coverMaskView() {
  if (!coverMaskView_) {
    coverMaskView_ = std::make_shared<platform::View>();
    coverMaskView_->setBackgroundColor(platform::Color::white(0, 0.4));
    coverMaskView_->setClipsToBounds(true);
  }
  return coverMaskView_;
}

const std::shared_ptr<platform::ImageView>& YQReaderClubVideoCell::mediaTypeView() {
  if (!mediaTypeView_) {
    mediaTypeView_ = std::make_shared<platform::ImageView>(platform::Image::named("public-video"));
    mediaTypeView_->setUserInteractionEnabled(true);
    mediaTypeView_->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
        [this](platform::GestureRecognizer&) { playGesture(); }));
  }
  return mediaTypeView_;
}

// A side of 0 means that nothing is stored. The default is then stored as well, so later calls
// return the same size until a video's size or a reuse replaces it.
platform::Size YQReaderClubVideoCell::coverViewSize() {
  if (coverViewSize_.width > 0 && coverViewSize_.height > 0) return coverViewSize_;
  coverViewSize_ = wideScreen() ? platform::Size{250, 140.5} : platform::Size{200, 112.5};
  return coverViewSize_;
}

// On a wide screen 1280 x 720 gives 250 x 140.625, and 720 x 1280 gives 140.625 x 250. Both sides
// must be above 0, as the longer one is the divisor; updateWithModel passes only sides that
// positiveSide accepted.
platform::Size YQReaderClubVideoCell::calculateCoverViewSizeWithVideoSize(platform::Size video) {
  const double longest = wideScreen() ? 250 : 200;
  if (video.width <= video.height) return {video.width * longest / video.height, longest};
  return {longest, video.height * longest / video.width};
}

void YQReaderClubVideoCell::updateWithModel(const std::shared_ptr<YQContentModel>& model) {
  if (!model) return;
  userBarView()->updateWithModel(model);
  placeholderName_ = kBigPlaceholder;
  const auto width = positiveSide(model->video_width);
  const auto height = positiveSide(model->video_height);
  // One side alone gives no proportions, so both are needed; otherwise the stored or default size
  // and the big placeholder are used.
  if (width && height) {
    const auto size = calculateCoverViewSizeWithVideoSize({*width, *height});
    coverViewSize_ = size;
    // A cover of 241 x 250 differs by 9 and takes the square placeholder; 240 x 250 differs by
    // exactly 10 and takes the vertical one. Wider covers keep the big one.
    if (std::abs(size.width - size.height) < kSquareTolerance) {
      placeholderName_ = "reader-club-cell-square-placeholder";
    } else if (size.width < size.height) {
      placeholderName_ = "reader-club-cell-vertical-placeholder";
    }
  }
  platform::ImageLoader::shared().setImage(coverView(), model->cover_middle,
                                           platform::Image::named(placeholderName_));
  fillShared(model, false);
  relayout();
}

void YQReaderClubVideoCell::playGesture() {
  if (!playVideoAction) return;
  auto cover = coverView();
  auto parent = cover->superview();
  // A view's frame is given in its superview's coordinates, so the superview does the conversion;
  // the null target stands for the window.
  const auto frame = parent ? parent->convertRectTo(cover->frame(), nullptr) : cover->frame();
  playVideoAction(frame);
}

void YQReaderClubVideoCell::updateConstraints() {
  layoutSkeleton(gaps(), coverView());
  const auto size = coverViewSize();
  coverView()->updateConstraints(
      [size](platform::ConstraintMaker& make) { make.size().equalTo(size); });
  auto cover = coverView();
  // Tied to the cover's edges, so the veil follows each new cover size without a size of its own.
  coverMaskView()->updateConstraints(
      [cover](platform::ConstraintMaker& make) { make.edges().equalTo(cover); });
  mediaTypeView()->updateConstraints([](platform::ConstraintMaker& make) {
    make.center().equalTo(platform::Point{0, 0});
  });
  YQReaderClubBaseCell::updateConstraints();
}

void YQReaderClubVideoCell::prepareForReuse() {
  YQReaderClubBaseCell::prepareForReuse();
  coverViewSize_ = {};
  playVideoAction = nullptr;
}
