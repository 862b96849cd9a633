/*
 * Ties a text field to one rules object by two routes: the delegate calls made around editing, and
 * the editing-changed action that runs once the text has changed. attach sets up both, so it comes
 * before any typing. The length limit works on text already in the field, so an overlong paste is
 * shortened, not refused.
 */
#include "account/YQAccountTextFieldRules.h"

#include "foundation/YQTool.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Unicode.h"

// Characters above U+FFFF take two UTF-16 units, so the letter a followed by U+1F600 counts 3.
std::size_t YQAccountTextFieldRules::utf16Length(const std::string& text) {
  std::size_t units = 0;
  for (char32_t c : platform::Unicode::decode(text)) units += platform::Unicode::utf16Units(c);
  return units;
}

void YQAccountTextFieldRules::attach(const std::shared_ptr<platform::TextField>& field,
                                     const std::shared_ptr<YQAccountTextFieldRules>& self) {
  field->setDelegate(self);
  // The action holds the rules weakly, so it does not keep them alive; the owner of the rules
  // must.
  std::weak_ptr<YQAccountTextFieldRules> weak = self;
  field->addTarget(
      [weak](platform::Control& sender) {
        if (auto rules = weak.lock())
          rules->editingChanged(static_cast<platform::TextField&>(sender));
      },
      platform::ControlEventEditingChanged);
}

void YQAccountTextFieldRules::editingChanged(platform::TextField& field) {
  // A composition still being typed is reported as it stands, without a limit.
  if (field.markedText()) {
    if (didEditingChange) didEditingChange(field.text());
    return;
  }
  const std::string text = field.text();
  // A negative textLength turns the limit off. With textLength 20, a text of 22 units is cut to
  // its first 20 and this call ends without didEditingChange.
  if (textLength >= 0 && utf16Length(text) > static_cast<std::size_t>(textLength)) {
    field.setText(platform::Unicode::utf16Prefix(text, static_cast<std::size_t>(textLength)));
    if (lengthErrorMessage) YQTool::showMessage(*lengthErrorMessage);
    return;
  }
  if (didEditingChange) didEditingChange(text);
}

bool YQAccountTextFieldRules::textFieldShouldChangeCharacters(platform::TextField& field,
                                                              platform::TextRange,
                                                              const std::string&) {
  if (!field.isFirstResponder()) return true;
  // While the field is being edited, a keyboard that reports no language is refused just like the
  // emoji one.
  const auto language = field.textInputPrimaryLanguage();
  return language && *language != "emoji";
}

bool YQAccountTextFieldRules::textFieldShouldReturn(platform::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void YQAccountTextFieldRules::textFieldDidBeginEditing(platform::TextField&) {
  if (didBeginEditingHook) didBeginEditingHook();
}

void YQAccountTextFieldRules::textFieldDidEndEditing(platform::TextField& field) {
  if (didEndEditingHook) didEndEditingHook(field.text());
  if (didEndEditing) didEndEditing(field.text());
}
