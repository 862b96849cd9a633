#include "platform/ui/Layer.h"

#include <algorithm>
#include <cmath>

#include "platform/base/MainQueue.h"

namespace platform {

Layer::~Layer() {
  for (auto& running : animations_) {
    if (running.timer) running.timer->invalidate();
  }
}

void Layer::addAnimation(const LayerAnimationPtr& animation, const std::string& key) {
  if (!animation) return;
  removeAnimationForKey(key);
  Running running{key, animation, nullptr};
  double total = animation->totalDuration();
  if (std::isfinite(total)) {
    std::weak_ptr<Layer> weak = weak_from_this();
    const LayerAnimation* raw = animation.get();
    running.timer = MainQueue::shared().after(total, [weak, key, raw] {
      if (auto self = weak.lock()) self->finish(key, raw);
    });
  }
  animations_.push_back(std::move(running));
}

void Layer::finish(const std::string& key, const LayerAnimation* animation) {
  auto it = std::find_if(animations_.begin(), animations_.end(), [&](const Running& r) {
    return r.key == key && r.animation.get() == animation;
  });
  if (it == animations_.end()) return;
  LayerAnimationPtr keep = it->animation;
  if (keep->removedOnCompletion) {
    animations_.erase(it);
  } else {
    it->timer = nullptr;
  }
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
  bool wasRunning = running.timer != nullptr || !std::isfinite(running.animation->totalDuration());
  if (running.timer) running.timer->invalidate();
  if (wasRunning && running.animation->onStop) running.animation->onStop(false);
}

void Layer::removeAllAnimations() {
  for (const auto& key : animationKeys()) removeAnimationForKey(key);
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& running : animations_) keys.push_back(running.key);
  return keys;
}

}  // namespace platform
