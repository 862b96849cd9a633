/*
 * Builds the card's views once, in the constructor, and pins them with constraints on the first
 * updateConstraints call. The picture takes the room above a strip of 67 points, in which the
 * sentence is centred, and a dark round badge with the speaker on it sits over the picture's lower
 * right corner. The card fills in no content and handles no taps itself: the owning screen does
 * both through the accessors.
 */
#include "coursetest/YQCourseTestFollowReadOptionView.h"

#include "foundation/YQTheme.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace {
constexpr double kInset = 12;
constexpr double kSentenceHeight = 67;
constexpr double kBadge = 30;
}  // namespace

YQCourseTestFollowReadOptionView::YQCourseTestFollowReadOptionView()
    : imageView_(std::make_shared<platform::ImageView>()),
      speakerBgView_(std::make_shared<platform::View>()),
      speakerView_(std::make_shared<platform::ImageView>(
          platform::Image::named("course-test-speaker-white3"))),
      sentenceView_(std::make_shared<platform::View>()),
      sentenceLabel_(std::make_shared<platform::Label>()) {
  setBackgroundColor(platform::Color::rgb(0xF0, 0xF0, 0xF0));
  layer().setCornerRadius(2);
  setClipsToBounds(true);
  imageView_->layer().setCornerRadius(2);
  imageView_->setClipsToBounds(true);
  speakerBgView_->setBackgroundColor(platform::Color::black().withAlpha(0.4));
  // Half the badge's side, 15 of 30, turns the square into a circle.
  speakerBgView_->layer().setCornerRadius(kBadge / 2);
  speakerView_->setAnimationImages({platform::Image::named("course-test-speaker-white3"),
                                    platform::Image::named("course-test-speaker-white2"),
                                    platform::Image::named("course-test-speaker-white1")});
  speakerView_->setAnimationDuration(0.5);
  // The screen hangs its tap recognizer on this view and turns this flag off while an evaluation
  // runs.
  speakerView_->setUserInteractionEnabled(true);
  sentenceLabel_->setFont(platform::Font::system(17));
  sentenceLabel_->setTextColor(yq_titleColor());
  sentenceLabel_->setTextAlignment(platform::TextAlignment::Center);
  sentenceLabel_->setNumberOfLines(0);
  sentenceLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
  // Later subviews draw over earlier ones, so the picture goes first, then the badge, then the
  // speaker.
  addSubview(imageView_);
  addSubview(speakerBgView_);
  addSubview(speakerView_);
  addSubview(sentenceView_);
  sentenceView_->addSubview(sentenceLabel_);
  setNeedsUpdateConstraints();
}

void YQCourseTestFollowReadOptionView::updateConstraints() {
  // Constraints are made a single time; a second pass would add the same set again.
  if (constrained_) return;
  constrained_ = true;
  imageView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().left().equalTo(kInset);
    make.right().equalTo(-kInset);
    // The strip below stays 67 high whatever the card's size: a card 234 high leaves the picture
    // 234 - 12 - 67 = 155.
    make.bottom().equalTo(-kSentenceHeight);
  });
  speakerBgView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.right().equalTo(imageView_->rightAnchor()).offset(-4);
    make.bottom().equalTo(imageView_->bottomAnchor()).offset(-4);
    make.width().height().equalTo(kBadge);
  });
  speakerView_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.center().equalTo(speakerBgView_); });
  sentenceView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(imageView_->bottomAnchor());
    make.bottom().equalTo(0);
    make.left().equalTo(kInset);
    make.right().equalTo(-kInset);
  });
  sentenceLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().right().equalTo(0);
    make.centerY().equalTo(0);
  });
}
