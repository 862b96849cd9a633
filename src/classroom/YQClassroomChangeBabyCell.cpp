/*
 * Shows a baby's round picture and name in a table row, or an entry for adding a baby when it is
 * given none. Filling the row and marking it as chosen are separate calls: updateWithBabyModel
 * does not touch the mark, so a reused row needs setSelectedBaby as well.
 */
#include "classroom/YQClassroomChangeBabyCell.h"

#include "foundation/YQTheme.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "records/YQBabyModel.h"

YQClassroomChangeBabyCell::YQClassroomChangeBabyCell(platform::TableViewCellStyle style,
                                                     std::string reuseIdentifier)
    : platform::TableViewCell(style, std::move(reuseIdentifier)) {
  auto content = contentView();
  content->setBackgroundColor(yq_backgroundColor());
  avatarView_ = std::make_shared<platform::ImageView>();
  // Half of the 100 by 100 picture, which makes it a circle.
  avatarView_->layer().setCornerRadius(50);
  avatarView_->setClipsToBounds(true);
  nameLabel_ = std::make_shared<platform::Label>();
  nameLabel_->setFont(platform::Font::system(17));
  nameLabel_->setTextAlignment(platform::TextAlignment::Center);
  nameLabel_->setTextColor(yq_titleColor());
  content->addSubview(avatarView_);
  content->addSubview(nameLabel_);
  avatarView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.width().height().equalTo(100);
    make.top().equalTo(content).offset(20);
    make.centerX().equalTo(content);
  });
  nameLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(avatarView_->bottomAnchor()).offset(20);
    make.centerX().equalTo(content);
  });
}

void YQClassroomChangeBabyCell::updateWithBabyModel(const std::shared_ptr<YQBabyModel>& baby) {
  // A null baby is the normal way to ask for the add entry. A baby without a name gets an empty
  // label.
  if (baby) {
    platform::ImageLoader::shared().setImage(avatarView_, baby->avatar,
                                             platform::Image::named("user-baby-avatar"));
    nameLabel_->setText(baby->name.value_or(""));
    setName("baby-" + baby->baby_id.value_or(""));
  } else {
    // A reused row may still be loading a baby's picture; cancelling first keeps that picture from
    // replacing the add picture when it arrives.
    platform::ImageLoader::shared().cancel(*avatarView_);
    avatarView_->setImage(platform::Image::named("classroom-add-baby"));
    nameLabel_->setText(kAddTitle);
    setName("baby-add");
  }
}

// This mark is kept apart from the table's own selected state. The border and the name's colour
// change together, and unmarking puts back the title colour given in the constructor.
void YQClassroomChangeBabyCell::setSelectedBaby(bool selected) {
  selectedBaby_ = selected;
  avatarView_->layer().setBorderWidth(selected ? 2 : 0);
  avatarView_->layer().setBorderColor(selected ? std::optional(yq_themeColor()) : std::nullopt);
  nameLabel_->setTextColor(selected ? yq_themeColor() : yq_titleColor());
}
