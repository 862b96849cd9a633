/*
 * Sets the fixed values that the shared time-line row is built with and adds no behaviour of its
 * own.
 */
#include "usercells/YQUserHomepageDiaryMediaCell.h"

#include "foundation/YQTheme.h"

YQUserHomepageDiaryMediaCell::YQUserHomepageDiaryMediaCell(platform::TableViewCellStyle,
                                                           std::string reuseIdentifier)
    : YQTimeLineCell({true, platform::Color::rgb(194, 194, 194), true, true, "test-image"},
                     std::move(reuseIdentifier)) {}
