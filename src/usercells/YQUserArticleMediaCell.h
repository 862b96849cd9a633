#pragma once

#include <string>

#include "usercells/YQUserArticleCell.h"

// The row of a picture, video, audio or article record in the user's own article list: the
// cover with its badge; the summary takes one line under a title, two without.
class YQUserArticleMediaCell : public YQUserArticleCell {
 public:
  static std::string reuseIdentifier() { return "YQUserArticleMediaCell"; }

  // The row always has the default style, whatever style is asked for.
  YQUserArticleMediaCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
};
