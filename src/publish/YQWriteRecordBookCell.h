#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

// The composer's related-book row: the book's name in a field (the composer keeps it
// disabled and opens the book picker instead).
class YQWriteRecordBookCell : public platform::TableViewCell, public platform::TextFieldDelegate {
 public:
  YQWriteRecordBookCell();
  static std::string reuseIdentifier() { return "YQWriteRecordBookCell"; }

  const std::shared_ptr<platform::TextField>& textField() const { return textField_; }
  long textLength = 500;
  std::function<void(const std::string&)> didEndEditing;

  bool textFieldShouldReturn(platform::TextField&) override;
  void textFieldDidEndEditing(platform::TextField&) override;
  void didMoveToWindow() override;

  std::string className() const override { return reuseIdentifier(); }

 private:
  std::shared_ptr<platform::TextField> textField_;
};
