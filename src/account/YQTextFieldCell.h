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
}  // namespace platform

// A titled entry row: the title sits at the left inside the field, the field fills the cell.
// Text beyond the length limit is cut without a message, and the cut text is reported.
class YQTextFieldCell : public platform::TableViewCell {
 public:
  using TextCallback = std::function<void(const std::string&)>;

  static std::string reuseIdentifier() { return "YQTextFieldCell"; }
  static bool requiresConstraintBasedLayout() { return true; }

  YQTextFieldCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
  ~YQTextFieldCell() override;

  const std::shared_ptr<platform::TextField>& textField() const { return textField_; }
  const std::shared_ptr<platform::View>& leftView() const { return leftView_; }
  const std::shared_ptr<platform::Label>& leftLabel() const { return leftLabel_; }

  const std::optional<std::string>& leftTitle() const { return leftTitle_; }
  // Sizes the left part to the title's width plus 15 by 44.
  void setLeftTitle(std::optional<std::string> title);
  long textLength() const;
  void setTextLength(long length);
  void setDidEditingChanged(TextCallback callback);
  void setDidEndEditing(TextCallback callback);

  void prepareForReuse() override;

 private:
  std::shared_ptr<platform::TextField> textField_;
  std::shared_ptr<platform::View> leftView_;
  std::shared_ptr<platform::Label> leftLabel_;
  std::shared_ptr<YQAccountTextFieldRules> rules_;
  std::optional<std::string> leftTitle_;
  long textLength_ = 30;
  TextCallback didEditingChanged_;
};
