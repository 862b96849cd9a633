#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

// One channel of the channel strip: a round 70 x 70 picture button over a one-line name.
class YQClassroomChannelView : public platform::View {
 public:
  static constexpr double kAvatarSize = 70;
  static constexpr double kNameGap = 7.5;

  YQClassroomChannelView();

  const std::shared_ptr<platform::Button>& avatarButton() const { return avatarButton_; }
  const std::shared_ptr<platform::Label>& nameLabel() const { return nameLabel_; }

  void updateConstraints() override;
  std::string className() const override { return "YQClassroomChannelView"; }

 private:
  std::shared_ptr<platform::Button> avatarButton_;
  std::shared_ptr<platform::Label> nameLabel_;
  bool constrained_ = false;
};
