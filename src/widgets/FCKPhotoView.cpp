/*
 * Opens a window, fills a pager with one FCKImagePageView per photo and takes the window down
 * again on closing. The data source is asked for the count and the photos only while opening, not
 * while pages are turned. Scroll events from the pager update the page control, and dismiss()
 * reads the current page back from it to know which picture to shrink.
 */
#include "widgets/FCKPhotoView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Display.h"
#include "platform/ui/GestureRecognizer.h"

using platform::Color;
using platform::Rect;

std::shared_ptr<FCKPhotoView> FCKPhotoView::initWithDelegate(
    const std::shared_ptr<FCKPhotoViewDelegate>& delegate) {
  auto viewer = std::make_shared<FCKPhotoView>(Passkey{}, delegate);
  // Set here and not in the constructor, because the viewer can be handed out as a delegate only
  // once a shared_ptr owns it.
  viewer->fckScrollView()->setDelegate(viewer);
  return viewer;
}

FCKPhotoView::FCKPhotoView(Passkey, const std::shared_ptr<FCKPhotoViewDelegate>& delegate)
    : delegate_(delegate) {
  addSubview(fckScrollView());
  addSubview(pageControl());
  // The recogniser belongs to this view, so it never outlives it.
  addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
      [this](platform::GestureRecognizer&) { dismiss(); }));
  setUserInteractionEnabled(true);
}

const platform::ViewPtr& FCKPhotoView::fckBackView() {
  if (!backView_) backView_ = std::make_shared<platform::View>();
  return backView_;
}

const platform::ScrollViewPtr& FCKPhotoView::fckScrollView() {
  if (!scrollView_) {
    auto pager = std::make_shared<platform::PagedScrollView>();
    pager->setPageGap(kPageGap);
    scrollView_ = pager;
  }
  return scrollView_;
}

// The cast holds because fckScrollView() creates nothing but a PagedScrollView.
platform::PagedScrollView& FCKPhotoView::pager() {
  return static_cast<platform::PagedScrollView&>(*fckScrollView());
}

const std::shared_ptr<platform::PageControl>& FCKPhotoView::pageControl() {
  if (!pageControl_) {
    pageControl_ = std::make_shared<platform::PageControl>();
    pageControl_->setHidesForSinglePage(true);
  }
  return pageControl_;
}

long FCKPhotoView::_numberOfPhotos() {
  auto source = delegate_.lock();
  return source ? source->numberPhotosForPhotoView(*this) : 0;
}

FCKPhotoPtr FCKPhotoView::_photoForIndex(long index) {
  auto source = delegate_.lock();
  return source ? source->photoForIndex(*this, index) : nullptr;
}

FCKPhotoPtr FCKPhotoView::_thumbPhotoForIndex(long index) {
  auto source = delegate_.lock();
  return source ? source->thumbPhotoForIndex(*this, index) : nullptr;
}

void FCKPhotoView::showWithImageIndex(long index) {
  long count = _numberOfPhotos();
  if (count <= 0) return;

  // A viewer opened again leaves no empty window of the last opening over the screen.
  if (window_) window_->setHidden(true);
  Rect screen = platform::Display::main().bounds();
  window_ = std::make_shared<platform::Window>(screen);
  window_->setWindowLevel(platform::WindowLevel::Alert);
  window_->setHidden(false);
  fckBackView()->setBackgroundColor(Color::black());
  fckBackView()->setFrame(screen);
  window_->addSubview(fckBackView());
  fckBackView()->addSubview(shared_from_this());
  setFrame(screen);

  // The frame must be set by now, since layoutPages() measures from bounds(), and the pages must
  // exist before the pager can scroll to one.
  layoutPages(count);

  if (index < 0 || index >= count) index = 0;
  pager().scrollToPage(index);
  pageControl()->setCurrentPage(static_cast<int>(index));
}

void FCKPhotoView::layoutPages(long count) {
  pager().placeOver(bounds());
  // On a screen 568 high the page control starts at 568 - 44 = 524.
  pageControl()->setFrame({0, bounds().height() - 44, bounds().width(), 24});

  pageViews_.clear();
  for (long i = 0; i < count; ++i) {
    auto page = FCKImagePageView::make();
    page->setPageIndex(i);
    page->setThumbPhoto(_thumbPhotoForIndex(i));
    page->setPhoto(_photoForIndex(i));
    pageViews_.push_back(page);
  }
  // Pages go into the pager before displayImage(), which works out its targets from each page's
  // bounds. Every page then starts loading at once, not just the one on show.
  pager().setPages(std::vector<platform::ViewPtr>(pageViews_.begin(), pageViews_.end()));
  for (auto& page : pageViews_) page->displayImage();
  pageControl()->setNumberOfPages(static_cast<int>(count));
}

void FCKPhotoView::scrollViewDidScroll(platform::ScrollView& scrollView) {
  // Before there are pages and a width, a scroll position gives no meaningful page number, so such
  // callbacks are ignored.
  if (&scrollView != scrollView_.get() || pageViews_.empty() || scrollView.bounds().width() <= 0)
    return;
  pageControl()->setCurrentPage(static_cast<int>(pager().currentPage()));
}

void FCKPhotoView::dismiss() {
  long current = pageControl()->currentPage();
  if (!window_ || current < 0 || current >= static_cast<long>(pageViews_.size())) return;
  // The black backdrop is cleared first, so the application shows through while the picture
  // shrinks.
  fckBackView()->setBackgroundColor(Color::clear());
  // The callback holds the viewer strongly, because removing it from the back view breaks the
  // chain that kept it alive.
  auto self = std::static_pointer_cast<FCKPhotoView>(shared_from_this());
  pageViews_[static_cast<std::size_t>(current)]->dismissCompletion([self] {
    self->removeFromSuperview();
    self->fckBackView()->removeFromSuperview();
    // A second tap during the closing animation leads to a second completion, which finds the
    // window already gone; hence the test.
    if (self->window_) self->window_->setHidden(true);
    self->window_ = nullptr;
  });
}
