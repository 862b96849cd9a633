/*
 * Gives the shared article row its coverless layout and a two-line titled summary.
 */
#include "usercells/YQUserArticleTextCell.h"

YQUserArticleTextCell::YQUserArticleTextCell(platform::TableViewCellStyle,
                                             std::string reuseIdentifier)
    : YQUserArticleCell({false, 2}, std::move(reuseIdentifier)) {}
