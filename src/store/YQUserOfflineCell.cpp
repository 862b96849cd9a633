/*
 * Fills a row of the offline list from one record and shows its download state over the cover.
 * updateWithModel() sets image, badge and texts first and then lets updateCoverStateWithModel()
 * decide between two looks: a button with icon and text for an unfinished download, or the plain
 * media mark for a finished one.
 */
#include "store/YQUserOfflineCell.h"

#include "foundation/YQTool.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using platform::Image;

YQUserOfflineCell::YQUserOfflineCell(platform::TableViewCellStyle style, std::string identifier)
    : YQCoverRowCell(style, std::move(identifier)) {
  progressButton_ = platform::Button::make(platform::ButtonType::Custom);
  progressButton_->setBackgroundColor(platform::Color::clear());
  // Over the cover, the veil and the badge.
  contentView()->insertSubviewAbove(progressButton_, mediaTypeView());
}

void YQUserOfflineCell::makeConstraints() {
  // Runs on every update. When the base class reports that there is nothing to make, the button's
  // constraints are skipped as well.
  if (!makeRowConstraints()) return;
  auto cover = coverView();
  progressButton_->makeConstraints(
      [cover](platform::ConstraintMaker& make) { make.edges().equalTo(cover); });
}

void YQUserOfflineCell::prepareForReuse() {
  // A record without `attach` changes neither of these views, so a reused row needs this reset or
  // it would show the previous record's state.
  progressButton_->setHidden(true);
  coverMaskView()->setHidden(false);
}

void YQUserOfflineCell::updateWithModel(const YQOfflineModel& record) {
  makeConstraints();
  platform::ImageLoader::shared().setImage(coverView(), record.cover,
                                           Image::named("reader-club-image-placeholder"));
  showMediaBadge(record.content_type);
  titleLabel()->setText(record.title.value_or("   "));
  authorLabel()->setText(record.user_name.value_or(" "));
  // Has to follow showMediaBadge(), because the download state has the last word on whether the
  // badge is seen.
  updateCoverStateWithModel(record);
  setNeedsUpdateConstraints();
}

void YQUserOfflineCell::updateCoverStateWithModel(const YQOfflineModel& record) {
  if (!record.attach) return;
  // This and `complete` each set the visibility of all three views, so a row can change from one
  // look to the other with nothing left over.
  auto downloading = [this](const char* image, const std::string& title) {
    progressButton_->setImage(Image::named(image));
    progressButtonTitle(title);
    progressButton_->setHidden(false);
    mediaTypeView()->setHidden(true);
    coverMaskView()->setHidden(false);
  };
  auto complete = [this](const char* image) {
    progressButton_->setHidden(true);
    mediaTypeView()->setImage(Image::named(image));
    mediaTypeView()->setHidden(false);
    coverMaskView()->setHidden(true);
  };
  switch (record.attach->offlineState) {
    case YQAttachmentModel::Waiting:
      downloading("user-offline-waitting", " 等待中");
      break;
    case YQAttachmentModel::Downloading:
      // A missing percentage counts as 0; a value of 42 reads " 42%".
      downloading("user-offline-downloading",
                  " " + std::to_string(record.attach->precent.value_or(0)) + "%");
      break;
    case YQAttachmentModel::Paused:
      downloading("user-offline-download-pause", " 暂停");
      break;
    case YQAttachmentModel::AudioComplete:
      complete("user-offline-audio");
      break;
    case YQAttachmentModel::VideoComplete:
      complete("user-offline-video");
      break;
    // Any other state leaves the cover as it was.
    default:
      break;
  }
}

void YQUserOfflineCell::progressButtonTitle(const std::string& title) {
  progressButton_->setAttributedTitle(
      YQTool::attrString(title, platform::Color::white(), platform::Font::system(11)));
}
