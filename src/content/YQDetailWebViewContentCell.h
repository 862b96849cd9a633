#pragma once

#include <string>

#include "platform/ui/TableViewCell.h"

// The row that hosts a screen's one article web view (the screen moves it in, tag 10086).
class YQDetailWebViewContentCell : public platform::TableViewCell {
 public:
  static constexpr int kWebViewTag = 10086;
  YQDetailWebViewContentCell(platform::TableViewCellStyle style, std::string identifier);
  static std::string reuseIdentifier() { return "YQDetailWebViewContentCell"; }
  std::string className() const override { return reuseIdentifier(); }
};
