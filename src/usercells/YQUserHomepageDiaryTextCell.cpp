/*
 * Configures the shared time-line row for text records, taking its line colour from the
 * application's theme.
 */
#include "usercells/YQUserHomepageDiaryTextCell.h"

#include "foundation/YQTheme.h"

YQUserHomepageDiaryTextCell::YQUserHomepageDiaryTextCell(platform::TableViewCellStyle,
                                                         std::string reuseIdentifier)
    : YQTimeLineCell({false, yq_lineColor(), false, false, ""}, std::move(reuseIdentifier)) {}
