/*
 * Keeps the layer tree, maps the main queue's clock into each layer's own time, and runs keyed
 * animations against that time. Superlayers own their sublayers through shared pointers, while the
 * way back up is a raw pointer that attaching, detaching and destruction must keep in step. An
 * added animation is stored with its local start time and, when it has a finite length, a main
 * queue timer. That timer leads to finish(), while removal cancels it, and both take care of
 * onStop.
 */
#include "platform/ui/Layer.h"

#include <algorithm>
#include <cmath>

#include "platform/base/MainQueue.h"
#include "platform/base/ScreenChanges.h"

namespace platform {

// A sublayer can outlive this layer through another shared pointer, so its raw back pointer is
// cleared here.
Layer::~Layer() {
  for (auto& running : animations_) {
    if (running.timer) running.timer->invalidate();
  }
  for (auto& sub : sublayers_) sub->superlayer_ = nullptr;
}

// The corner mask is tested against `area`, the mask layer in its own coordinates. With a mask
// layer frame starting at (20, 10), the point (30, 30) is tested as (10, 20). A point must pass
// both masks when both are set.
bool Layer::maskAllows(Point point, const Rect& area) const {
  if (mask_ && !BezierPath::roundedRect(area, mask_->corners, mask_->radii).contains(point))
    return false;
  if (!maskLayer_) return true;
  Point local{point.x - maskLayer_->frame().minX(), point.y - maskLayer_->frame().minY()};
  return maskLayer_->holds(local);
}

bool Layer::holds(Point point) const { return bounds().contains(point); }

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
  insertSublayer(layer, sublayers_.size());
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index) {
  if (!layer || layer.get() == this) return;
  auto keep = layer;
  layer->removeFromSuperlayer();
  // Clamped only after the removal, which may have shortened this same list: moving a layer within
  // a list of three to index 3 ends at index 2.
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
  layer->superlayer_ = this;
  ScreenChanges::mark();
}

void Layer::removeFromSuperlayer() {
  if (!superlayer_) return;
  auto& list = superlayer_->sublayers_;
  // The superlayer's list may hold the last reference; without this one the erase could destroy
  // the layer before superlayer_ is cleared.
  auto keep = shared_from_this();
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  superlayer_ = nullptr;
  ScreenChanges::mark();
}

// ---- Timing

double Layer::currentMediaTime() { return MainQueue::shared().now(); }

double Layer::fromRoot(double time) const {
  double parent = superlayer_ ? superlayer_->fromRoot(time) : time;
  // With beginTime 10, speed 2 and offset 0, a parent time of 13 gives 6 here.
  return (parent - beginTime_) * speed_ + timeOffset_;
}

double Layer::convertTime(double time, const Layer* from) const {
  if (!from) return fromRoot(time);
  // Back from `from`'s time to the root's, then down to this layer's.
  std::vector<const Layer*> chain;
  for (const Layer* l = from; l; l = l->superlayer_) chain.push_back(l);
  double t = time;
  for (const Layer* l : chain) {
    // A speed of 0 maps every time to one value and can't be inverted, so the current clock time
    // stands in for it. Otherwise the step undoes fromRoot(): 6 / 2 + 10 = 13.
    if (l->speed_ == 0) return fromRoot(currentMediaTime());
    t = (t - l->timeOffset_) / l->speed_ + l->beginTime_;
  }
  return fromRoot(t);
}

std::optional<double> Layer::presentationValue(const std::string& keyPath) const {
  // Searched from the back, so the animation added last wins when several share a key path.
  for (auto it = animations_.rbegin(); it != animations_.rend(); ++it) {
    if (it->animation->keyPath == keyPath) return it->animation->valueAt(localTime() - it->start);
  }
  return std::nullopt;
}

void Layer::describe(std::vector<std::string>& facts) const {
  if (!name_.empty()) facts.push_back("#" + name_);
  facts.push_back(platform::describe(frame_));
  if (backgroundColor_) facts.push_back("bg=" + backgroundColor_->hex());
  if (opacity_ < 1) facts.push_back("opacity=" + formatNumber(opacity_));
  if (zPosition_ != 0) facts.push_back("z=" + formatNumber(zPosition_));
  if (cornerRadius_ > 0) facts.push_back("radius=" + formatNumber(cornerRadius_));
  if (speed_ != 1) facts.push_back("speed=" + formatNumber(speed_));
  if (!transform_.isIdentity()) facts.push_back("transform=" + platform::describe(transform_));
  if (maskLayer_) {
    std::vector<std::string> mask;
    maskLayer_->describe(mask);
    std::string text = "mask=" + maskLayer_->className();
    for (const auto& fact : mask) text += " " + fact;
    facts.push_back("[" + text + "]");
  }
  for (const auto& key : animationKeys()) facts.push_back("animating " + key);
}

void Layer::addAnimation(const LayerAnimationPtr& animation, const std::string& key) {
  if (!animation) return;
  removeAnimationForKey(key);
  Running running{key, animation, nullptr, localTime()};
  double total = animation->totalDuration();
  if (std::isfinite(total)) {
    std::weak_ptr<Layer> weak = weak_from_this();
    const LayerAnimation* raw = animation.get();
    // The timer holds the layer weakly, so a pending animation doesn't keep it alive. The raw
    // animation pointer is only compared in finish(), never dereferenced.
    running.timer = MainQueue::shared().after(total, [weak, key, raw] {
      if (auto self = weak.lock()) self->finish(key, raw);
    });
  }
  animations_.push_back(std::move(running));
}

void Layer::finish(const std::string& key, const LayerAnimation* animation) {
  auto it = std::find_if(animations_.begin(), animations_.end(), [&](const Running& r) {
    // Matching the pointer as well as the key keeps a late timer from ending a newer animation
    // under the same key.
    return r.key == key && r.animation.get() == animation;
  });
  if (it == animations_.end()) return;
  LayerAnimationPtr keep = it->animation;
  if (keep->removedOnCompletion) {
    animations_.erase(it);
  } else {
    // An animation that stays after its end is marked by its empty timer, so that a later removal
    // doesn't call onStop a second time.
    it->timer = nullptr;
  }
  // Called last, when the list is settled, because the callback may add or remove animations;
  // `keep` holds the animation meanwhile.
  if (keep->onStop) keep->onStop(true);
}

LayerAnimationPtr Layer::animationForKey(const std::string& key) const {
  for (const auto& running : animations_) {
    if (running.key == key) return running.animation;
  }
  return nullptr;
}

void Layer::removeAnimationForKey(const std::string& key) {
  auto it = std::find_if(animations_.begin(), animations_.end(),
                         [&](const Running& r) { return r.key == key; });
  if (it == animations_.end()) return;
  Running running = std::move(*it);
  animations_.erase(it);
  // Endless animations have no timer either, so an empty timer means "ended" only for finite ones.
  bool wasRunning = running.timer != nullptr || !std::isfinite(running.animation->totalDuration());
  if (running.timer) running.timer->invalidate();
  if (wasRunning && running.animation->onStop) running.animation->onStop(false);
}

void Layer::removeAllAnimations() {
  // The keys are a copy, so removals don't upset the loop.
  for (const auto& key : animationKeys()) removeAnimationForKey(key);
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& running : animations_) keys.push_back(running.key);
  return keys;
}

}  // namespace platform
