#pragma once

#include <memory>
#include <vector>

#include "platform/ui/PageControl.h"
#include "platform/ui/PagedScrollView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "widgets/FCKImagePageView.h"
#include "widgets/FCKPhotoViewDelegate.h"

// Shows a row of photos full screen, one page each, in a window of its own above the
// application's. The tapped photo grows out of its thumbnail, the full picture loads with a
// progress ring, swipes turn the pages, pinches zoom, and one tap closes the viewer back into
// the thumbnail. While shown the viewer keeps itself alive through its window (window → back
// view → viewer → window); closing breaks that chain, so callers need not keep it.
class FCKPhotoView : public platform::View, public platform::ScrollViewDelegate {
  struct Passkey {};

 public:
  // Space between two pages while each page fills the screen.
  static constexpr double kPageGap = 20;

  static std::shared_ptr<FCKPhotoView> initWithDelegate(
      const std::shared_ptr<FCKPhotoViewDelegate>& delegate);
  FCKPhotoView(Passkey, const std::shared_ptr<FCKPhotoViewDelegate>& delegate);

  std::shared_ptr<FCKPhotoViewDelegate> delegate() const { return delegate_.lock(); }
  const platform::WindowPtr& fckPhotoViewWindow() const { return window_; }
  const platform::ViewPtr& fckBackView();
  const platform::ScrollViewPtr& fckScrollView();
  const std::shared_ptr<platform::PageControl>& pageControl();
  const std::vector<std::shared_ptr<FCKImagePageView>>& pageViews() const { return pageViews_; }

  // Opens the viewer at that page (the first page for an index out of range). Nothing happens
  // when the data source is gone or has no photos.
  void showWithImageIndex(long index);
  // Closes the viewer into the current page's thumbnail.
  void dismiss();

  void scrollViewDidScroll(platform::ScrollView& scrollView) override;

 private:
  long _numberOfPhotos();
  FCKPhotoPtr _photoForIndex(long index);
  FCKPhotoPtr _thumbPhotoForIndex(long index);
  void layoutPages(long count);
  platform::PagedScrollView& pager();

  std::weak_ptr<FCKPhotoViewDelegate> delegate_;
  platform::WindowPtr window_;
  platform::ViewPtr backView_;
  platform::ScrollViewPtr scrollView_;
  std::shared_ptr<platform::PageControl> pageControl_;
  std::vector<std::shared_ptr<FCKImagePageView>> pageViews_;
};
