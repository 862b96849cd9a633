/*
 * Builds a section header whose title is placed by constraints made once, while its bottom line is
 * a plain layer framed in every layout pass.
 */
#include "classroom/YQClassroomSectionHeaderView.h"

#include "foundation/YQTheme.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

YQClassroomSectionHeaderView::YQClassroomSectionHeaderView() {
  titleLabel_ = std::make_shared<platform::Label>();
  titleLabel_->setFont(platform::Font::system(17));
  titleLabel_->setTextColor(yq_titleColor());
  addSubview(titleLabel_);
  bottomBorder_ = std::make_shared<platform::Layer>();
  bottomBorder_->setBackgroundColor(yq_lineColor());
  layer().addSublayer(bottomBorder_);
  setNeedsUpdateConstraints();
}

void YQClassroomSectionHeaderView::updateConstraints() {
  if (constrained_) return;
  constrained_ = true;
  // This needs a shared owner, which does not exist inside the constructor, so the constraints
  // wait for the pass requested there.
  auto self = shared_from_this();
  titleLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.centerY().equalTo(self);
    make.left().equalTo(self).offset(20);
    make.right().equalTo(self).offset(-20);
  });
}

void YQClassroomSectionHeaderView::layoutSubviews() {
  platform::CollectionReusableView::layoutSubviews();
  const auto bounds = this->bounds();
  // In a header 32 high the line runs from 31 to 31.5.
  bottomBorder_->setFrame({0, bounds.height() - 1, bounds.width(), 0.5});
}
