#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class YQAccountTextFieldRules;
namespace platform {
class TextField;
}

// A one-line text row of the child form (the name, and the birthday shown read-only): at most
// `textLength` UTF-16 units, no emoji, and the text reported when editing ends.
class YQBabyTextFieldCell : public platform::TableViewCell {
 public:
  using TextCallback = std::function<void(const std::string&)>;

  static std::string reuseIdentifier() { return "YQBabyTextFieldCell"; }
  static bool requiresConstraintBasedLayout() { return true; }

  // Always made in the default style.
  YQBabyTextFieldCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
  ~YQBabyTextFieldCell() override;

  const std::shared_ptr<platform::TextField>& textField() const { return textField_; }
  const std::shared_ptr<platform::View>& lineView() const { return lineView_; }
  long textLength() const;
  void setTextLength(long length);
  void setDidEndEditing(TextCallback callback);

  void prepareForReuse() override;

 private:
  std::shared_ptr<platform::TextField> textField_;
  std::shared_ptr<platform::View> lineView_;
  std::shared_ptr<YQAccountTextFieldRules> rules_;
};
