#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace platform {

using AnimationValue = std::variant<std::monostate, double, Point, Size, Rect, Transform, Color>;

// An animation of a layer property by key path ("transform", "transform.scale", "position.y",
// "opacity"), basic or spring. Nothing moves on screen: the parameters are kept for whoever
// asks, and `onStop` runs on the main queue's clock when the animation ends or is removed.
struct LayerAnimation {
  enum class Kind { Basic, Spring };

  static std::shared_ptr<LayerAnimation> basic(std::string keyPath);
  static std::shared_ptr<LayerAnimation> spring(std::string keyPath);

  Kind kind = Kind::Basic;
  std::string keyPath;
  AnimationValue fromValue;
  AnimationValue toValue;
  AnimationValue byValue;
  double duration = 0.25;
  double beginDelay = 0;
  double repeatCount = 0;     // INFINITY repeats for ever
  double repeatDuration = 0;  // when set: repeats for this long instead of repeatCount times
  bool autoreverses = false;
  bool removedOnCompletion = true;
  std::string timingFunction = "default";
  // Spring parameters (the system's spring).
  double mass = 1;
  double stiffness = 100;
  double damping = 10;
  double initialVelocity = 0;
  // Parameters of other animation engines ("bounciness", "speed", "dynamicsMass", ...).
  std::map<std::string, double> parameters;
  // Told true when the animation ran to its end, false when it was removed or replaced.
  std::function<void(bool finished)> onStop;

  // Time a spring of these parameters takes to come to rest.
  double settlingDuration() const;
  // Time from adding to the end: delay + duration × repeats × (2 when autoreversing), or delay
  // + repeat duration.
  double totalDuration() const;
  // The value `elapsed` seconds after adding, for numbers from fromValue to toValue (or by
  // byValue), linear in time; nothing for other values.
  std::optional<double> valueAt(double elapsed) const;
};

using LayerAnimationPtr = std::shared_ptr<LayerAnimation>;

}  // namespace platform
