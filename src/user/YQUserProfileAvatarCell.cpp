/*
 * Lays out a table row with a title and a round picture, and fills the picture from an image in
 * hand or, failing that, from an address through the image loader.
 */
#include "user/YQUserProfileAvatarCell.h"

#include "foundation/YQTheme.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

YQUserProfileAvatarCell::YQUserProfileAvatarCell(platform::TableViewCellStyle style,
                                                 std::string reuseIdentifier)
    : platform::TableViewCell(style, std::move(reuseIdentifier)),
      avatarView_(std::make_shared<platform::ImageView>()) {
  textLabel()->setFont(platform::Font::system(16));
  textLabel()->setTextColor(yq_titleColor());
  // Half of the 60-point side, so 30, which together with the clipping gives a circle.
  avatarView_->layer().setCornerRadius(kAvatarSide / 2);
  avatarView_->setClipsToBounds(true);
  auto content = contentView();
  content->addSubview(avatarView_);
  avatarView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.width().height().equalTo(kAvatarSide);
    make.centerY().equalTo(content->centerYAnchor());
    make.right().equalTo(content->rightAnchor()).offset(-25);
  });
}

void YQUserProfileAvatarCell::showAvatar(const platform::ImagePtr& picked,
                                         const std::optional<std::string>& address) {
  if (picked) {
    // A load begun earlier for this view could finish later and cover the picked picture, so it is
    // cancelled before the picture is set.
    platform::ImageLoader::shared().cancel(*avatarView_);
    avatarView_->setImage(picked);
    return;
  }
  platform::ImageLoader::shared().setImage(avatarView_, address,
                                           platform::Image::named("user-default-avatar"));
}
