#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform {
class ImageView;
class Label;
class ShapeLayer;
}  // namespace platform

// The veil over the media of a content the family may not see: a half-transparent black layer
// with a lock picture and a text saying the matching book must be bought. It has no action; as
// an ordinary view it takes the touches that land on it, so nothing under it can be tapped.
// The page that holds it sets its corners.
class YQClassroomOfferCourseLockView : public platform::View {
 public:
  static constexpr const char* kLockText = "专享文章，需要购买对应\n书籍才有权限查看";

  YQClassroomOfferCourseLockView();

  const std::shared_ptr<platform::ShapeLayer>& shapeLayer() const { return shapeLayer_; }
  const std::shared_ptr<platform::ImageView>& lockView() const { return lockView_; }
  const std::shared_ptr<platform::Label>& lockLabel() const { return lockLabel_; }

  void layoutSubviews() override;
  void updateConstraints() override;
  std::string className() const override { return "YQClassroomOfferCourseLockView"; }

 private:
  bool constraintsMade_ = false;
  std::shared_ptr<platform::ShapeLayer> shapeLayer_;
  std::shared_ptr<platform::ImageView> lockView_;
  std::shared_ptr<platform::Label> lockLabel_;
};
