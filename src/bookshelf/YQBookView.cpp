/*
 * Stacks pages, cover and veil and rounds their right-hand corners with one shape mask each.
 * Constraints decide the frames, and each layout pass then cuts the mask paths from the resulting
 * bounds. The locked and read flags only show or hide views that are already in place.
 */
#include "bookshelf/YQBookView.h"

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"

YQBookView::YQBookView()
    : coverBackView_(std::make_shared<platform::View>()),
      coverView_(std::make_shared<platform::ImageView>()),
      coverFrontView_(std::make_shared<platform::View>()),
      lockedView_(
          std::make_shared<platform::ImageView>(platform::Image::named("classroom-book-lock"))),
      readedView_(
          std::make_shared<platform::ImageView>(platform::Image::named("user-bookshelf-readed"))) {
  coverBackView_->setBackgroundColor(platform::Color::rgb(215, 215, 215));
  // The order of adding is the drawing order: pages at the back, then the cover, then the veil.
  addSubview(coverBackView_);
  addSubview(coverView_);
  coverFrontView_->setBackgroundColor(platform::Color::black().withAlpha(0.5));
  coverFrontView_->setClipsToBounds(true);
  addSubview(coverFrontView_);
  // The lock sits inside the veil, so hiding the veil hides both. The badge sits inside the cover
  // and therefore under the veil.
  coverFrontView_->addSubview(lockedView_);
  coverView_->addSubview(readedView_);
  coverFrontView_->setHidden(true);
  readedView_->setHidden(true);
  // The masks are attached once and have no outline until `layoutSubviews` sets their paths.
  coverBackView_->layer().setMaskLayer(backShape_);
  coverView_->layer().setMaskLayer(coverShape_);
  coverFrontView_->layer().setMaskLayer(frontShape_);
  setNeedsUpdateConstraints();
}

void YQBookView::updateConstraints() {
  auto self = shared_from_this();
  auto back = coverBackView_;
  auto cover = coverView_;
  auto front = coverFrontView_;
  back->remakeConstraints([&](platform::ConstraintMaker& make) {
    // Three points lower than the cover's top and, below, three to the right of its centre; this
    // offset is what makes the pages show.
    make.top().equalTo(self).offset(18);
    make.centerX().equalTo(self).offset(3);
    make.bottom().equalTo(self);
    make.width().equalTo(self);
  });
  cover->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(self).offset(15);
    make.centerX().equalTo(self);
    make.width().equalTo(self);
  });
  front->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(self).offset(15);
    make.centerX().equalTo(self);
    make.width().equalTo(self);
    // The veil ties the heights together: the pages run from 18 to the view's bottom, and the
    // cover takes their height through the veil. In a view 133 high all three are 115, so the
    // cover ends at 130, 3 pt above the pages' end. Without these two lines the cover would have
    // no height constraint.
    make.height().equalTo(back);
    make.height().equalTo(cover);
  });
  lockedView_->remakeConstraints(
      [&](platform::ConstraintMaker& make) { make.center().equalTo(front); });
  readedView_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(cover);
    make.left().equalTo(cover);
  });
}

void YQBookView::layoutSubviews() {
  // The base layout comes first because the paths below are cut from the subviews' bounds. A mask
  // does not follow its view's size, so the paths are made again in each pass.
  View::layoutSubviews();
  const platform::Size radii{kCornerRadius, kCornerRadius};
  const unsigned right = platform::CornerTopRight | platform::CornerBottomRight;
  coverShape_->setPath(platform::BezierPath::roundedRect(coverView_->bounds(), right, radii));
  backShape_->setPath(platform::BezierPath::roundedRect(coverBackView_->bounds(), right, radii));
  frontShape_->setPath(platform::BezierPath::roundedRect(coverFrontView_->bounds(), right, radii));
}

void YQBookView::setLocked(bool locked) {
  locked_ = locked;
  // The veil's constraints stay in force while it is hidden, so the cover's height does not depend
  // on the lock state.
  coverFrontView_->setHidden(!locked);
  setNeedsDisplay();
}

void YQBookView::setReaded(bool readed) {
  readed_ = readed;
  readedView_->setHidden(!readed);
  setNeedsDisplay();
}
