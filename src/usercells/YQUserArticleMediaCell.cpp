/*
 * Gives the shared article row its cover layout and a one-line titled summary.
 */
#include "usercells/YQUserArticleMediaCell.h"

YQUserArticleMediaCell::YQUserArticleMediaCell(platform::TableViewCellStyle,
                                               std::string reuseIdentifier)
    : YQUserArticleCell({true, 1}, std::move(reuseIdentifier)) {}
