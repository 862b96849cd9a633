#pragma once

#include <string>

#include "widgets/YQCoverRowCell.h"

class YQFavoriteModel;

// A row of the favourites list: the cover (with the video or audio badge over a dark veil),
// the title and the author. Always the default cell style.
class YQUserFavoriteCell : public YQCoverRowCell {
 public:
  YQUserFavoriteCell(platform::TableViewCellStyle style, std::string identifier);
  static std::string reuseIdentifier() { return "YQUserFavoriteCell"; }
  std::string className() const override { return "YQUserFavoriteCell"; }

  // A favourite without a usable collection id fills nothing and leaves the row blank.
  void updateWithModel(const YQFavoriteModel& record);
  void prepareForReuse() override;
  void updateConstraints() override;

 private:
  void clear();
};
