#pragma once

#include <string>

#include "usercells/YQTimeLineCell.h"

// A row of a homepage's time line for a text record: no cover, date and state set flush
// left, and the arrow at its image's own width.
class YQUserHomepageDiaryTextCell : public YQTimeLineCell {
 public:
  static std::string reuseIdentifier() { return "YQUserHomepageDiaryTextCell"; }

  // The row always has the default style, whatever style is asked for.
  YQUserHomepageDiaryTextCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
};
