/*
 * Declares a table cell that pairs a text field with an icon and leaves the editing rules to a
 * shared helper. Owners set up the field directly through its accessor, and give lengths, images
 * and callbacks through the setters. Subclasses can reach the helper too.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/TableViewCell.h"

class YQAccountTextFieldRules;
namespace platform {
class ImageView;
class TextField;
}  // namespace platform

// The icon field of the account screens: a user name or a password behind an icon that lights
// up while the field is edited (and stays lit when it holds text).
class YQLoginTextFieldCell : public platform::TableViewCell {
 public:
  using TextCallback = std::function<void(const std::string&)>;

  // Registration and dequeuing must use this same string, or the table cannot find the cell class.
  static std::string reuseIdentifier() { return "YQLoginTextFieldCell"; }
  static bool requiresConstraintBasedLayout() { return true; }

  YQLoginTextFieldCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
  ~YQLoginTextFieldCell() override;

  const std::shared_ptr<platform::TextField>& textField() const { return textField_; }
  const std::shared_ptr<platform::View>& leftView() const { return leftView_; }
  const std::shared_ptr<platform::ImageView>& iconView() const { return iconView_; }

  // The length and its message have no field here; they are read from and written to rules_.
  long textLength() const;
  void setTextLength(long length);
  const std::optional<std::string>& LengthErroMsg() const;
  void setLengthErroMsg(std::optional<std::string> message);
  const platform::ImagePtr& image() const { return image_; }
  void setImage(platform::ImagePtr image);
  const platform::ImagePtr& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(platform::ImagePtr image);
  // Each callback setter overwrites the one set before, so there is one listener per event.
  void setDidEndEditing(TextCallback callback);
  void setDidEditingChange(TextCallback callback);

  void prepareForReuse() override;

 protected:
  const std::shared_ptr<YQAccountTextFieldRules>& rules() const { return rules_; }

 private:
  std::shared_ptr<platform::TextField> textField_;
  std::shared_ptr<platform::View> leftView_;
  std::shared_ptr<platform::ImageView> iconView_;
  // Created in the constructor, which also attaches it to textField_.
  std::shared_ptr<YQAccountTextFieldRules> rules_;
  platform::ImagePtr image_;
  platform::ImagePtr highlightedImage_;
};
