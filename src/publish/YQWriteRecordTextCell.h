#pragma once

#include <string>

#include "publish/YQWriteRecordTextEntryCell.h"

// The content row of a text record: the text entry alone, which takes the keyboard as soon
// as the composer shows it.
class YQWriteRecordTextCell : public YQWriteRecordTextEntryCell {
 public:
  YQWriteRecordTextCell() : YQWriteRecordTextEntryCell(208, false) {}
  static std::string reuseIdentifier() { return "YQWriteRecordTextCell"; }
  void didMoveToWindow() override;
  std::string className() const override { return reuseIdentifier(); }

 private:
  bool focused_ = false;
};
