#include "platform/ui/LayerAnimation.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::shared_ptr<LayerAnimation> LayerAnimation::basic(std::string keyPath) {
  auto animation = std::make_shared<LayerAnimation>();
  animation->keyPath = std::move(keyPath);
  return animation;
}

std::shared_ptr<LayerAnimation> LayerAnimation::spring(std::string keyPath) {
  auto animation = basic(std::move(keyPath));
  animation->kind = Kind::Spring;
  return animation;
}

double LayerAnimation::settlingDuration() const {
  // Under-damped spring: the envelope e^(-ζ ω t) falls below 0.1% of the start.
  double omega = std::sqrt(stiffness / std::max(mass, 1e-9));
  double zeta = damping / (2 * std::sqrt(stiffness * std::max(mass, 1e-9)));
  double decay = std::max(zeta * omega, 1e-9);
  return std::log(1000.0) / decay;
}

double LayerAnimation::totalDuration() const {
  double repeats = std::max(1.0, repeatCount);
  if (std::isinf(repeats)) return INFINITY;
  return beginDelay + duration * repeats * (autoreverses ? 2 : 1);
}

}  // namespace platform
