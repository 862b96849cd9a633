#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace platform {

class Label;
class ImageView;

enum class ButtonType { Custom, System };

// A button with a title, image and background image per state. A value not set for the current
// state falls back to the normal state's. The title label and image view carry the font and
// content mode; the button itself shows them (they are not separate subviews).
class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::Custom);
  static std::shared_ptr<Button> make(ButtonType type = ButtonType::Custom) {
    return std::make_shared<Button>(type);
  }

  ButtonType buttonType() const { return type_; }

  void setTitle(std::optional<std::string> title, unsigned state = ControlStateNormal);
  std::optional<std::string> title(unsigned state = ControlStateNormal) const;
  void setTitleColor(std::optional<Color> color, unsigned state = ControlStateNormal);
  std::optional<Color> titleColor(unsigned state = ControlStateNormal) const;
  void setAttributedTitle(std::optional<AttributedString> title,
                          unsigned state = ControlStateNormal);
  std::optional<AttributedString> attributedTitle(unsigned state = ControlStateNormal) const;
  void setImage(ImagePtr image, unsigned state = ControlStateNormal);
  ImagePtr image(unsigned state = ControlStateNormal) const;
  void setBackgroundImage(ImagePtr image, unsigned state = ControlStateNormal);
  ImagePtr backgroundImage(unsigned state = ControlStateNormal) const;

  // For the current state.
  std::optional<std::string> currentTitle() const;
  Color currentTitleColor() const;
  std::optional<AttributedString> currentAttributedTitle() const {
    return attributedTitle(state());
  }
  ImagePtr currentImage() const { return image(state()); }
  ImagePtr currentBackgroundImage() const { return backgroundImage(state()); }

  // The title's font, alignment and lines are set on this label.
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(const EdgeInsets& insets);
  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(const EdgeInsets& insets) {
    titleInsets_ = insets;
    ScreenChanges::mark();
  }
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(const EdgeInsets& insets) {
    imageInsets_ = insets;
    ScreenChanges::mark();
  }
  bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
  void setAdjustsImageWhenHighlighted(bool adjusts) {
    adjustsImageWhenHighlighted_ = adjusts;
    ScreenChanges::mark();
  }

  // Content size: image beside title, plus the content insets; a system button pads its title
  // by 6 points above and below; an empty button is 30 × 34.
  Size intrinsicContentSize() const override;
  Size sizeThatFits(Size) const override { return intrinsicContentSize(); }
  std::vector<std::string> shownTexts() const override;
  std::vector<std::string> shownImageNames() const override;
  void describe(std::vector<std::string>& facts) const override;

 private:
  template <class T>
  static std::optional<T> lookup(const std::map<unsigned, T>& values, unsigned state);
  Size titleSize() const;

  ButtonType type_;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> titleColors_;
  std::map<unsigned, AttributedString> attributedTitles_;
  std::map<unsigned, ImagePtr> images_;
  std::map<unsigned, ImagePtr> backgroundImages_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  EdgeInsets contentInsets_;
  EdgeInsets titleInsets_;
  EdgeInsets imageInsets_;
  bool adjustsImageWhenHighlighted_ = true;
};

}  // namespace platform
