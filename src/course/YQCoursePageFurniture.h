#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/View.h"

class YQNavTitleScrollView;

// The furniture of a course page over its section pages: the blurred background picture, the
// back and more buttons, the scrolling title and the page dots. Each piece is made on first use.
class YQCoursePageFurniture {
 public:
  YQCoursePageFurniture(std::function<void()> back, std::function<void()> more);

  const std::shared_ptr<platform::ImageView>& backgroundView();
  const std::shared_ptr<platform::Button>& backButton();
  const std::shared_ptr<YQNavTitleScrollView>& titleView();
  const std::shared_ptr<platform::Button>& moreButton();
  const std::shared_ptr<platform::PageControl>& pageControl();
  // The dots' page, 0 before they are made.
  int currentPage() const { return pageControl_ ? pageControl_->currentPage() : 0; }

  // Adds every piece to `root` with its constraints, the background behind everything.
  void install(const platform::ViewPtr& root);
  // The buttons, title and dots stay over the section pages.
  void bringToFront(const platform::ViewPtr& root);
  // Full screen hides the buttons, title and dots; after it the dots show for two pages or more.
  void setFullScreen(bool full, std::size_t pageCount);

 private:
  std::function<void()> back_, more_;
  std::shared_ptr<platform::ImageView> backgroundView_;
  std::shared_ptr<platform::Button> backButton_, moreButton_;
  std::shared_ptr<YQNavTitleScrollView> titleView_;
  std::shared_ptr<platform::PageControl> pageControl_;
};
