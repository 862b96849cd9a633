#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/TextInputTraits.h"

namespace platform {

class TextField;

// What a text field asks and tells its delegate. Every call has the platform's default.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual bool textFieldShouldEndEditing(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
  // `range` in UTF-16 units of the current text.
  virtual bool textFieldShouldChangeCharacters(TextField&, TextRange /*range*/,
                                               const std::string& /*replacement*/) {
    return true;
  }
  virtual bool textFieldShouldClear(TextField&) { return true; }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };

// A one-line text input. Setting the text in code sends nothing; what the user types (the
// keyboard calls below, which the driver uses) goes through the delegate's should-change check
// and then sends the editing-changed event.
class TextField : public Control {
 public:
  TextField();

  const std::string& text() const { return text_.text(); }
  void setText(std::string text);
  const std::optional<std::string>& placeholder() const { return placeholder_; }
  void setPlaceholder(std::optional<std::string> placeholder);
  const std::optional<AttributedString>& attributedPlaceholder() const {
    return attributedPlaceholder_;
  }
  void setAttributedPlaceholder(std::optional<AttributedString> placeholder);
  const Font& font() const { return font_; }
  void setFont(const Font& font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color) {
    textColor_ = color;
    ScreenChanges::mark();
  }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    ScreenChanges::mark();
  }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure) {
    secure_ = secure;
    ScreenChanges::mark();
  }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) {
    keyboardType_ = type;
    ScreenChanges::mark();
  }
  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) {
    returnKeyType_ = type;
    ScreenChanges::mark();
  }
  TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(TextFieldViewMode mode) {
    clearButtonMode_ = mode;
    ScreenChanges::mark();
  }
  TextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    ScreenChanges::mark();
  }
  const ViewPtr& leftView() const { return leftView_; }
  void setLeftView(ViewPtr view);
  TextFieldViewMode leftViewMode() const { return leftViewMode_; }
  void setLeftViewMode(TextFieldViewMode mode);
  const ViewPtr& rightView() const { return rightView_; }
  void setRightView(ViewPtr view);
  TextFieldViewMode rightViewMode() const { return rightViewMode_; }
  void setRightViewMode(TextFieldViewMode mode);
  // A view shown above the keyboard while editing (a toolbar with a done button).
  void setDelegate(const std::shared_ptr<TextFieldDelegate>& delegate) {
    delegate_ = delegate;
    ScreenChanges::mark();
  }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

  bool isEditing() const { return isFirstResponder(); }
  // Text still being composed (an input method's marked text); it is part of text().
  const std::optional<std::string>& markedText() const { return text_.marked(); }
  // The keyboard's current language ("emoji", or nothing), see Keyboard.
  std::optional<std::string> textInputPrimaryLanguage() const;

  // ---- The keyboard: false when refused (not editing, or the delegate said no).
  bool insertText(const std::string& text);
  bool replaceCharacters(TextRange range, const std::string& replacement);
  bool deleteBackward();
  // Composition: the marked text replaces the previous one; unmarkText() keeps it as typed.
  bool setMarkedText(const std::string& marked);
  void unmarkText();
  // The return key: asks the delegate; sends "did end on exit" when it agrees.
  bool pressReturn();
  // The clear button: asks the delegate, then empties the field.
  bool pressClearButton();

  bool canBecomeFirstResponder() const override { return isEnabled() && !isHidden(); }
  bool showsKeyboard() const override { return true; }
  void touchUp(bool inside) override;
  Size intrinsicContentSize() const override;
  std::vector<std::string> shownTexts() const override;
  void layoutSubviews() override;
  void describe(std::vector<std::string>& facts) const override;

 protected:
  bool shouldBecomeFirstResponder() override;
  void didBecomeFirstResponder() override;
  bool shouldResignFirstResponder(bool force) override;
  void didResignFirstResponder() override;

 private:
  bool mayChange(TextRange range, const std::string& replacement);
  void placeSideViews();

  EditableText text_;
  std::optional<std::string> placeholder_;
  std::optional<AttributedString> attributedPlaceholder_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  bool secure_ = false;
  KeyboardType keyboardType_ = KeyboardType::Default;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
  TextBorderStyle borderStyle_ = TextBorderStyle::None;
  ViewPtr leftView_;
  TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
  ViewPtr rightView_;
  TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
  std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace platform
