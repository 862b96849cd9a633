/*
 * Hands the base time-line row a fixed set of options, among them a grey and a placeholder image
 * name.
 */
#include "usercells/YQUserDiaryMediaCell.h"

#include "foundation/YQTheme.h"

YQUserDiaryMediaCell::YQUserDiaryMediaCell(platform::TableViewCellStyle,
                                           std::string reuseIdentifier)
    : YQTimeLineCell(
          {true, platform::Color::rgb(194, 194, 194), true, true, "reader-club-image-placeholder"},
          std::move(reuseIdentifier)) {}
