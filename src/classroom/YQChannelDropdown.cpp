/*
 * Centres one arrow button in the view. The centring waits for updateConstraints because
 * shared_from_this() has no owner to return during construction.
 */
#include "classroom/YQChannelDropdown.h"

#include "platform/ui/Button.h"

YQChannelDropdown::YQChannelDropdown() {
  dropButton_ = platform::Button::make(platform::ButtonType::Custom);
  dropButton_->setImage(platform::Image::named("classroom-dropdown-down"));
  dropButton_->setTitleEdgeInsets({0, -40, 0, 0});
  dropButton_->setImageEdgeInsets({0, 40, 0, -20});
  addSubview(dropButton_);
  setNeedsUpdateConstraints();
}

void YQChannelDropdown::updateConstraints() {
  // Later passes stop here, so the constraint is added once.
  if (constrained_) return;
  constrained_ = true;
  auto self = shared_from_this();
  dropButton_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.center().equalTo(self); });
}
