/*
 * Lays out and fills one user row: a round avatar, three stacked lines of text and a follow
 * button. The constructor calls the lazy getters to create the views and add them to the content
 * view, and the layout is built later, in the first constraint pass. For each record,
 * updateWithModel replaces the texts and avatar and picks the button image from the follow status.
 * Taps go out through followAction, which prepareForReuse clears, so it has to be set again
 * whenever the cell is reused.
 */
#include "community/YQUserFollowCell.h"

#include "foundation/YQTheme.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Layer.h"

namespace {
constexpr double kAvatarSide = 51;
constexpr double kTop = 17;
constexpr double kLeft = 10;
// Keeps text clear of the button, which covers 10 to 54 points from the right edge (kLeft plus its
// width of 44), leaving a gap of 1.
constexpr double kTextRight = 55;
constexpr double kLineGap = 10;

// Only an absent value becomes a space; an empty string is passed on unchanged.
std::string lineText(const std::optional<std::string>& text) { return text ? *text : " "; }
}  // namespace

// The style argument is ignored: the base class is given Default whatever the caller passes.
YQUserFollowCell::YQUserFollowCell(platform::TableViewCellStyle, std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  contentView()->addSubview(avatarView());
  contentView()->addSubview(nameLabel());
  contentView()->addSubview(babyLabel());
  contentView()->addSubview(descLabel());
  contentView()->addSubview(followButton());
  setNeedsUpdateConstraints();
}

const std::shared_ptr<platform::ImageView>& YQUserFollowCell::avatarView() {
  if (!avatarView_) {
    avatarView_ = std::make_shared<platform::ImageView>();
    // Half the side, 25.5, makes the square a circle; the clipping set next cuts the picture to
    // that shape.
    avatarView_->layer().setCornerRadius(kAvatarSide / 2);
    avatarView_->setClipsToBounds(true);
  }
  return avatarView_;
}

const std::shared_ptr<platform::Label>& YQUserFollowCell::nameLabel() {
  if (!nameLabel_) {
    nameLabel_ = std::make_shared<platform::Label>();
    nameLabel_->setFont(platform::Font::system(16));
    nameLabel_->setTextColor(platform::Color::rgb(26, 26, 26));
  }
  return nameLabel_;
}

const std::shared_ptr<platform::Label>& YQUserFollowCell::babyLabel() {
  if (!babyLabel_) {
    babyLabel_ = std::make_shared<platform::Label>();
    babyLabel_->setFont(platform::Font::system(13));
    babyLabel_->setTextColor(yq_contentColor());
  }
  return babyLabel_;
}

const std::shared_ptr<platform::Label>& YQUserFollowCell::descLabel() {
  if (!descLabel_) {
    descLabel_ = std::make_shared<platform::Label>();
    descLabel_->setFont(platform::Font::system(13));
    descLabel_->setTextColor(yq_contentColor());
    descLabel_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  }
  return descLabel_;
}

const std::shared_ptr<platform::Button>& YQUserFollowCell::followButton() {
  if (!followButton_) {
    followButton_ = platform::Button::make(platform::ButtonType::Custom);
    followButton_->setImage(platform::Image::named("user-follow-add"));
    // The handler reads followAction at tap time, so one registration serves each action later
    // assigned to the cell, and a tap with none set does nothing.
    followButton_->addTarget(
        [this](platform::Control&) {
          if (followAction) followAction();
        },
        platform::ControlEventTouchUpInside);
  }
  return followButton_;
}

// An absent or unlisted status gives an empty name, which updateWithModel tests before it sets an
// image.
std::string YQUserFollowCell::followImageName(const std::optional<std::string>& status) {
  if (status == "0" || status == "2") return "user-follow-add";
  if (status == "1") return "user-flollow-added";
  if (status == "3") return "user-follow-mutual";
  return "";
}

void YQUserFollowCell::updateWithModel(const std::shared_ptr<YQFriendModel>& model) {
  if (!model) return;
  platform::ImageLoader::shared().setImage(avatarView(), model->avatar,
                                           platform::Image::named("columnist-default-avatar"));
  nameLabel()->setText(lineText(model->user_name));
  babyLabel()->setText(lineText(model->age));
  descLabel()->setText(lineText(model->signature));
  const auto image = followImageName(model->friend_status);
  if (!image.empty()) followButton()->setImage(platform::Image::named(image));
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

void YQUserFollowCell::prepareForReuse() {
  platform::TableViewCell::prepareForReuse();
  // Drops the previous row's action, so a tap on the reused cell cannot act on the earlier record.
  followAction = nullptr;
}

void YQUserFollowCell::updateConstraints() {
  // updateWithModel requests a constraint pass for each record, so this flag keeps the same
  // constraints from being added again.
  if (!constraintsMade_) {
    constraintsMade_ = true;
    auto content = contentView();
    avatarView()->makeConstraints([&](platform::ConstraintMaker& make) {
      make.width().height().equalTo(kAvatarSide);
      make.top().equalTo(content->topAnchor()).offset(kTop);
      make.left().equalTo(content->leftAnchor()).offset(kLeft);
    });
    nameLabel()->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(content->topAnchor()).offset(kTop);
      // Text starts 71 points from the left: margin 10, avatar 51, gap 10. The two lower labels
      // take both side edges from this one.
      make.left().equalTo(avatarView()->rightAnchor()).offset(kLeft);
      make.right().equalTo(content->rightAnchor()).offset(-kTextRight);
    });
    babyLabel()->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(nameLabel()->bottomAnchor()).offset(kLineGap);
      make.left().right().equalTo(nameLabel());
    });
    descLabel()->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(babyLabel()->bottomAnchor()).offset(kLineGap);
      make.left().right().equalTo(nameLabel());
    });
    followButton()->makeConstraints([&](platform::ConstraintMaker& make) {
      make.width().equalTo(44);
      make.height().equalTo(34);
      make.centerY().equalTo(content->centerYAnchor());
      make.right().equalTo(content->rightAnchor()).offset(-kLeft);
    });
  }
  platform::TableViewCell::updateConstraints();
}
