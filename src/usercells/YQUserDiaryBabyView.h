#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

// One entry of the child filter bar: a round avatar button with the name under it; the chosen
// entry shows a pink disc behind the avatar (a ring 2 points wide) and a pink name.
class YQUserDiaryBabyView : public platform::View {
 public:
  YQUserDiaryBabyView();

  const std::shared_ptr<platform::View>& highlightedView() const { return highlightedView_; }
  const std::shared_ptr<platform::Button>& avatarView() const { return avatarView_; }
  const std::shared_ptr<platform::Label>& nameLabel() const { return nameLabel_; }
  bool highlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);

  using View::updateConstraints;
  void updateConstraints() override;

 private:
  std::shared_ptr<platform::View> highlightedView_;
  std::shared_ptr<platform::Button> avatarView_;
  std::shared_ptr<platform::Label> nameLabel_;
  bool highlighted_ = false;
};
