/*
 * Takes a page from thumbnail to zoomable photo in a chain of steps, each leading to the next:
 * place the thumbnail, centre it, load the full photo, fit it to the width, open up zooming. A
 * full photo in memory or on disk skips the thumbnail steps. All steps share the one image view,
 * so its current image and frame carry state between them. The photos must be set and the page
 * must have its size before displayImage(), because the targets are worked out from bounds().
 * Completion callbacks hold the page weakly, so a pending load does not keep it alive.
 */
#include "widgets/FCKImagePageView.h"

#include <cmath>

#include "platform/ui/ImageLoader.h"

using platform::ImageLoader;
using platform::ImagePtr;
using platform::Rect;
using platform::Size;
using platform::View;

namespace {
// Below this a thumbnail's on-screen size is no size to grow from: it shows at its own size.
constexpr double kSmallestThumbnailSide = 10;
}  // namespace

// The page can be made its own delegate only once a shared_ptr owns it, which is not yet so in the
// constructor. The Passkey lets that constructor be public, as make_shared needs.
std::shared_ptr<FCKImagePageView> FCKImagePageView::make() {
  auto page = std::make_shared<FCKImagePageView>(Passkey{});
  page->setDelegate(page);
  return page;
}

FCKImagePageView::FCKImagePageView(Passkey) {
  addSubview(imageView());
  addSubview(progressView());
  // Zoom is locked at 1 and scrolling is off until the full photo has been fitted;
  // _zoomPhotoFitCurrentBounds() then opens both.
  setMinimumZoomScale(1);
  setMaximumZoomScale(1);
  setZoomScale(1);
  setScrollEnabled(false);
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
}

FCKImagePageView::~FCKImagePageView() { setDelegate(nullptr); }

// shared_from_this() yields a base type, hence the cast. It needs an owning shared_ptr, so this
// must not be called from the constructor.
std::weak_ptr<FCKImagePageView> FCKImagePageView::weakSelf() {
  return std::static_pointer_cast<FCKImagePageView>(shared_from_this());
}

void FCKImagePageView::setPhoto(FCKPhotoPtr photo) {
  if (photo == photo_) return;
  photo_ = std::move(photo);
}

void FCKImagePageView::setThumbPhoto(FCKPhotoPtr photo) {
  if (photo == thumbPhoto_) return;
  thumbPhoto_ = std::move(photo);
}

const std::shared_ptr<platform::ImageView>& FCKImagePageView::imageView() {
  if (!imageView_) imageView_ = std::make_shared<platform::ImageView>();
  return imageView_;
}

const std::shared_ptr<platform::ProgressRingView>& FCKImagePageView::progressView() {
  if (!progressView_) {
    progressView_ = std::make_shared<platform::ProgressRingView>();
    // Only the 40 × 40 size lasts, since layoutSubviews() recentres the ring whenever it is
    // visible.
    progressView_->setFrame({140, 30, 40, 40});
    progressView_->setRoundedCorners(true);
    progressView_->setTrackColor(platform::Color::white());
    progressView_->setProgressColor(platform::Color::gray());
  }
  return progressView_;
}

void FCKImagePageView::layoutSubviews() {
  ScrollView::layoutSubviews();
  if (progressView_ && !progressView_->isHidden()) {
    Size page = bounds().size;
    Rect ring = progressView_->frame();
    progressView_->setFrame({(page.width - ring.width()) / 2, (page.height - ring.height()) / 2,
                             ring.width(), ring.height()});
  }
}

void FCKImagePageView::displayImage() {
  if (!photo_) return;
  bool ready = photo_->image || (photo_->url && ImageLoader::shared().isCachedOnDisk(*photo_->url));
  if (ready) {
    // The fit animation starts from this frame, so the photo seems to grow out of its thumbnail;
    // with no thumbnail it grows from the zero rectangle.
    imageView()->setFrame(thumbPhoto_ ? thumbPhoto_->originalRect : Rect{});
    _displayPhoto();
  } else {
    _displayThumbPhoto();
  }
}

void FCKImagePageView::_displayThumbPhoto() {
  // Once the full photo has been asked for, a repeated call must not put the thumbnail back in its
  // place.
  if (isBigImage_) return;
  // Without a thumbnail there is nothing to grow from, but the full photo is still wanted.
  if (!thumbPhoto_) return _displayPhoto();
  imageView()->setFrame(thumbPhoto_->originalRect);
  imageView()->setUserInteractionEnabled(false);
  if (thumbPhoto_->image) {
    imageView()->setImage(thumbPhoto_->image);
    progressView()->setHidden(true);
    _animateThumbPhotoFixCenter();
    return;
  }
  auto weak = weakSelf();
  ImageLoader::shared().setImage(imageView(), thumbPhoto_->url, nullptr, nullptr,
                                 [weak](ImagePtr image, const std::optional<platform::Error>&,
                                        ImageLoader::CacheType, const std::string&) {
                                   auto self = weak.lock();
                                   if (!self) return;
                                   // A load that yields no image leaves the view as it is, and the
                                   // chain still goes on, so the full photo is asked for either
                                   // way.
                                   if (image) self->imageView()->setImage(image);
                                   self->_animateThumbPhotoFixCenter();
                                 });
}

// Moves the thumbnail to the middle of the page at its on-screen size, then goes on to the full
// photo. On a 320 × 568 page a 70 × 70 thumbnail ends at (125, 249). One of 400 × 200 is wider
// than the page, so it is first reduced to 320 × 160, which keeps its ratio of 2.
void FCKImagePageView::_animateThumbPhotoFixCenter() {
  ImagePtr image = imageView()->image();
  // A thumbnail that could not be shown still leads on to the full photo.
  if (!image) return _displayPhoto();
  Size size = imageView()->frame().size;
  bool animated = true;
  if (size.width < kSmallestThumbnailSide || size.height < kSmallestThumbnailSide) {
    size = image->size();
    // The zero rectangle of a thumbnail with no known place comes here, so the picture appears
    // centred at once instead of flying in from a corner.
    animated = false;
  }
  double pageWidth = bounds().width();
  if (size.width > pageWidth && size.height > 0) {
    double ratio = size.width / size.height;
    size.width = pageWidth;
    size.height = size.width / ratio;
  }
  Rect target = Rect{(pageWidth - size.width) / 2, (bounds().height() - size.height) / 2,
                     size.width, size.height}
                    .integral();
  if (!animated) {
    imageView()->setFrame(target);
    return _displayPhoto();
  }
  auto weak = weakSelf();
  View::animate(
      kAnimationDuration, [this, target] { imageView()->setFrame(target); },
      [weak](bool) {
        if (auto self = weak.lock()) self->_displayPhoto();
      });
}

void FCKImagePageView::_displayPhoto() {
  if (!photo_) return;
  isBigImage_ = true;
  if (photo_->image) {
    progressView()->setHidden(true);
    imageView()->setImage(photo_->image);
    _zoomPhotoFitCurrentBounds();
    return;
  }
  progressView()->setHidden(false);
  // layoutSubviews() skips a hidden ring, so the layout is forced after the ring is shown and
  // before loading starts.
  setNeedsLayout();
  layoutIfNeeded();
  // The thumbnail stays on show while the full photo loads (also one loaded from an address).
  ImagePtr placeholder =
      thumbPhoto_ && thumbPhoto_->image ? thumbPhoto_->image : imageView()->image();
  auto weak = weakSelf();
  ImageLoader::shared().setImage(
      imageView(), photo_->url, placeholder,
      [weak](std::int64_t received, std::int64_t expected) {
        auto self = weak.lock();
        // Without a known total there is no fraction to show, and a zero total would divide by
        // zero, so the ring keeps its last value. With 3 of 12 bytes received it shows 0.25.
        if (!self || expected <= 0) return;
        self->progressView()->setProgress(static_cast<double>(received) /
                                          static_cast<double>(expected));
      },
      [weak](ImagePtr image, const std::optional<platform::Error>&, ImageLoader::CacheType,
             const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        // When no image arrives the fit is skipped, so scrolling and zoom stay as they were; the
        // ring goes away in both cases.
        if (image) self->_zoomPhotoFitCurrentBounds();
        self->progressView()->setHidden(true);
      });
}

// Fits the photo to the page width and centres it vertically. A 1600 × 800 photo on a 320 × 568
// page has the ratio 2, so it becomes 320 × 160 at (0, 204).
void FCKImagePageView::_zoomPhotoFitCurrentBounds() {
  ImagePtr image = imageView()->image();
  if (!image) return;
  Size imageSize = image->size();
  // The ratio below divides by the height, and the page width is then divided by the ratio, so
  // neither side may be zero.
  if (imageSize.width <= 0 || imageSize.height <= 0) return;
  double pageWidth = bounds().width();
  double height = pageWidth / (imageSize.width / imageSize.height);
  Rect fitted = Rect{0, (bounds().height() - height) / 2, pageWidth, height}.integral();
  auto weak = weakSelf();
  View::animate(
      kAnimationDuration, [this, fitted] { imageView()->setFrame(fitted); },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        self->setNeedsLayout();
        // Touches, scrolling and the larger zoom range are opened only after the animation, so a
        // pinch cannot change the frame while it is still moving. The content size is read from
        // the frame the animation ended on.
        self->imageView()->setUserInteractionEnabled(true);
        self->setScrollEnabled(true);
        self->setContentSize(self->imageView()->frame().size);
        self->_setMaxMinZoomForCurrentBounds();
      });
}

void FCKImagePageView::_setMaxMinZoomForCurrentBounds() {
  if (!imageView()->image()) return;
  setMaximumZoomScale(kMaximumZoomScale);
  setMinimumZoomScale(1);
  setZoomScale(1);
  setNeedsLayout();
}

platform::ViewPtr FCKImagePageView::viewForZoomingInScrollView(platform::ScrollView&) {
  return imageView();
}

// Keeps the picture centred while it is smaller than the page. At 2× a 320 × 160 photo measures
// 640 × 320; on a 320 × 568 page x becomes 0 and y becomes 124. A side longer than the page starts
// at 0, because a negative origin would put part of it beyond the reach of scrolling.
void FCKImagePageView::scrollViewDidZoom(platform::ScrollView&) {
  Size page = bounds().size;
  Rect frame = imageView()->frame();
  double x = page.width > frame.width() ? std::floor((page.width - frame.width()) / 2) : 0;
  double y = page.height > frame.height() ? std::floor((page.height - frame.height()) / 2) : 0;
  Rect centred{x, y, frame.width(), frame.height()};
  if (centred != frame) imageView()->setFrame(centred);
}

void FCKImagePageView::dismissCompletion(std::function<void()> completion) {
  if (!completion) return;
  auto done = [completion = std::move(completion)](bool) { completion(); };
  // Shrinking needs a picture and a place to go to; with no thumbnail, no image or a zero
  // rectangle the picture fades out instead.
  if (thumbPhoto_ && imageView()->image() && thumbPhoto_->originalRect != Rect{}) {
    Rect target = thumbPhoto_->originalRect;
    View::animate(
        kAnimationDuration, [this, target] { imageView()->setFrame(target); }, done);
  } else {
    View::animate(
        kAnimationDuration, [this] { imageView()->setAlpha(0); }, done);
  }
}
