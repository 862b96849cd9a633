#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class YQFavoriteModel;
namespace platform {
class ImageView;
class Label;
class View;
}  // namespace platform

// A row of the favourites list: the cover (with the video or audio badge over a dark veil),
// the title and the author. Always the default cell style.
class YQUserFavoriteCell : public platform::TableViewCell {
 public:
  YQUserFavoriteCell(platform::TableViewCellStyle style, std::string identifier);
  static std::string reuseIdentifier() { return "YQUserFavoriteCell"; }
  std::string className() const override { return "YQUserFavoriteCell"; }

  // A favourite without a usable collection id fills nothing and leaves the row blank.
  void updateWithModel(const YQFavoriteModel& record);
  void prepareForReuse() override;
  void updateConstraints() override;

  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::View>& coverMaskView() const { return coverMaskView_; }
  const std::shared_ptr<platform::ImageView>& mediaTypeView() const { return mediaTypeView_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Label>& authorLabel() const { return authorLabel_; }

 private:
  void clear();

  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::View> coverMaskView_;
  std::shared_ptr<platform::ImageView> mediaTypeView_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> authorLabel_;
  bool constrained_ = false;
};
