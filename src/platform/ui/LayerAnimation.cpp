/*
 * Builds animation descriptions and works out, from their parameters alone, how long they last and
 * what number they show at a given moment. The spring parameters affect only settlingDuration();
 * valueAt() stays linear.
 */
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
  if (repeatDuration > 0) return beginDelay + repeatDuration;
  // A repeat count of 0 still plays once.
  double repeats = std::max(1.0, repeatCount);
  if (std::isinf(repeats)) return INFINITY;
  return beginDelay + duration * repeats * (autoreverses ? 2 : 1);
}

std::optional<double> LayerAnimation::valueAt(double elapsed) const {
  const double* from = std::get_if<double>(&fromValue);
  const double* to = std::get_if<double>(&toValue);
  const double* by = std::get_if<double>(&byValue);
  double start = from ? *from : 0;
  double end = to ? *to : start + (by ? *by : 0);
  if (!from && !to && !by) return std::nullopt;
  double total = totalDuration();
  double t = std::clamp(elapsed, 0.0, std::isfinite(total) ? total : elapsed) - beginDelay;
  if (t < 0 || duration <= 0) return start;
  double cycle = duration * (autoreverses ? 2 : 1);
  bool ended = std::isfinite(total) && elapsed >= total;
  // At the very end fmod could give 0 and jump back to the start, so a full cycle is used: the end
  // value, or the start value when autoreversing.
  double within = ended ? cycle : std::fmod(t, cycle);
  double fraction = within / duration;
  // The way back: with duration 1, 1.25 seconds in gives 0.75.
  if (fraction > 1) fraction = 2 - fraction;
  return start + (end - start) * fraction;
}

}  // namespace platform
