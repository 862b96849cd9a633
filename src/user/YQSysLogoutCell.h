#pragma once

#include <string>

#include "platform/ui/TableViewCell.h"

// The sign-out row: its title centred in the theme's red. Always the default style.
class YQSysLogoutCell : public platform::TableViewCell {
 public:
  YQSysLogoutCell(platform::TableViewCellStyle style, std::string identifier);
  static std::string reuseIdentifier() { return "YQSysLogoutCell"; }
  std::string className() const override { return "YQSysLogoutCell"; }
};
