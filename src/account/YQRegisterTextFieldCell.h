/*
 * Joins a text field and an area control in one table row and leaves the decisions to its owner,
 * which sets the limit and the callbacks and hears of edits and taps through them. The subviews
 * are handed out as const shared pointers, so an owner can change their contents but not replace
 * them. The area picked is kept only as the two label texts.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

class YQAccountTextFieldRules;
namespace platform {
class Label;
class TextField;
struct Notification;
}  // namespace platform

// The mobile field: a number behind the area-code control, which shows the area last picked
// in the area-code picker by any screen ("中国" "+86" until then) and asks its screen to open
// the picker when tapped.
class YQRegisterTextFieldCell : public platform::TableViewCell {
 public:
  using TextCallback = std::function<void(const std::string&)>;

  static std::string reuseIdentifier() { return "YQRegisterTextFieldCell"; }
  static bool requiresConstraintBasedLayout() { return true; }

  YQRegisterTextFieldCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
  ~YQRegisterTextFieldCell() override;

  const std::shared_ptr<platform::TextField>& textField() const { return textField_; }
  const std::shared_ptr<platform::View>& leftView() const { return leftView_; }
  const std::shared_ptr<platform::Label>& countryLabel() const { return countryLabel_; }
  const std::shared_ptr<platform::Label>& codeLabel() const { return codeLabel_; }
  const std::shared_ptr<platform::View>& lineView() const { return lineView_; }

  long textLength() const;
  void setTextLength(long length);
  void setLengthErroMsg(std::optional<std::string> message);
  void setDidEndEditing(TextCallback callback);
  void setDidEditingChange(TextCallback callback);
  // Replaces the earlier callback; with an empty function a tap does nothing.
  void setDidCountryChange(std::function<void()> callback) {
    didCountryChange_ = std::move(callback);
  }

  void selectPhoneCountry();
  // Expects the notification's object to hold a shared_ptr<YQAreaModel>; with other contents the
  // labels stay unchanged.
  void receiveAreaResult(const platform::Notification& notification);
  void prepareForReuse() override;

 private:
  std::shared_ptr<platform::TextField> textField_;
  std::shared_ptr<platform::View> leftView_;
  std::shared_ptr<platform::Label> countryLabel_;
  std::shared_ptr<platform::Label> codeLabel_;
  std::shared_ptr<platform::View> lineView_;
  // Made and attached to textField_ in the constructor, so the forwarding members use it without a
  // null check.
  std::shared_ptr<YQAccountTextFieldRules> rules_;
  std::function<void()> didCountryChange_;
};
