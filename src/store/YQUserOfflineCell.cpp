#include "store/YQUserOfflineCell.h"

#include "foundation/YQTheme.h"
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
    : TableViewCell(style, std::move(identifier)) {
  coverView_ = std::make_shared<platform::ImageView>();
  coverMaskView_ = std::make_shared<platform::View>();
  coverMaskView_->setBackgroundColor(platform::Color::white(0, 0.4));
  coverMaskView_->setClipsToBounds(true);
  mediaTypeView_ = std::make_shared<platform::ImageView>();
  progressButton_ = platform::Button::make(platform::ButtonType::Custom);
  progressButton_->setBackgroundColor(platform::Color::clear());
  titleLabel_ = std::make_shared<platform::Label>();
  titleLabel_->setFont(platform::Font::system(13.5));
  titleLabel_->setTextColor(yq_titleColor());
  titleLabel_->setNumberOfLines(3);
  titleLabel_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  authorLabel_ = std::make_shared<platform::Label>();
  authorLabel_->setFont(platform::Font::system(12));
  authorLabel_->setTextColor(yq_contentColor());

  for (const auto& view :
       std::vector<std::shared_ptr<platform::View>>{coverView_, coverMaskView_, mediaTypeView_,
                                                    progressButton_, titleLabel_, authorLabel_}) {
    contentView()->addSubview(view);
  }
}

void YQUserOfflineCell::makeConstraints() {
  if (constrained_) return;
  constrained_ = true;
  auto cover = coverView_;
  coverView_->makeConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(9);
    make.left().equalTo(10);
    make.size().equalTo(platform::Size{70, 70});
  });
  coverMaskView_->makeConstraints(
      [cover](platform::ConstraintMaker& make) { make.edges().equalTo(cover); });
  mediaTypeView_->makeConstraints(
      [cover](platform::ConstraintMaker& make) { make.center().equalTo(cover); });
  progressButton_->makeConstraints(
      [cover](platform::ConstraintMaker& make) { make.edges().equalTo(cover); });
  titleLabel_->makeConstraints([cover](platform::ConstraintMaker& make) {
    make.top().equalTo(13);
    make.left().equalTo(cover->rightAnchor()).offset(7);
    make.right().equalTo(-10);
  });
  authorLabel_->makeConstraints([cover](platform::ConstraintMaker& make) {
    make.left().equalTo(cover->rightAnchor()).offset(7);
    make.bottom().equalTo(cover->bottomAnchor()).offset(-1);
  });
}

void YQUserOfflineCell::prepareForReuse() {
  progressButton_->setHidden(true);
  coverMaskView_->setHidden(false);
}

void YQUserOfflineCell::updateWithModel(const YQOfflineModel& record) {
  makeConstraints();
  platform::ImageLoader::shared().setImage(coverView_, record.cover,
                                           Image::named("reader-club-image-placeholder"));
  if (record.content_type == "3") {
    mediaTypeView_->setImage(Image::named("user-offline-audio"));
  } else if (record.content_type == "2") {
    mediaTypeView_->setImage(Image::named("user-offline-video"));
  } else {
    coverMaskView_->setHidden(true);
  }
  titleLabel_->setText(record.title.value_or("   "));
  authorLabel_->setText(record.user_name.value_or(" "));
  updateCoverStateWithModel(record);
  setNeedsUpdateConstraints();
}

void YQUserOfflineCell::updateCoverStateWithModel(const YQOfflineModel& record) {
  if (!record.attach) return;
  auto downloading = [this](const char* image, const std::string& title) {
    progressButton_->setImage(Image::named(image));
    progressButtonTitle(title);
    progressButton_->setHidden(false);
    mediaTypeView_->setHidden(true);
    coverMaskView_->setHidden(false);
  };
  auto complete = [this](const char* image) {
    progressButton_->setHidden(true);
    mediaTypeView_->setImage(Image::named(image));
    mediaTypeView_->setHidden(false);
    coverMaskView_->setHidden(true);
  };
  switch (record.attach->offlineState) {
    case YQAttachmentModel::Waiting:
      downloading("user-offline-waitting", " 等待中");
      break;
    case YQAttachmentModel::Downloading:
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
    default:
      break;
  }
}

void YQUserOfflineCell::progressButtonTitle(const std::string& title) {
  progressButton_->setAttributedTitle(
      YQTool::attrString(title, platform::Color::white(), platform::Font::system(11)));
}
