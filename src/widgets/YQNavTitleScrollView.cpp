/*
 * Runs a title as a looping marquee with two labels that hold the same text, the copy placed
 * behind the first. setTitle fills both, and layoutSubviews measures the text and hides the copy
 * when one is enough. That hidden flag is what startAnimating tests, so layout must have run for
 * the current title before the marquee is started. The timer then calls animatingLable, which
 * slides the content offset to the copy and puts it back when the slide ends.
 */
#include "widgets/YQNavTitleScrollView.h"

#include <algorithm>

#include "platform/base/MainQueue.h"
#include "platform/ui/TextMetrics.h"

using platform::ConstraintMaker;
using platform::Rect;

YQNavTitleScrollView::YQNavTitleScrollView() {
  setClipsToBounds(true);
  setScrollEnabled(false);
  setBounces(false);
  setShowsHorizontalScrollIndicator(false);
  // A title in the navigation area is never pushed about by the bars around it.
  setContentInsetAdjustmentBehavior(platform::ContentInsetAdjustment::Never);
  addSubview(currentLabel());
  addSubview(nextLabel());
}

YQNavTitleScrollView::~YQNavTitleScrollView() {
  if (timer_) timer_->invalidate();
}

std::shared_ptr<platform::Label> YQNavTitleScrollView::label() {
  auto label = std::make_shared<platform::Label>();
  label->setFont(platform::Font::system(19));
  label->setTextColor(platform::Color::white());
  label->setTextAlignment(platform::TextAlignment::Center);
  return label;
}

const std::shared_ptr<platform::Label>& YQNavTitleScrollView::currentLabel() {
  if (!currentLabel_) currentLabel_ = label();
  return currentLabel_;
}

const std::shared_ptr<platform::Label>& YQNavTitleScrollView::nextLabel() {
  if (!nextLabel_) {
    nextLabel_ = label();
    // Hidden until layout finds a title that needs the copy, so startAnimating does nothing before
    // the first layout.
    nextLabel_->setHidden(true);
  }
  return nextLabel_;
}

void YQNavTitleScrollView::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  currentLabel()->setText(title_.value_or(""));
  nextLabel()->setText(title_.value_or(""));
  updateConstraints();
  setNeedsLayout();
}

void YQNavTitleScrollView::updateConstraints() {
  ScrollView::updateConstraints();
  // Needs the view to be owned by a shared_ptr already, so setTitle, which ends up here, can't be
  // called from the constructor.
  auto self = shared_from_this();
  auto current = currentLabel();
  current->updateConstraints([&](ConstraintMaker& make) {
    make.left().equalTo(self->leftAnchor());
    make.centerY().equalTo(self->centerYAnchor());
    make.right().greaterThanOrEqualTo(self->rightAnchor()).priorityHigh();
  });
  nextLabel()->updateConstraints([&](ConstraintMaker& make) {
    make.left().equalTo(current->rightAnchor()).offset(kLabelGap);
    make.centerY().equalTo(self->centerYAnchor());
  });
}

void YQNavTitleScrollView::layoutSubviews() {
  ScrollView::layoutSubviews();
  Rect b = bounds();
  auto current = currentLabel();
  double measured =
      platform::TextMetrics::boundingSize(title_.value_or(""), current->font(), kMeasuringWidth, 1)
          .width;
  // The comparison is strict: a title exactly as wide as the view takes the scrolling branch.
  if (measured < b.width()) {
    // A title that fits sits in the middle and never scrolls.
    Rect frame = current->frame();
    // Widening the label to the whole view lets its centred alignment place the title in the
    // middle.
    frame.size.width = b.width();
    current->setFrame(frame);
    nextLabel()->setHidden(true);
    setContentSize(b.size);
  } else {
    nextLabel()->setHidden(false);
    // Room for the scroll to bring the copy to where the title stood.
    setContentSize({std::max(b.width(), nextLabel()->frame().maxX()), b.height()});
  }
}

void YQNavTitleScrollView::startAnimating() {
  if (timer_ || nextLabel()->isHidden()) return;
  // The timer callback holds the view weakly, so a running marquee doesn't keep it alive and the
  // destructor can still invalidate the timer.
  std::weak_ptr<View> weak = weak_from_this();
  timer_ = platform::MainQueue::shared().every(
      duration_ + delay_,
      [weak] {
        if (auto self = std::static_pointer_cast<YQNavTitleScrollView>(weak.lock())) {
          self->animatingLable();
        }
      },
      true);
}

void YQNavTitleScrollView::stopAnimating() {
  if (timer_) timer_->invalidate();
  // Cleared as well as invalidated, because startAnimating and isAnimating both take a non-null
  // timer to mean running.
  timer_ = nullptr;
  updateConstraints();
  setNeedsLayout();
}

void YQNavTitleScrollView::animatingLable() {
  double distance = nextLabel()->frame().minX();
  platform::Point start = contentOffset();
  double width = bounds().width();
  // Keeps the speed at half the view's width per second whatever the title's length: a copy at 480
  // in a view 320 wide takes 2 * 480 / 320 = 3 seconds. With no width the previous duration stays.
  if (width > 0) duration_ = 2 * distance / width;
  std::weak_ptr<View> weak = weak_from_this();
  View::animate(
      duration_, 0, platform::AnimationCurveLinear,
      [this, distance, start] {
        setContentOffset({distance, start.y});
      },
      [weak, start](bool) {
        // The completion flag is ignored, so the offset goes back to its start even if the slide
        // was cut short.
        if (auto self = std::static_pointer_cast<YQNavTitleScrollView>(weak.lock())) {
          self->setContentOffset(start);
        }
      });
}
