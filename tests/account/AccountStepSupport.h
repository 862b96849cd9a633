/*
 * Finds the parts of the account step screen on top of a test's navigation stack, so that tests
 * can type, tap and read titles. The lookups go from the top screen to its first row, then to the
 * field or button inside. Where the screen or row is of another kind they give null, false or an
 * empty string, which the caller has to check.
 */
#pragma once

#include <memory>
#include <string>

#include "AccountTestWorld.h"
#include "account/YQAccountStepViewController.h"
#include "account/YQCaptchaTextFieldCell.h"
#include "account/YQLoginTextFieldCell.h"
#include "account/YQRegisterTextFieldCell.h"
#include "platform/ui/Button.h"

namespace accounttest {

// The row of the step screen on top: its cell and its text field.
inline std::shared_ptr<platform::TableViewCell> stepCell(AccountWorld& world) {
  // Laid out first, so that a screen just pushed has its row when the table is asked.
  world.driver.layout();
  auto step = std::dynamic_pointer_cast<YQAccountStepViewController>(world.top());
  if (!step) return nullptr;
  return step->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0));
}

inline std::shared_ptr<platform::TextField> stepField(AccountWorld& world) {
  auto cell = stepCell(world);
  // Casting a null cell gives null, so a missing row falls through to the null at the end.
  if (auto login = std::dynamic_pointer_cast<YQLoginTextFieldCell>(cell)) return login->textField();
  if (auto mobile = std::dynamic_pointer_cast<YQRegisterTextFieldCell>(cell)) {
    return mobile->textField();
  }
  return nullptr;
}

inline std::shared_ptr<YQCaptchaTextFieldCell> codeCell(AccountWorld& world) {
  return std::dynamic_pointer_cast<YQCaptchaTextFieldCell>(stepCell(world));
}

inline std::string codeButtonTitle(AccountWorld& world) {
  auto cell = codeCell(world);
  auto title = cell ? cell->captchaButton()->attributedTitle() : std::nullopt;
  return title ? title->string() : "";
}

inline std::shared_ptr<YQAccountStepViewController> topStep(AccountWorld& world) {
  return std::dynamic_pointer_cast<YQAccountStepViewController>(world.top());
}

// Taps the main button of the step on top.
inline bool tapMainButton(AccountWorld& world) {
  auto step = topStep(world);
  return step && static_cast<bool>(world.driver.tap(step->button()));
}

// Needs a step that is not null, unlike tapMainButton; a button without a title gives an empty
// string.
inline std::string buttonTitle(const std::shared_ptr<YQAccountStepViewController>& step) {
  auto title = step->button()->attributedTitle();
  return title ? title->string() : "";
}

}  // namespace accounttest
