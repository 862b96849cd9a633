#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace platform {
class ImageView;
class Label;
class View;
}  // namespace platform

// A row led by a 70 × 70 cover under a dark veil with the media badge in its middle, then the
// title (up to three lines) and the author: the rows of the offline list and the favourites.
class YQCoverRowCell : public platform::TableViewCell {
 public:
  YQCoverRowCell(platform::TableViewCellStyle style, std::string identifier);

  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::View>& coverMaskView() const { return coverMaskView_; }
  const std::shared_ptr<platform::ImageView>& mediaTypeView() const { return mediaTypeView_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Label>& authorLabel() const { return authorLabel_; }

 protected:
  // The badge of content type "3" (audio) or "2" (video); any other type hides the veil,
  // leaves the badge as it is and answers false.
  bool showMediaBadge(const std::optional<std::string>& contentType);
  // Ties the cover, veil, badge and labels to their places; true the first time only.
  bool makeRowConstraints();

 private:
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::View> coverMaskView_;
  std::shared_ptr<platform::ImageView> mediaTypeView_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> authorLabel_;
  bool constrained_ = false;
};
