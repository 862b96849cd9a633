/*
 * Lays out a phone-number field behind a tappable country-and-code control and leaves the text
 * checks to a rules object attached to the field. A tap goes out through the didCountryChange_
 * callback, but the picked area comes back as a notification, not through the screen that opened
 * the picker, so each cell alive at that moment shows the same pick. The constructor registers
 * that observer last and the destructor removes it, both under the cell's own address.
 */
#include "account/YQRegisterTextFieldCell.h"

#include "account/YQAccountTextFieldRules.h"
#include "account/YQAreaModel.h"
#include "account/YQChangePhoneAreaViewController.h"
#include "foundation/YQTheme.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace {
const platform::Color kAreaColor = platform::Color::rgb(0x33, 0x96, 0xFF);
}

YQRegisterTextFieldCell::YQRegisterTextFieldCell(platform::TableViewCellStyle style,
                                                 std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)),
      textField_(std::make_shared<platform::TextField>()),
      leftView_(std::make_shared<platform::View>()),
      countryLabel_(std::make_shared<platform::Label>("中国")),
      codeLabel_(std::make_shared<platform::Label>("+86")),
      lineView_(std::make_shared<platform::View>()),
      rules_(std::make_shared<YQAccountTextFieldRules>()) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  textField_->setFont(platform::Font::system(17));
  textField_->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
  textField_->setReturnKeyType(platform::ReturnKeyType::Done);
  // attach is handed the rules' own shared pointer besides the field, since inside a member
  // function only a raw this is at hand.
  rules_->attach(textField_, rules_);

  for (const auto& label : {countryLabel_, codeLabel_}) {
    label->setFont(platform::Font::system(16));
    label->setTextColor(kAreaColor);
  }
  lineView_->setBackgroundColor(yq_lineColor());
  // Captures a plain this: a shared pointer to the cell would close a cycle through leftView_ and
  // keep the cell alive. The callback is looked up at the tap, so it may be set after
  // construction.
  leftView_->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
      [this](platform::GestureRecognizer&) { selectPhoneCountry(); }));
  leftView_->addSubview(countryLabel_);
  leftView_->addSubview(codeLabel_);
  auto content = contentView();
  content->addSubview(leftView_);
  content->addSubview(lineView_);
  content->addSubview(textField_);

  auto control = leftView_;
  auto country = countryLabel_;
  control->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(content->leftAnchor());
    make.centerY().equalTo(content->centerYAnchor());
    make.width().equalTo(110);
    make.height().equalTo(44);
  });
  countryLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(control->leftAnchor()).offset(11);
    make.width().equalTo(50);
    make.centerY().equalTo(control->centerYAnchor());
  });
  // Inside the 110-wide control the country label spans 11 to 61 and the code label ends at 101,
  // which leaves the code 40 before it would meet the country.
  codeLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.right().equalTo(control->rightAnchor()).offset(-9);
    make.left().greaterThanOrEqualTo(country->rightAnchor());
    make.centerY().equalTo(control->centerYAnchor());
  });
  lineView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.right().equalTo(control->rightAnchor());
    make.width().equalTo(0.5);
    make.top().bottom().equalTo(content);
  });
  // The control ends at 110, so the text starts at 130, clear of the separator that occupies the
  // control's last 0.5.
  textField_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(control->rightAnchor()).offset(20);
    make.right().equalTo(content->rightAnchor()).offset(-10);
    make.height().equalTo(44);
    make.centerY().equalTo(content->centerYAnchor());
  });

  // The handler holds a raw this, so the destructor must remove it under this same address;
  // otherwise a later pick would run on a destroyed cell.
  platform::NotificationCenter::defaultCenter().addObserver(
      YQChangePhoneAreaViewController::kDidSelectCountryNotification,
      static_cast<const void*>(this),
      [this](const platform::Notification& note) { receiveAreaResult(note); });
}

YQRegisterTextFieldCell::~YQRegisterTextFieldCell() {
  platform::NotificationCenter::defaultCenter().removeObserversOf(static_cast<const void*>(this));
}

// The limit, its message and both editing callbacks live only in rules_; these members forward to
// it, so there is no second copy to keep in step.
long YQRegisterTextFieldCell::textLength() const { return rules_->textLength; }
void YQRegisterTextFieldCell::setTextLength(long length) { rules_->textLength = length; }
void YQRegisterTextFieldCell::setLengthErroMsg(std::optional<std::string> message) {
  rules_->lengthErrorMessage = std::move(message);
}
void YQRegisterTextFieldCell::setDidEndEditing(TextCallback callback) {
  rules_->didEndEditing = std::move(callback);
}
void YQRegisterTextFieldCell::setDidEditingChange(TextCallback callback) {
  rules_->didEditingChange = std::move(callback);
}

void YQRegisterTextFieldCell::selectPhoneCountry() {
  if (didCountryChange_) didCountryChange_();
}

// The pointer form of any_cast gives null for another payload type instead of throwing, and the
// second test catches a null model. In both cases the labels keep the area they had.
void YQRegisterTextFieldCell::receiveAreaResult(const platform::Notification& notification) {
  const auto* area = std::any_cast<std::shared_ptr<YQAreaModel>>(&notification.object);
  if (!area || !*area) return;
  countryLabel_->setText((*area)->areaName.value_or(""));
  // The model's code text comes without the plus sign, so 86 is shown as +86.
  codeLabel_->setText("+" + (*area)->areaCodeText());
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

// Resets only the typed text and the placeholder. The area labels, the rules and the callbacks
// stay as they were, so whoever reuses the cell must set again those that differ.
void YQRegisterTextFieldCell::prepareForReuse() {
  textField_->setText("");
  textField_->setPlaceholder(std::nullopt);
}
