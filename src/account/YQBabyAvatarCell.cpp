/*
 * Shows a child's photo above an invitation text and works out the row's height.
 * updateWithAvatarUrl picks one of three sources and keeps the label in step with it: the
 * invitation appears only with the default picture. rowHeight fills a hidden cell through the same
 * method, so the measured layout follows the displayed one.
 */
#include "account/YQBabyAvatarCell.h"

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

YQBabyAvatarCell::YQBabyAvatarCell(platform::TableViewCellStyle, std::string reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      avatarView_(std::make_shared<platform::ImageView>()),
      label_(std::make_shared<platform::Label>()) {
  // Half of the 90 pt side set below, which makes the picture a circle; the two must change
  // together.
  avatarView_->layer().setCornerRadius(45);
  avatarView_->setClipsToBounds(true);
  label_->setFont(platform::Font::system(15));
  label_->setTextColor(platform::Color::white(0.4));
  label_->setText(kInvitation);
  auto content = contentView();
  content->setBackgroundColor(yq_backgroundColor());
  content->addSubview(avatarView_);
  content->addSubview(label_);
  auto avatar = avatarView_;
  avatar->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(content->topAnchor()).offset(33);
    make.centerX().equalTo(content->centerXAnchor());
    make.width().equalTo(90);
    make.height().equalTo(90);
  });
  // Closes the chain from the content's top to its bottom: 33 + 90 + 11 + label + 40, so 174 pt
  // plus the label. Fitting the height in rowHeight depends on this chain being unbroken.
  label_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(avatar->bottomAnchor()).offset(11);
    make.centerX().equalTo(content->centerXAnchor());
    make.bottom().equalTo(content->bottomAnchor()).offset(-40);
  });
}

YQBabyAvatarCell::~YQBabyAvatarCell() = default;

void YQBabyAvatarCell::updateWithAvatarUrl(const std::optional<std::string>& url,
                                           const platform::ImagePtr& image) {
  if (image) {
    // Stops a load begun for an earlier address, which could otherwise finish later and replace
    // the picked photo.
    platform::ImageLoader::shared().cancel(*avatarView_);
    avatarView_->setImage(image);
    label_->setText("");
  } else if (!YQTool::isEmptyString(url)) {
    // An empty avatar text is no address: such a child has no photo.
    platform::ImageLoader::shared().setImage(avatarView_, url);
    label_->setText("");
  } else {
    platform::ImageLoader::shared().cancel(*avatarView_);
    avatarView_->setImage(platform::Image::named("baby-default-avatar"));
    label_->setText(kInvitation);
  }
  setNeedsUpdateConstraints();
}

double YQBabyAvatarCell::rowHeight(const std::optional<std::string>& url,
                                   const platform::ImagePtr& image) {
  static const auto sizing =
      std::make_shared<YQBabyAvatarCell>(platform::TableViewCellStyle::Default, "AvatarCell");
  // The sizing cell is shared by all calls and still holds the previous contents, so it must be
  // filled before it is measured.
  sizing->updateWithAvatarUrl(url, image);
  return sizing->contentView()
             ->systemLayoutSizeFitting(platform::Display::main().size().width)
             .height +
         1;
}
