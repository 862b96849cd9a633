#pragma once

#include <string>

#include "usercells/YQTimeLineCell.h"

// A row of a homepage's time line for any record but a text record.
class YQUserHomepageDiaryMediaCell : public YQTimeLineCell {
 public:
  static std::string reuseIdentifier() { return "YQUserHomepageDiaryMediaCell"; }

  // The row always has the default style, whatever style is asked for.
  YQUserHomepageDiaryMediaCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
};
