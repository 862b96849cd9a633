/*
 * Draws the round cover and turns its picture by one endless layer animation. Pausing does not
 * remove that animation but stops the layer's clock, so the state lies in the layer's speed, time
 * offset and begin time. beginAnimate() looks at the animation key and the speed to choose between
 * starting, resuming and doing nothing.
 */
#include "player/YQMusicPlayerCoverView.h"

#include <cmath>
#include <numbers>

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"

using platform::Layer;

std::shared_ptr<YQMusicPlayerCoverView> YQMusicPlayerCoverView::make() {
  auto view = std::make_shared<YQMusicPlayerCoverView>();
  view->setNeedsUpdateConstraints();
  return view;
}

YQMusicPlayerCoverView::YQMusicPlayerCoverView() {
  setBackgroundColor(platform::Color::clear());
  musicView_ = std::make_shared<platform::View>();
  musicView_->setBackgroundColor(platform::Color::black().withAlpha(0.2));
  musicView_->setClipsToBounds(true);
  imageView_ = std::make_shared<platform::ImageView>();
  imageView_->setClipsToBounds(true);
  addSubview(musicView_);
  musicView_->addSubview(imageView_);
}

void YQMusicPlayerCoverView::updateConstraints() {
  auto music = musicView_;
  musicView_->updateConstraints([music](platform::ConstraintMaker& make) {
    make.top().equalTo(35);
    make.left().equalTo(37.5);
    make.right().equalTo(-37.5);
    // Height equal to its own width keeps the view square, which the round corners rely on.
    make.height().equalTo(music->widthAnchor());
  });
  imageView_->updateConstraints([](platform::ConstraintMaker& make) {
    make.edges().equalTo(0).insets({kRingWidth, kRingWidth, kRingWidth, kRingWidth});
  });
}

// The radii depend on the laid-out width, so they are set again at each layout. In a view 375 wide
// the disc is 300 wide with radius 150, and the picture inside the ring is 282 wide with radius
// 141.
void YQMusicPlayerCoverView::layoutSubviews() {
  const double width = musicView_->frame().width();
  musicView_->layer().setCornerRadius(width / 2);
  imageView_->layer().setCornerRadius(width / 2 - kRingWidth);
}

void YQMusicPlayerCoverView::beginAnimate() {
  Layer& layer = imageView_->layer();
  if (!layer.animationForKey(kRotationKey)) {
    // A turn removed while it stood still left the layer frozen; a new turn must move.
    if (layer.speed() <= 0) {
      layer.setSpeed(1);
      layer.setTimeOffset(0);
      layer.setBeginTime(0);
    }
    auto turn = platform::LayerAnimation::basic(kRotationKeyPath);
    // A full turn ends at the angle where it began, so the repeats join without a jump.
    turn->toValue = static_cast<double>(static_cast<float>(2 * std::numbers::pi));
    turn->duration = kTurnDuration;
    turn->repeatCount = INFINITY;
    layer.addAnimation(turn, kRotationKey);
  } else if (layer.speed() <= 0) {
    resumeAnimate();
  }
}

void YQMusicPlayerCoverView::pauseAnimate() {
  Layer& layer = imageView_->layer();
  // Read before the speed becomes 0, since a stopped layer no longer follows the running clock.
  const double paused = layer.localTime();
  layer.setSpeed(0);
  layer.setTimeOffset(paused);
}

// Expects a paused layer, as the time offset holds the moment of the pause; beginAnimate() checks
// the speed before it calls this.
void YQMusicPlayerCoverView::resumeAnimate() {
  Layer& layer = imageView_->layer();
  const double paused = layer.timeOffset();
  layer.setSpeed(1);
  layer.setTimeOffset(0);
  layer.setBeginTime(0);
  // Begin time must be 0 while the local time is read. Paused at 10 and resumed at 25, the layer
  // begins at 15 and so goes on from 10.
  layer.setBeginTime(layer.localTime() - paused);
}

// Leaves the layer's speed alone; if it was paused, beginAnimate() sets the clock going again.
void YQMusicPlayerCoverView::endAnimate() {
  imageView_->layer().removeAnimationForKey(kRotationKey);
}
