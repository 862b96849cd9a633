#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/TableViewCell.h"

class YQAccountTextFieldRules;
namespace platform {
class ImageView;
class TextField;
}  // namespace platform

// A labelled text row with an icon, which the child profile shows read-only for the name, the
// birthday and the sex. When editable it keeps at most `textLength` characters, refuses emoji
// and lights the icon while editing (and afterwards when it holds text).
class YQBabyEditCell : public platform::TableViewCell {
 public:
  using TextCallback = std::function<void(const std::string&)>;

  static std::string reuseIdentifier() { return "YQBabyEditCell"; }
  static bool requiresConstraintBasedLayout() { return true; }

  YQBabyEditCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
  ~YQBabyEditCell() override;

  const std::shared_ptr<platform::TextField>& textField() const { return textField_; }
  const platform::ImagePtr& leftImage() const { return leftImage_; }
  void setLeftImage(platform::ImagePtr image);
  long textLength() const;
  void setTextLength(long length);
  void setDidEndEditing(TextCallback callback);
  const std::shared_ptr<platform::View>& leftView() const { return leftView_; }
  const std::shared_ptr<platform::ImageView>& iconView() const { return iconView_; }
  const std::shared_ptr<platform::View>& lineView() const { return lineView_; }

  void prepareForReuse() override;

 private:
  std::shared_ptr<platform::TextField> textField_;
  platform::ImagePtr leftImage_;
  std::shared_ptr<platform::View> leftView_;
  std::shared_ptr<platform::ImageView> iconView_;
  std::shared_ptr<platform::View> lineView_;
  std::shared_ptr<YQAccountTextFieldRules> rules_;
};
