#pragma once

#include <functional>
#include <limits>
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressRingView.h"
#include "platform/ui/ScrollView.h"
#include "widgets/FCKPhoto.h"

// One page of the photo viewer: a zooming scroll view that places the thumbnail where it was
// on screen, centres it, loads the full photo with a progress ring and fits it to the page
// width; from then on it zooms between 1× and 3×. It is its own scroll-view delegate.
class FCKImagePageView : public platform::ScrollView, public platform::ScrollViewDelegate {
  struct Passkey {};

 public:
  static constexpr double kAnimationDuration = 0.3;
  static constexpr double kMaximumZoomScale = 3;

  static std::shared_ptr<FCKImagePageView> make();
  explicit FCKImagePageView(Passkey);
  ~FCKImagePageView() override;

  long pageIndex() const { return pageIndex_; }
  void setPageIndex(long index) { pageIndex_ = index; }
  const FCKPhotoPtr& photo() const { return photo_; }
  void setPhoto(FCKPhotoPtr photo);
  const FCKPhotoPtr& thumbPhoto() const { return thumbPhoto_; }
  void setThumbPhoto(FCKPhotoPtr photo);
  const std::shared_ptr<platform::ImageView>& imageView();
  const std::shared_ptr<platform::ProgressRingView>& progressView();
  // True once the full photo has been asked for; the thumbnail step then does nothing.
  bool isBigImage() const { return isBigImage_; }

  // Starts showing the page's photos: at once when the full photo is in memory or in the disk
  // cache, else the thumbnail first.
  void displayImage();
  // Shrinks the picture back to its thumbnail's place (or fades it out), then calls
  // `completion`; nothing happens without one.
  void dismissCompletion(std::function<void()> completion);

  platform::ViewPtr viewForZoomingInScrollView(platform::ScrollView&) override;
  void scrollViewDidZoom(platform::ScrollView&) override;
  void layoutSubviews() override;

 private:
  std::weak_ptr<FCKImagePageView> weakSelf();
  void _displayThumbPhoto();
  void _animateThumbPhotoFixCenter();
  void _displayPhoto();
  void _zoomPhotoFitCurrentBounds();
  void _setMaxMinZoomForCurrentBounds();

  long pageIndex_ = std::numeric_limits<long>::max();
  FCKPhotoPtr photo_;
  FCKPhotoPtr thumbPhoto_;
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::ProgressRingView> progressView_;
  bool isBigImage_ = false;
};
