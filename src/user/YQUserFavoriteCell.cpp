/*
 * Fills the parts inherited from the cover row with a favourite's cover, media badge, title and
 * author. Because cells are reused, updateWithModel and clear overwrite what the previous record
 * left behind, including the badge.
 */
#include "user/YQUserFavoriteCell.h"

#include <optional>

#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "records/YQFavoriteModel.h"

using platform::Image;

namespace {
constexpr const char* kPlaceholder = "classroom-channel-default";
}

YQUserFavoriteCell::YQUserFavoriteCell(platform::TableViewCellStyle, std::string identifier)
    : YQCoverRowCell(platform::TableViewCellStyle::Default, std::move(identifier)) {}

void YQUserFavoriteCell::updateConstraints() {
  makeRowConstraints();
  YQCoverRowCell::updateConstraints();
}

void YQUserFavoriteCell::prepareForReuse() {
  YQCoverRowCell::prepareForReuse();
  // Undoes clear(), which hides the veil; otherwise a cell once left blank would start its next
  // row without it.
  coverMaskView()->setHidden(false);
}

void YQUserFavoriteCell::clear() {
  // Passing no address leaves the placeholder as the cover.
  platform::ImageLoader::shared().setImage(coverView(), std::nullopt, Image::named(kPlaceholder));
  mediaTypeView()->setImage(nullptr);
  coverMaskView()->setHidden(true);
  titleLabel()->setText("");
  authorLabel()->setText("");
}

void YQUserFavoriteCell::updateWithModel(const YQFavoriteModel& record) {
  if (!record.hasUsableCollectionId()) {
    clear();
    return;
  }
  platform::ImageLoader::shared().setImage(coverView(), record.cover_thumb,
                                           Image::named(kPlaceholder));
  // When the content type has no badge, the one from the cell's previous record has to be removed
  // by hand.
  if (!showMediaBadge(record.content_type)) mediaTypeView()->setImage(nullptr);
  // Spaces stand in for a missing title only; a title that is present but empty stays empty.
  titleLabel()->setText(record.title.value_or("   "));
  authorLabel()->setText(record.user_name.value_or("  "));
  setNeedsUpdateConstraints();
}
