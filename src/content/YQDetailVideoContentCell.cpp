#include "content/YQDetailVideoContentCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"

YQDetailVideoContentCell::YQDetailVideoContentCell(platform::TableViewCellStyle style,
                                                   std::string identifier)
    : TableViewCell(style, std::move(identifier)),
      coverView_(std::make_shared<platform::ImageView>()),
      coverMaskView_(std::make_shared<platform::View>()),
      mediaTypeView_(
          std::make_shared<platform::ImageView>(platform::Image::named("public-video"))) {
  coverMaskView_->setBackgroundColor(platform::Color::white(0, 0.4));
  coverMaskView_->setClipsToBounds(true);
  mediaTypeView_->setUserInteractionEnabled(true);
  mediaTypeView_->setName("detail-video-play");
  contentView()->addSubview(coverView_);
  contentView()->addSubview(coverMaskView_);
  coverMaskView_->addSubview(mediaTypeView_);
}

void YQDetailVideoContentCell::updateConstraints() {
  if (mediaTypeView_->gestureRecognizers().empty()) {
    std::weak_ptr<YQDetailVideoContentCell> weak =
        std::static_pointer_cast<YQDetailVideoContentCell>(shared_from_this());
    mediaTypeView_->addGestureRecognizer(
        std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
          if (auto self = weak.lock()) self->playGesture();
        }));
  }
  coverView_->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(20);
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.bottom().equalTo(0);
  });
  auto cover = coverView_;
  coverMaskView_->updateConstraints(
      [cover](platform::ConstraintMaker& make) { make.edges().equalTo(cover); });
  mediaTypeView_->updateConstraints([](platform::ConstraintMaker& make) {
    make.center().equalTo(platform::Point{0, 0});
  });
}

void YQDetailVideoContentCell::setCoverUrl(const std::optional<std::string>& url) {
  if (coverUrl_ && url == coverUrl_) return;
  coverUrl_ = url;
  platform::ImageLoader::shared().setImage(coverView_, coverUrl_,
                                           platform::Image::named("columnist-default-cover"));
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

void YQDetailVideoContentCell::playGesture() {
  if (!playVideoAction_) return;
  auto rect = frame();
  rect.origin.y += 84;
  playVideoAction_(rect);
}
