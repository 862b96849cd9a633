#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

// One item of the user centre's child bar: a round picture with the name below it and, when
// marked, a pink ring around the picture.
class YQUserBabyAvatar : public platform::View {
 public:
  static constexpr double kWidth = 71;

  YQUserBabyAvatar();
  std::string className() const override { return "YQUserBabyAvatar"; }

  const std::shared_ptr<platform::Button>& avatarButton() const { return avatarButton_; }
  const std::shared_ptr<platform::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<platform::View>& highlightedView() const { return highlightedView_; }

  bool isHighlighted() const { return highlighted_; }
  // Shows or hides the ring and recolours the name.
  void setHighlighted(bool highlighted);
  void updateConstraints() override;

 private:
  std::shared_ptr<platform::View> highlightedView_;
  std::shared_ptr<platform::Button> avatarButton_;
  std::shared_ptr<platform::Label> nameLabel_;
  bool highlighted_ = false;
  bool constrained_ = false;
};
