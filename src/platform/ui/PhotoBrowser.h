#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/PagedScrollView.h"
#include "platform/ui/ViewController.h"

namespace platform {

class ImageView;
class PhotoBrowser;

// Where a photo browser's photos come from.
class PhotoBrowserDataSource {
 public:
  virtual ~PhotoBrowserDataSource() = default;
  virtual long numberOfPhotosInPhotoBrowser(PhotoBrowser& browser) = 0;
  // Nothing for an index outside the photos.
  virtual ImagePtr photoAtIndex(PhotoBrowser& browser, long index) = 0;
};

// A screen that shows photos full size, one page each, on black, pushed on a navigation
// stack. Swipes page through them; the title tells which photo shows ("2 / 5"). It has no
// action button and no grid; its owner may put a button of its own on the right of its
// navigation item.
class PhotoBrowser : public ViewController, public ScrollViewDelegate {
 public:
  explicit PhotoBrowser(const std::shared_ptr<PhotoBrowserDataSource>& dataSource);

  std::shared_ptr<PhotoBrowserDataSource> dataSource() const { return dataSource_.lock(); }
  // The photo shown (0 before the first photo exists).
  long currentIndex() const { return currentIndex_; }
  // Shows that photo (clamped to the photos).
  void setCurrentPhotoIndex(long index);
  // Asks the data source again for the count and every photo; the current index stays within
  // the photos.
  void reloadData();
  long numberOfPhotos() const { return static_cast<long>(photoViews_.size()); }
  const PagedScrollViewPtr& scrollView() const { return scrollView_; }
  const std::vector<std::shared_ptr<ImageView>>& photoViews() const { return photoViews_; }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void scrollViewDidScroll(ScrollView& scrollView) override;

 private:
  void layoutPages();
  void updateTitle();

  std::weak_ptr<PhotoBrowserDataSource> dataSource_;
  PagedScrollViewPtr scrollView_ = std::make_shared<PagedScrollView>();
  std::vector<std::shared_ptr<ImageView>> photoViews_;
  long currentIndex_ = 0;
  bool placing_ = false;
};

using PhotoBrowserPtr = std::shared_ptr<PhotoBrowser>;

}  // namespace platform
