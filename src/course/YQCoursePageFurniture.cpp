/*
 * Builds and lays out the fixed pieces around a course page's sections. Each getter makes its view
 * on the first call and returns the same one afterwards, so the layout, ordering and full-screen
 * methods can ask for a piece without checking that it exists. Taps on the two buttons go to the
 * functions given at construction. The background is left out of both bringToFront() and
 * setFullScreen(), so it stays behind the sections and keeps its visibility.
 */
#include "course/YQCoursePageFurniture.h"

#include <utility>
#include <vector>

#include "platform/ui/BlurView.h"
#include "platform/ui/Color.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "widgets/YQNavTitleScrollView.h"

YQCoursePageFurniture::YQCoursePageFurniture(std::function<void()> back, std::function<void()> more)
    : back_(std::move(back)), more_(std::move(more)) {}

void YQCoursePageFurniture::install(const platform::ViewPtr& root) {
  root->addSubview(backgroundView());
  root->addSubview(backButton());
  root->addSubview(titleView());
  root->addSubview(moreButton());
  root->addSubview(pageControl());
  // The z position sets the drawing depth and the call below sets the place among the subviews, so
  // the picture is last by both measures.
  backgroundView()->layer().setZPosition(-100);
  root->sendSubviewToBack(backgroundView());
  const double width = platform::Display::main().size().width;
  backgroundView()->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(root); });
  backButton()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(root).offset(26);
    make.left().equalTo(root).offset(12);
  });
  titleView()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(root).offset(26);
    // Equal insets of 55 keep the title centred and clear of the buttons at either side: on a
    // screen 375 wide it gets 375 - 110 = 265.
    make.left().equalTo(root).offset(55);
    make.right().equalTo(root).offset(-55);
    make.height().equalTo(30);
  });
  moreButton()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(root).offset(23);
    make.right().equalTo(root).offset(-15);
  });
  pageControl()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.centerX().equalTo(root);
    // Negative offsets lift the dots from the bottom edge: by 20 on a screen 320 wide, by 30 from
    // 375 up.
    make.bottom().equalTo(root).offset(width < 375 ? -20 : -30);
  });
}

void YQCoursePageFurniture::bringToFront(const platform::ViewPtr& root) {
  for (const auto& item :
       std::vector<platform::ViewPtr>{backButton(), titleView(), moreButton(), pageControl()}) {
    // A piece that has not been added to this root is skipped, so the call does no harm before
    // install().
    if (item->superview() == root) root->bringSubviewToFront(item);
  }
}

void YQCoursePageFurniture::setFullScreen(bool full, std::size_t pageCount) {
  for (const auto& view :
       std::vector<platform::ViewPtr>{backButton(), titleView(), moreButton(), pageControl()}) {
    view->setHidden(full);
  }
  // The single-page rule of the dots holds when they come back.
  if (!full) pageControl()->setHidden(pageCount <= 1);
}

const std::shared_ptr<platform::ImageView>& YQCoursePageFurniture::backgroundView() {
  if (!backgroundView_) {
    backgroundView_ = std::make_shared<platform::ImageView>();
    auto blur = std::make_shared<platform::BlurView>(platform::BlurStyle::Light);
    backgroundView_->addSubview(blur);
    blur->makeConstraints(
        [&](platform::ConstraintMaker& make) { make.edges().equalTo(backgroundView_); });
    auto veil = std::make_shared<platform::View>(platform::Display::main().bounds());
    // Black at 0.4 over the blur leaves 60% of its brightness, so a white area of 255 drops to 153
    // and light controls stay readable on a pale cover.
    veil->setBackgroundColor(platform::Color::black().withAlpha(0.4));
    blur->addSubview(veil);
    veil->makeConstraints([&](platform::ConstraintMaker& make) { make.edges().equalTo(blur); });
  }
  return backgroundView_;
}

const std::shared_ptr<platform::Button>& YQCoursePageFurniture::backButton() {
  if (!backButton_) {
    backButton_ = platform::Button::make(platform::ButtonType::Custom);
    backButton_->setImage(platform::Image::named("navigation-bar-back-2"));
    backButton_->setContentEdgeInsets({3, 3, 3, 3});
    // The handler holds its own copy of the function, not this object, so a button that outlives
    // the furniture can still be tapped.
    backButton_->addTarget(
        [back = back_](platform::Control&) {
          if (back) back();
        },
        platform::ControlEventTouchUpInside);
  }
  return backButton_;
}

const std::shared_ptr<YQNavTitleScrollView>& YQCoursePageFurniture::titleView() {
  if (!titleView_) {
    titleView_ = std::make_shared<YQNavTitleScrollView>();
    titleView_->setBackgroundColor(platform::Color::clear());
  }
  return titleView_;
}

const std::shared_ptr<platform::Button>& YQCoursePageFurniture::moreButton() {
  if (!moreButton_) {
    moreButton_ = platform::Button::make(platform::ButtonType::Custom);
    moreButton_->setImage(platform::Image::named("navigation-bar-more-2"));
    moreButton_->setContentEdgeInsets({5, 5, 5, 5});
    moreButton_->addTarget(
        [more = more_](platform::Control&) {
          if (more) more();
        },
        platform::ControlEventTouchUpInside);
  }
  return moreButton_;
}

const std::shared_ptr<platform::PageControl>& YQCoursePageFurniture::pageControl() {
  if (!pageControl_) {
    pageControl_ = std::make_shared<platform::PageControl>();
    // The dots only display the page: with touches off, a tap on them cannot change it.
    pageControl_->setUserInteractionEnabled(false);
    pageControl_->setHidesForSinglePage(true);
  }
  return pageControl_;
}
