/*
 * Makes one image view per photo of the data source and pages through them in a scroll view. The
 * current index is shared both ways: setCurrentPhotoIndex() pushes it to the scroll view through
 * layoutPages(), and scrollViewDidScroll() reads it back. The title follows either change.
 */
#include "platform/ui/PhotoBrowser.h"

#include <algorithm>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/ImageView.h"

namespace platform {

PhotoBrowser::PhotoBrowser(const std::shared_ptr<PhotoBrowserDataSource>& dataSource)
    : dataSource_(dataSource) {}

void PhotoBrowser::viewDidLoad() {
  view()->setBackgroundColor(Color::black());
  view()->setClipsToBounds(true);
  scrollView_->setDelegate(std::dynamic_pointer_cast<PhotoBrowser>(shared_from_this()));
  view()->addSubview(scrollView_);
  reloadData();
}

void PhotoBrowser::viewDidLayoutSubviews() { layoutPages(); }

void PhotoBrowser::reloadData() {
  auto source = dataSource_.lock();
  // A data source that is gone counts as no photos, and so does a negative count; the loop then
  // never touches `source`.
  long count = source ? std::max(0L, source->numberOfPhotosInPhotoBrowser(*this)) : 0;
  photoViews_.clear();
  for (long i = 0; i < count; ++i) {
    auto photo = std::make_shared<ImageView>();
    photo->setContentMode(ContentMode::ScaleAspectFit);
    photo->setImage(source->photoAtIndex(*this, i));
    photoViews_.push_back(photo);
  }
  // A reload with fewer photos pulls the index back: 4 becomes 2 with 3 photos, and 0 with none.
  currentIndex_ = std::clamp(currentIndex_, 0L, std::max(0L, count - 1));
  if (isViewLoaded()) layoutPages();
  updateTitle();
}

void PhotoBrowser::setCurrentPhotoIndex(long index) {
  ScreenChanges::mark();
  // Owners choose the first photo before the browser is shown; loading the photos clamps it.
  if (!isViewLoaded()) {
    currentIndex_ = std::max(0L, index);
    return;
  }
  currentIndex_ = std::clamp(index, 0L, std::max(0L, numberOfPhotos() - 1));
  layoutPages();
  updateTitle();
}

void PhotoBrowser::layoutPages() {
  // Placing the pages moves the offset; that is not the person paging.
  placing_ = true;
  Rect before = scrollView_->frame();
  scrollView_->placeOver(view()->bounds());
  std::vector<ViewPtr> pages(photoViews_.begin(), photoViews_.end());
  // Pages are laid out again only when they or the frame changed, but the scroll below runs each
  // time and so keeps the current photo in place after a resize.
  if (pages != scrollView_->pages() || before != scrollView_->frame()) scrollView_->setPages(pages);
  scrollView_->scrollToPage(currentIndex_);
  placing_ = false;
}

void PhotoBrowser::scrollViewDidScroll(ScrollView&) {
  if (placing_ || photoViews_.empty()) return;
  long page = scrollView_->currentPage();
  // Many scroll steps stay within one page, so the title is rebuilt only when the page changes.
  if (page == currentIndex_) return;
  currentIndex_ = page;
  updateTitle();
}

void PhotoBrowser::updateTitle() {
  long count = numberOfPhotos();
  setTitle(count > 0 ? std::optional<std::string>(std::to_string(currentIndex_ + 1) + " / " +
                                                  std::to_string(count))
                     : std::nullopt);
}

}  // namespace platform
