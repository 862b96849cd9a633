/*
 * Adds the shelf picture once and pins it at each constraint update.
 */
#include "bookshelf/YQBookshelfView.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"

YQBookshelfView::YQBookshelfView()
    : shelfView_(
          std::make_shared<platform::ImageView>(platform::Image::named("bookshelf-shelf-bg"))) {
  addSubview(shelfView_);
  // Constraints relate to this view, which is only reachable once made.
  setNeedsUpdateConstraints();
}

void YQBookshelfView::updateConstraints() {
  // Remaking replaces the earlier constraints, so repeated updates do not pile up. No bottom is
  // set, which leaves the height to the picture.
  shelfView_->remakeConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(0);
    make.left().equalTo(0);
    make.right().equalTo(0);
  });
  CollectionReusableView::updateConstraints();
}
