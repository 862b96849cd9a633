/*
 * Hands the base time-line row fixed options that differ from the media row's.
 */
#include "usercells/YQUserDiaryTextCell.h"

#include "foundation/YQTheme.h"

YQUserDiaryTextCell::YQUserDiaryTextCell(platform::TableViewCellStyle, std::string reuseIdentifier)
    : YQTimeLineCell({true, yq_lineColor(), true, false, ""}, std::move(reuseIdentifier)) {}
