#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Timer.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LayerAnimation.h"

namespace platform {

enum Corner : unsigned {
  CornerTopLeft = 1,
  CornerTopRight = 2,
  CornerBottomLeft = 4,
  CornerBottomRight = 8,
  CornerAll = 15,
};

// A mask that rounds the chosen corners of its layer.
struct RoundedCornerMask {
  unsigned corners = CornerAll;
  Size radii;
  bool operator==(const RoundedCornerMask&) const = default;
};

// The drawing properties of a view: corners, border, shadow, mask, transform, depth, and the
// animations running on them by key.
class Layer : public std::enable_shared_from_this<Layer> {
 public:
  Layer() = default;
  ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius) { cornerRadius_ = radius; }
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool masks) { masksToBounds_ = masks; }
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width) { borderWidth_ = width; }
  const std::optional<Color>& borderColor() const { return borderColor_; }
  void setBorderColor(std::optional<Color> color) { borderColor_ = color; }

  const std::optional<Color>& shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<Color> color) { shadowColor_ = color; }
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double opacity) { shadowOpacity_ = opacity; }
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size offset) { shadowOffset_ = offset; }
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double radius) { shadowRadius_ = radius; }

  const std::optional<RoundedCornerMask>& mask() const { return mask_; }
  void setMask(std::optional<RoundedCornerMask> mask) { mask_ = mask; }

  const Transform& transform() const { return transform_; }
  void setTransform(const Transform& transform) { transform_ = transform; }
  double zPosition() const { return zPosition_; }
  void setZPosition(double z) { zPosition_ = z; }

  // Adds `animation` under `key`, replacing (and stopping) one already there.
  void addAnimation(const LayerAnimationPtr& animation, const std::string& key);
  LayerAnimationPtr animationForKey(const std::string& key) const;
  void removeAnimationForKey(const std::string& key);
  void removeAllAnimations();
  std::vector<std::string> animationKeys() const;

 private:
  struct Running {
    std::string key;
    LayerAnimationPtr animation;
    TimerPtr timer;
  };
  void finish(const std::string& key, const LayerAnimation* animation);

  double cornerRadius_ = 0;
  bool masksToBounds_ = false;
  double borderWidth_ = 0;
  std::optional<Color> borderColor_;
  std::optional<Color> shadowColor_;
  double shadowOpacity_ = 0;
  Size shadowOffset_{0, -3};
  double shadowRadius_ = 3;
  std::optional<RoundedCornerMask> mask_;
  Transform transform_;
  double zPosition_ = 0;
  std::vector<Running> animations_;
};

}  // namespace platform
