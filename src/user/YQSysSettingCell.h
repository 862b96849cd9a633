#pragma once

#include <string>

#include "platform/ui/TableViewCell.h"

// A settings row: the title on the left, a detail on the right and the disclosure indicator.
// Always the value style, whatever style is asked for.
class YQSysSettingCell : public platform::TableViewCell {
 public:
  YQSysSettingCell(platform::TableViewCellStyle style, std::string identifier);
  static std::string reuseIdentifier() { return "YQSysSettingCell"; }
  std::string className() const override { return "YQSysSettingCell"; }
};
