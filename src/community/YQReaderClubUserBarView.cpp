/*
 * Builds the author bar and fills it from a record. The subviews are made on first use by their
 * accessors, which the constructor calls to add them. Taps are forwarded to the two public
 * callbacks, which are looked up at the moment of the tap, so they may be set, replaced or left
 * empty at any time after construction. updateWithModel sets the contents and the follow button's
 * look, then lays the bar out at once.
 */
#include "community/YQReaderClubUserBarView.h"

#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Layer.h"

YQReaderClubUserBarView::YQReaderClubUserBarView() {
  setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  addSubview(avatarView());
  addSubview(nameLabel());
  addSubview(dateLabel());
  addSubview(followButton());
  setNeedsUpdateConstraints();
}

const std::shared_ptr<platform::ImageView>& YQReaderClubUserBarView::avatarView() {
  if (!avatarView_) {
    avatarView_ = std::make_shared<platform::ImageView>();
    avatarView_->layer().setCornerRadius(kAvatarSide / 2);
    avatarView_->setClipsToBounds(true);
    avatarView_->setUserInteractionEnabled(true);
    avatarView_->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
        [this](platform::GestureRecognizer&) { avatarGesture(); }));
  }
  return avatarView_;
}

const std::shared_ptr<platform::Label>& YQReaderClubUserBarView::nameLabel() {
  if (!nameLabel_) {
    nameLabel_ = std::make_shared<platform::Label>();
    nameLabel_->setFont(platform::Font::system(15));
    // The name has its own tap recognizer leading to the same avatarGesture as the picture's.
    nameLabel_->setTextColor(platform::Color::rgb(65, 158, 225));
    nameLabel_->setUserInteractionEnabled(true);
    nameLabel_->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
        [this](platform::GestureRecognizer&) { avatarGesture(); }));
  }
  return nameLabel_;
}

const std::shared_ptr<platform::Label>& YQReaderClubUserBarView::dateLabel() {
  if (!dateLabel_) {
    dateLabel_ = std::make_shared<platform::Label>();
    dateLabel_->setFont(platform::Font::system(12));
    dateLabel_->setTextColor(yq_sub_contentColor());
  }
  return dateLabel_;
}

const std::shared_ptr<platform::Button>& YQReaderClubUserBarView::followButton() {
  if (!followButton_) {
    followButton_ = platform::Button::make(platform::ButtonType::Custom);
    followButton_->addTarget(
        [this](platform::Control&) {
          if (followAction) followAction();
        },
        platform::ControlEventTouchUpInside);
  }
  return followButton_;
}

void YQReaderClubUserBarView::avatarGesture() {
  if (avatarAction) avatarAction();
}

// The model must not be null. With pub_time "today" and babyAge "3" the line is "today     宝宝3";
// without an age the five spaces still follow the time.
std::string YQReaderClubUserBarView::dateLine(const std::shared_ptr<YQContentModel>& model) {
  const std::string age =
      YQTool::isEmptyString(model->babyAge) ? "" : "宝宝" + model->babyAge.value_or("");
  return model->pub_time.value_or("") + "     " + age;
}

void YQReaderClubUserBarView::updateWithModel(const std::shared_ptr<YQContentModel>& model) {
  if (!model) return;
  platform::ImageLoader::shared().setImage(avatarView(), model->avatar,
                                           platform::Image::named("user-default-avatar"));
  nameLabel()->setText(model->user_name.value_or(""));
  dateLabel()->setText(dateLine(model));
  const auto me = YQGlobalConfig::userId();
  // The signed-in id is tested first, so that a record without a user_id does not count as one's
  // own when nobody is signed in.
  const bool own = me && model->user_id == me;
  followButton()->setHidden(own);
  if (!own) {
    // Statuses 1 and 3 count as followed; a missing status reads as 0, which does not. On one's
    // own posts the image is left as it was, since the button is hidden.
    const double status = model->friend_status.value_or(0);
    updateWithFollowed(status == 1 || status == 3);
  }
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

// Changes the picture on the button and nothing else; the record's friend_status is left to the
// caller.
void YQReaderClubUserBarView::updateWithFollowed(bool followed) {
  followButton()->setImage(
      platform::Image::named(followed ? "public-unfollow-button" : "public-follow-button"));
}

// The vertical places hang on each other: the avatar runs from 16 to 16 + 42 = 58, the date ends 3
// above that at 55, and the follow button ends 2 above the date at 53. The avatar and date
// accessors are therefore captured as anchors for the views that follow.
void YQReaderClubUserBarView::updateConstraints() {
  avatarView()->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(16);
    make.left().equalTo(10);
    make.size().equalTo(platform::Size{kAvatarSide, kAvatarSide});
  });
  auto avatar = avatarView();
  nameLabel()->updateConstraints([avatar](platform::ConstraintMaker& make) {
    make.top().equalTo(19);
    make.left().equalTo(avatar->rightAnchor()).offset(11);
    make.right().equalTo(-68);
  });
  dateLabel()->updateConstraints([avatar](platform::ConstraintMaker& make) {
    make.bottom().equalTo(avatar->bottomAnchor()).offset(-3);
    make.left().equalTo(avatar->rightAnchor()).offset(11);
  });
  auto date = dateLabel();
  followButton()->updateConstraints([date](platform::ConstraintMaker& make) {
    make.bottom().equalTo(date->bottomAnchor()).offset(-2);
    make.right().equalTo(-10);
  });
}
