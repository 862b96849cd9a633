#include "content/YQDetailVideoContentView.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"

YQDetailVideoContentView::YQDetailVideoContentView()
    : coverView_(
          std::make_shared<platform::ImageView>(platform::Image::named("columnist-default-cover"))),
      coverMaskView_(std::make_shared<platform::View>()),
      mediaTypeView_(
          std::make_shared<platform::ImageView>(platform::Image::named("public-video"))) {
  coverMaskView_->setBackgroundColor(platform::Color::white(0, 0.4));
  coverMaskView_->setClipsToBounds(true);
  mediaTypeView_->setUserInteractionEnabled(true);
  mediaTypeView_->setName("public-video");
  addSubview(coverView_);
  addSubview(coverMaskView_);
  coverMaskView_->addSubview(mediaTypeView_);
}

// Made at the first layout: the tap and the constraints need this view fully made.
void YQDetailVideoContentView::updateConstraints() {
  if (constraintsMade_) return;
  constraintsMade_ = true;
  std::weak_ptr<YQDetailVideoContentView> weak =
      std::static_pointer_cast<YQDetailVideoContentView>(shared_from_this());
  mediaTypeView_->addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
        if (auto self = weak.lock()) self->playGesture();
      }));
  coverView_->makeConstraints([](platform::ConstraintMaker& make) { make.edges().equalTo(0); });
  auto cover = coverView_;
  coverMaskView_->makeConstraints(
      [cover](platform::ConstraintMaker& make) { make.edges().equalTo(cover); });
  mediaTypeView_->makeConstraints([](platform::ConstraintMaker& make) {
    make.center().equalTo(platform::Point{0, 0});
  });
}

void YQDetailVideoContentView::setCoverUrl(const std::optional<std::string>& url) {
  if (coverUrl_ && url == coverUrl_) return;
  coverUrl_ = url;
  platform::ImageLoader::shared().setImage(coverView_, coverUrl_,
                                           platform::Image::named("columnist-default-cover"));
  setNeedsLayout();
}

void YQDetailVideoContentView::playGesture() {
  if (playVideoAction_) playVideoAction_();
}
