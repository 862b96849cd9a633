/*
 * Builds three icon buttons, joins each to a shared action slot and lines them up from the right
 * edge. A tap runs what the slot holds at that moment. The flag setters store their value and
 * change the matching button at once; a tap itself changes no flag, so the screen has to set the
 * new state.
 */
#include "content/YQDetailHandlerCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"

namespace {
std::shared_ptr<platform::Button> iconButton(
    const char* image, const char* name,
    const std::shared_ptr<YQDetailHandlerCell::Action>& action) {
  auto button = platform::Button::make();
  button->setImage(platform::Image::named(image));
  button->setName(name);
  // The action is read at tap time: the screen sets it after the row is made.
  button->addTarget(
      [action](platform::Control&) {
        // Calling an empty std::function would throw, so a tap before an action is set does
        // nothing.
        if (*action) (*action)();
      },
      platform::ControlEventTouchUpInside);
  return button;
}
}  // namespace

YQDetailHandlerCell::YQDetailHandlerCell(platform::TableViewCellStyle style, std::string identifier)
    : TableViewCell(style, std::move(identifier)),
      favoriteButton_(iconButton("detail-favorite", "detail-favorite", favoriteAction_)),
      offlineButton_(iconButton("detail-offline", "detail-offline", offlineAction_)),
      shareButton_(iconButton("detail-share", "detail-share", shareAction_)) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  contentView()->addSubview(offlineButton_);
  contentView()->addSubview(favoriteButton_);
  contentView()->addSubview(shareButton_);
}

void YQDetailHandlerCell::setIsFavorited(bool favorited) {
  isFavorited_ = favorited;
  favoriteButton_->setImage(
      platform::Image::named(favorited ? "detail-favorited" : "detail-favorite"));
}

void YQDetailHandlerCell::setIsOfflined(bool offlined) {
  isOfflined_ = offlined;
  offlineButton_->setImage(platform::Image::named(offlined ? "detail-offlined" : "detail-offline"));
}

void YQDetailHandlerCell::setIsCanOffline(bool canOffline) {
  isCanOffline_ = canOffline;
  // Hiding leaves the constraints in place; the button is the leftmost one, so no gap opens
  // between the other two.
  offlineButton_->setHidden(!canOffline);
}

void YQDetailHandlerCell::updateConstraints() {
  // The chain starts at the right edge: share 15 points in, favourite 20 left of it, offline 20
  // left of that.
  shareButton_->updateConstraints([](platform::ConstraintMaker& make) {
    make.right().equalTo(-15);
    make.centerY().equalTo(0);
  });
  auto share = shareButton_;
  favoriteButton_->updateConstraints([share](platform::ConstraintMaker& make) {
    make.right().equalTo(share->leftAnchor()).offset(-20);
    make.centerY().equalTo(0);
  });
  auto favorite = favoriteButton_;
  offlineButton_->updateConstraints([favorite](platform::ConstraintMaker& make) {
    make.right().equalTo(favorite->leftAnchor()).offset(-20);
    make.centerY().equalTo(0);
  });
}
