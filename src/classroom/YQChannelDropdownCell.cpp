/*
 * Styles a drop-down row and places its picture and name by hand. Colours, corners and the bottom
 * line are set once in the constructor, while the frames are worked out again on each layout pass.
 */
#include "classroom/YQChannelDropdownCell.h"

#include <algorithm>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

YQChannelDropdownCell::YQChannelDropdownCell(platform::TableViewCellStyle,
                                             std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  auto content = contentView();
  content->setBackgroundColor(kListColor);
  setBackgroundColor(kListColor);
  // Half of kPictureSize, so the clipped picture is a circle.
  imageView()->layer().setCornerRadius(20);
  imageView()->setClipsToBounds(true);
  textLabel()->setFont(platform::Font::system(17));
  textLabel()->setTextColor(platform::Color::white());
  lineView_ = std::make_shared<platform::View>();
  lineView_->setBackgroundColor(platform::Color::rgb(156, 84, 75));
  content->addSubview(lineView_);
  lineView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().right().bottom().equalTo(content);
    make.height().equalTo(0.5);
  });
}

void YQChannelDropdownCell::layoutSubviews() {
  // The base class goes first: the text frame read below is the one it has just set.
  platform::TableViewCell::layoutSubviews();
  // The picture is 40 x 40 whatever its size, 15 from the left and centred; the name follows
  // it as the default style places text after its picture.
  const auto bounds = contentView()->bounds();
  // In a row 60 high the picture's top is at (60 - 40) / 2 = 10.
  imageView()->setFrame(
      {kPictureLeft, (bounds.height() - kPictureSize) / 2, kPictureSize, kPictureSize});
  auto text = textLabel()->frame();
  const double left = kPictureLeft + kPictureSize + kPictureLeft;
  // The text starts at 15 + 40 + 15 = 70 and keeps its right edge: a frame from 55 to 255 becomes
  // 185 wide. The width must be set before the origin, since maxX() depends on both. A right edge
  // left of 70 gives width 0.
  text.size.width = std::max(0.0, text.maxX() - left);
  text.origin.x = left;
  textLabel()->setFrame(text);
}

void YQChannelDropdownCell::setSelected(bool selected, bool animated) {
  platform::TableViewCell::setSelected(selected, animated);
  contentView()->setBackgroundColor(selected ? platform::Color::rgb(212, 125, 114) : kListColor);
}
