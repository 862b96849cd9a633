#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TextField.h"

// What the input rows of the account screens do with their text field, as its delegate and
// its editing-changed target: a length limit (with an optional message), no emoji and no text
// from a keyboard without a language, the return key ends editing, and the text is reported
// to the screen. One per cell.
class YQAccountTextFieldRules : public platform::TextFieldDelegate {
 public:
  using TextCallback = std::function<void(const std::string&)>;

  // Attaches to the field (delegate and editing-changed action).
  void attach(const std::shared_ptr<platform::TextField>& field,
              const std::shared_ptr<YQAccountTextFieldRules>& self);

  long textLength = 31;  // UTF-16 units
  std::optional<std::string> lengthErrorMessage;
  TextCallback didEditingChange;
  TextCallback didEndEditing;
  std::function<void()> didBeginEditingHook;
  std::function<void(const std::string&)> didEndEditingHook;

  // The limit rule, run on every editing change.
  void editingChanged(platform::TextField& field);

  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                       const std::string& replacement) override;
  bool textFieldShouldReturn(platform::TextField& field) override;
  void textFieldDidBeginEditing(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;

  static std::size_t utf16Length(const std::string& text);
};
