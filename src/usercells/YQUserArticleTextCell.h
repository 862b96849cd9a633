#pragma once

#include <string>

#include "usercells/YQUserArticleCell.h"

// The row of a text record in the user's own article list: no cover; the summary takes
// two lines under a title, three without.
class YQUserArticleTextCell : public YQUserArticleCell {
 public:
  static std::string reuseIdentifier() { return "YQUserArticleTextCell"; }

  // The row always has the default style, whatever style is asked for.
  YQUserArticleTextCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
};
