#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ScreenChanges.h"
#include "platform/base/Timer.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/Transform3D.h"

namespace platform {

// A mask that rounds the chosen corners of its layer.
struct RoundedCornerMask {
  unsigned corners = CornerAll;
  Size radii;
  bool operator==(const RoundedCornerMask&) const = default;
};

// The drawing properties of a view: corners, border, shadow, mask, transform, depth, and the
// animations running on them by key. Layers of their own (rings, masks, progress fills) sit in
// a view's layer as sublayers with frames; the highest z position is frontmost.
//
// Timing follows the phone's: a layer's local time is (its superlayer's time − beginTime) ×
// speed + timeOffset, from the main queue's clock at the root, so a speed of 0 with the time
// offset at the paused moment holds its animations there.
class Layer : public std::enable_shared_from_this<Layer> {
 public:
  Layer() = default;
  virtual ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius) {
    cornerRadius_ = radius;
    ScreenChanges::mark();
  }
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool masks) {
    masksToBounds_ = masks;
    ScreenChanges::mark();
  }
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width) {
    borderWidth_ = width;
    ScreenChanges::mark();
  }
  const std::optional<Color>& borderColor() const { return borderColor_; }
  void setBorderColor(std::optional<Color> color) {
    borderColor_ = color;
    ScreenChanges::mark();
  }

  const std::optional<Color>& shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<Color> color) {
    shadowColor_ = color;
    ScreenChanges::mark();
  }
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double opacity) {
    shadowOpacity_ = opacity;
    ScreenChanges::mark();
  }
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size offset) {
    shadowOffset_ = offset;
    ScreenChanges::mark();
  }
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double radius) {
    shadowRadius_ = radius;
    ScreenChanges::mark();
  }

  const std::optional<RoundedCornerMask>& mask() const { return mask_; }
  void setMask(std::optional<RoundedCornerMask> mask) {
    mask_ = mask;
    ScreenChanges::mark();
  }
  // A layer whose filled path clips this one (and what it holds, and its touches).
  const std::shared_ptr<Layer>& maskLayer() const { return maskLayer_; }
  void setMaskLayer(std::shared_ptr<Layer> mask) {
    maskLayer_ = std::move(mask);
    ScreenChanges::mark();
  }
  // Whether `point` (this layer's coordinates) survives the masks.
  // `area` is the region the mask shapes: the owning view's bounds (a view's own layer keeps no
  // frame of its own).
  bool maskAllows(Point point, const Rect& area) const;

  // ---- Sublayers
  Rect frame() const { return frame_; }
  void setFrame(const Rect& frame) {
    frame_ = frame;
    ScreenChanges::mark();
  }
  Rect bounds() const { return {{0, 0}, frame_.size}; }
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  void addSublayer(const std::shared_ptr<Layer>& layer);
  void insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index);
  void removeFromSuperlayer();
  std::shared_ptr<Layer> superlayer() const {
    return superlayer_ ? superlayer_->shared_from_this() : nullptr;
  }
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) {
    hidden_ = hidden;
    ScreenChanges::mark();
  }
  double opacity() const { return opacity_; }
  void setOpacity(double opacity) {
    opacity_ = opacity;
    ScreenChanges::mark();
  }
  const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> color) {
    backgroundColor_ = color;
    ScreenChanges::mark();
  }
  const std::string& name() const { return name_; }
  void setName(std::string name) {
    name_ = std::move(name);
    ScreenChanges::mark();
  }

  // ---- Timing
  static double currentMediaTime();
  double speed() const { return speed_; }
  void setSpeed(double speed) {
    speed_ = speed;
    ScreenChanges::mark();
  }
  double timeOffset() const { return timeOffset_; }
  void setTimeOffset(double offset) {
    timeOffset_ = offset;
    ScreenChanges::mark();
  }
  double beginTime() const { return beginTime_; }
  void setBeginTime(double time) {
    beginTime_ = time;
    ScreenChanges::mark();
  }
  // `time` of `from` (nullptr: the clock) in this layer's local time.
  double convertTime(double time, const Layer* from) const;
  double localTime() const { return convertTime(currentMediaTime(), nullptr); }
  // The value the running animation of `keyPath` shows now (nothing without one).
  std::optional<double> presentationValue(const std::string& keyPath) const;

  // Whether `point` (this layer's coordinates) is in what the layer covers (a shape layer:
  // its path's area); a mask uses it.
  virtual bool holds(Point point) const;

  // ---- Description (dumps)
  virtual std::string className() const { return "Layer"; }
  virtual void describe(std::vector<std::string>& facts) const;

  const Transform& transform() const { return transform_; }
  void setTransform(const Transform& transform) {
    transform_ = transform;
    ScreenChanges::mark();
  }
  double zPosition() const { return zPosition_; }
  void setZPosition(double z) {
    zPosition_ = z;
    ScreenChanges::mark();
  }
  // Scales, tilts and perspective in depth (carousel cards); kept beside the flat transform.
  const Transform3D& transform3D() const { return transform3D_; }
  void setTransform3D(const Transform3D& transform) {
    transform3D_ = transform;
    ScreenChanges::mark();
  }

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
    double start = 0;  // local time it began
  };
  // Time of the root's clock → this layer's time, through every superlayer.
  double fromRoot(double time) const;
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
  Transform3D transform3D_;
  std::vector<Running> animations_;
  std::shared_ptr<Layer> maskLayer_;
  Rect frame_;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  Layer* superlayer_ = nullptr;  // cleared by the superlayer when it goes
  bool hidden_ = false;
  double opacity_ = 1;
  std::optional<Color> backgroundColor_;
  std::string name_;
  double speed_ = 1;
  double timeOffset_ = 0;
  double beginTime_ = 0;
};

}  // namespace platform
