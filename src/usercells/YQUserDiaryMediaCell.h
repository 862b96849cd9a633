#pragma once

#include <string>

#include "usercells/YQTimeLineCell.h"

// A row of the diary time line for a picture, video, audio or article record.
class YQUserDiaryMediaCell : public YQTimeLineCell {
 public:
  static std::string reuseIdentifier() { return "YQUserDiaryMediaCell"; }

  // The row always has the default style, whatever style is asked for.
  YQUserDiaryMediaCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
};
