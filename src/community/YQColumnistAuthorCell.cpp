#include "community/YQColumnistAuthorCell.h"

#include "platform/base/Numbers.h"
#include "platform/base/Text.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Layer.h"

namespace {
const platform::Color kNameColor = platform::Color::rgb(26, 26, 26);
const platform::Color kGrey = platform::Color::rgb(128, 128, 128);

std::shared_ptr<platform::Label> authorLabel(double size, const platform::Color& color) {
  auto made = std::make_shared<platform::Label>();
  made->setFont(platform::Font::system(size));
  made->setTextColor(color);
  return made;
}

// A missing or empty text shows a single blank, so that the label keeps its line.
std::string orBlank(const std::optional<std::string>& text) {
  return text && !text->empty() ? *text : " ";
}
}  // namespace

// The style argument is ignored: the base class is given Default whatever the caller passes.
YQColumnistAuthorCell::YQColumnistAuthorCell(platform::TableViewCellStyle,
                                             std::string reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  setBackgroundColor(platform::Color::white());
  // The getters make the views here, so each one is in the content view before updateConstraints
  // ties them to one another.
  for (const auto& view : std::vector<std::shared_ptr<platform::View>>{
           avatarView(), nameLabel(), descLabel(), fansLabel(), followButton()}) {
    contentView()->addSubview(view);
  }
  setNeedsUpdateConstraints();
}

const std::shared_ptr<platform::ImageView>& YQColumnistAuthorCell::avatarView() {
  if (!avatarView_) {
    avatarView_ = std::make_shared<platform::ImageView>();
    // Half of the side, 60 / 2 = 30, turns the square into a circle; without the clipping below,
    // the picture's corners would still show.
    avatarView_->layer().setCornerRadius(kAvatarSide / 2);
    avatarView_->setClipsToBounds(true);
  }
  return avatarView_;
}

const std::shared_ptr<platform::Label>& YQColumnistAuthorCell::nameLabel() {
  if (!nameLabel_) nameLabel_ = authorLabel(16, kNameColor);
  return nameLabel_;
}

const std::shared_ptr<platform::Label>& YQColumnistAuthorCell::descLabel() {
  if (!descLabel_) descLabel_ = authorLabel(13, kGrey);
  return descLabel_;
}

const std::shared_ptr<platform::Label>& YQColumnistAuthorCell::fansLabel() {
  if (!fansLabel_) fansLabel_ = authorLabel(13, kGrey);
  return fansLabel_;
}

const std::shared_ptr<platform::Button>& YQColumnistAuthorCell::followButton() {
  if (!followButton_) {
    followButton_ = platform::Button::make(platform::ButtonType::Custom);
    // followAction is looked up at the tap, not here, so the list can set it after the button
    // exists and replace it whenever the row is reused.
    followButton_->addTarget(
        [this](platform::Control&) {
          if (followAction) followAction();
        },
        platform::ControlEventTouchUpInside);
  }
  return followButton_;
}

void YQColumnistAuthorCell::updateWithModel(const std::shared_ptr<YQAuthorModel>& model) {
  // Without a model the row stays as it is, including what an earlier record left in it.
  if (!model) return;
  platform::ImageLoader::shared().setImage(avatarView(), model->avatar,
                                           platform::Image::named("columnist-default-avatar"));
  nameLabel()->setText(orBlank(model->user_name));
  descLabel()->setText(orBlank(model->signature));
  // A count no whole number holds reads as no count.
  const auto count = model->follow_count ? platform::Numbers::whole<long long>(*model->follow_count)
                                         : std::nullopt;
  // No count leaves only the "粉丝 " prefix, while a count of 0 reads "粉丝 0".
  const std::string fans = count ? std::to_string(*count) : "";
  fansLabel()->setText(platform::Text::format("粉丝 %@", {fans}));
  // A missing status counts as 0, not followed. The values 1 and 3 both mean followed, the same
  // test as isFollowed in the list; the two must agree, or the button would show one state and the
  // tap act on the other.
  const double status = model->friend_status.value_or(0);
  updateWithFollowed(status == 1 || status == 3);
}

void YQColumnistAuthorCell::updateWithFollowed(bool followed) {
  // Only the picture changes here; what a tap does is decided by the list from the record.
  followButton()->setImage(
      platform::Image::named(followed ? "public-unfollow-button" : "public-follow-button"));
}

void YQColumnistAuthorCell::updateConstraints() {
  auto avatar = avatarView();
  avatar->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(17);
    make.left().equalTo(10);
    make.size().equalTo(platform::Size{kAvatarSide, kAvatarSide});
  });
  nameLabel()->updateConstraints([avatar](platform::ConstraintMaker& make) {
    make.top().equalTo(17);
    make.left().equalTo(avatar->rightAnchor()).offset(9);
    make.right().equalTo(-68);
  });
  auto name = nameLabel();
  // Name, signature and fans form a chain, each hanging 10 points below the one above, so a label
  // without height would pull up those beneath it. All three start at 10 + 60 + 9 = 79.
  descLabel()->updateConstraints([avatar, name](platform::ConstraintMaker& make) {
    make.top().equalTo(name->bottomAnchor()).offset(10);
    make.left().equalTo(avatar->rightAnchor()).offset(9);
    make.right().equalTo(-68);
  });
  auto desc = descLabel();
  fansLabel()->updateConstraints([avatar, desc](platform::ConstraintMaker& make) {
    make.top().equalTo(desc->bottomAnchor()).offset(10);
    make.left().equalTo(avatar->rightAnchor()).offset(9);
  });
  followButton()->updateConstraints([](platform::ConstraintMaker& make) {
    make.centerY().equalTo(0);
    make.right().equalTo(-10);
  });
  TableViewCell::updateConstraints();
}
