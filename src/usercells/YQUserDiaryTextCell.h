#pragma once

#include <string>

#include "usercells/YQTimeLineCell.h"

// A row of the diary time line for a text record: no cover.
class YQUserDiaryTextCell : public YQTimeLineCell {
 public:
  static std::string reuseIdentifier() { return "YQUserDiaryTextCell"; }

  // The row always has the default style, whatever style is asked for.
  YQUserDiaryTextCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
};
