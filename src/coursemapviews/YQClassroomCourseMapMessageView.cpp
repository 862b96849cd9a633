/*
 * Lays out a card with a title, a description and one button, and closes it when the button is
 * tapped. Subclasses pass their two texts to the constructor, which creates the subviews through
 * lazy accessors and adds them. The card's height is fixed and its contents are stacked from the
 * bottom edge upwards, so the length of the description decides where the title ends up. A tap
 * dismisses the card first and then runs the optional button action.
 */
#include "coursemapviews/YQClassroomCourseMapMessageView.h"

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

using platform::Color;
using platform::Font;

YQClassroomCourseMapMessageView::YQClassroomCourseMapMessageView(const std::string& title,
                                                                 const std::string& description) {
  titleLabel()->setText(title);
  descLabel()->setText(description);
  addSubview(titleLabel());
  addSubview(descLabel());
  addSubview(okButton());
}

const std::shared_ptr<platform::Label>& YQClassroomCourseMapMessageView::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<platform::Label>();
    titleLabel_->setFont(Font::system(18));
    titleLabel_->setTextColor(Color::rgb(26, 26, 26));
    titleLabel_->setTextAlignment(platform::TextAlignment::Center);
  }
  return titleLabel_;
}

const std::shared_ptr<platform::Label>& YQClassroomCourseMapMessageView::descLabel() {
  if (!descLabel_) {
    descLabel_ = std::make_shared<platform::Label>();
    descLabel_->setFont(Font::system(13));
    descLabel_->setTextColor(Color::rgb(62, 62, 62));
    // Zero means no limit on lines, so a long description wraps instead of being cut to one line.
    descLabel_->setNumberOfLines(0);
    descLabel_->setLineBreakMode(platform::LineBreakMode::WordWrap);
  }
  return descLabel_;
}

const std::shared_ptr<platform::Button>& YQClassroomCourseMapMessageView::okButton() {
  if (!okButton_) {
    okButton_ = platform::Button::make(platform::ButtonType::Custom);
    okButton_->setBackgroundColor(Color::rgb(252, 190, 0));
    okButton_->layer().setCornerRadius(20);
    okButton_->setClipsToBounds(true);
    okButton_->setAttributedTitle(YQTool::attrString("我知道了", Color::white(), yq_title()));
    okButton_->addTarget([this](platform::Control& sender) { okButtonAction(sender); },
                         platform::ControlEventTouchUpInside);
  }
  return okButton_;
}

platform::Rect YQClassroomCourseMapMessageView::cardFrame(platform::Size screen) {
  // Centred across, and 49 above the vertical centre. A 375 × 667 screen gives x 47.5, y (667 -
  // 205) / 2 - 49 = 182 and width 280.
  return {47.5, (screen.height - kHeight) / 2 - 49, screen.width - 95, kHeight};
}

void YQClassroomCourseMapMessageView::okButtonAction(platform::Control&) {
  // The card stays alive through the action even when the fade's end lets it go.
  auto self = shared_from_this();
  dismiss();
  if (buttonAction) buttonAction();
}

void YQClassroomCourseMapMessageView::updateConstraints() {
  // The constraints stay in force once made, so a second pass must not add them again.
  if (constrained_) return;
  constrained_ = true;
  auto self = shared_from_this();
  okButton()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.height().equalTo(45);
    make.left().equalTo(self).offset(55);
    make.right().equalTo(self).offset(-55);
    make.bottom().equalTo(self).offset(-25);
  });
  // In a card 205 high the button's top is at 205 - 25 - 45 = 135, so the description ends at 96.
  // A description 32 high starts at 64, which puts the title's lower edge at 37; each further line
  // pushes the title up.
  descLabel()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(self).offset(20);
    make.right().equalTo(self).offset(-20);
    make.bottom().equalTo(okButton()->topAnchor()).offset(-39);
  });
  titleLabel()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().right().equalTo(self);
    make.bottom().equalTo(descLabel()->topAnchor()).offset(-27);
  });
}
