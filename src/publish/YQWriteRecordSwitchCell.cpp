/*
 * A settings row with its title on the left and a switch, on at first, on the right. The title's
 * colour follows the switch, so each path that changes the state here ends in recolour().
 */
#include "publish/YQWriteRecordSwitchCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

YQWriteRecordSwitchCell::YQWriteRecordSwitchCell()
    : switchUI_(std::make_shared<platform::Switch>()) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  auto label = textLabel();
  label->setFont(platform::Font::system(16));
  switchUI_->setOn(true);
  switchUI_->addTarget(
      [this](platform::Control&) {
        // The listener is optional. It runs before the recolouring, so if it sets the switch back
        // through setSwitchOn, the title still ends in the colour of the final state.
        if (switchChange) switchChange(switchUI_->isOn());
        recolour();
      },
      platform::ControlEventValueChanged);
  auto content = contentView();
  content->addSubview(switchUI_);
  label->makeConstraints([&](platform::ConstraintMaker& make) {
    make.centerY().equalTo(content);
    make.left().equalTo(content).offset(12);
  });
  switchUI_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.centerY().equalTo(content);
    make.right().equalTo(content).offset(-10);
  });
  recolour();
}

void YQWriteRecordSwitchCell::setLeftTitle(const std::string& title) {
  leftTitle_ = title;
  textLabel()->setText(title);
  // The title names a label that takes no touch; the switch is found by its own name.
  switchUI_->setName(title + "开关");
}

// Sets the state from code, for instance to show a stored choice, and recolours the title itself.
void YQWriteRecordSwitchCell::setSwitchOn(bool on) {
  switchUI_->setOn(on);
  recolour();
}

void YQWriteRecordSwitchCell::recolour() {
  // Dark grey when on, light grey when off, read from the switch so that no second copy of the
  // state can drift.
  textLabel()->setTextColor(switchUI_->isOn() ? platform::Color::rgb(0x3E, 0x3E, 0x3E)
                                              : platform::Color::rgb(0xBE, 0xBE, 0xBE));
}
