/*
 * Builds a list row from a card holding a number, a wrapping title and a lock, and restyles it for
 * each item it is given. The constructor makes the views and constraints once; setIndex and
 * setModel then fill them in, so a reused row keeps its views. The card's round top corners come
 * from a mask layer whose path layoutSubviews redraws from the card's current bounds.
 */
#include "player/YQVideoPlayerItemCell.h"

#include "foundation/YQTheme.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

using platform::Color;
using platform::ConstraintMaker;

namespace {

const Color kLockedText = Color::rgb(212, 212, 212);
const Color kCard = Color::rgb(245, 245, 245);
const Color kPlayingCard = Color::rgb(239, 200, 39);
// The title wraps within the screen less the card's margins, number and lock.
constexpr double kTitleInset = 111;

std::shared_ptr<platform::Label> rowLabel() {
  auto label = std::make_shared<platform::Label>();
  label->setFont(platform::Font::system(16));
  label->setTextColor(yq_contentColor());
  return label;
}

}  // namespace

YQVideoPlayerItemCell::YQVideoPlayerItemCell(platform::TableViewCellStyle style,
                                             std::string identifier)
    : TableViewCell(style, std::move(identifier)) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  bgView_ = std::make_shared<platform::View>();
  bgView_->setClipsToBounds(true);
  numLabel_ = rowLabel();
  numLabel_->setText("  ");
  nameLabel_ = rowLabel();
  nameLabel_->setNumberOfLines(0);
  nameLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
  lockedView_ =
      std::make_shared<platform::ImageView>(platform::Image::named("public-resource-locked"));
  cornerLayer_ = std::make_shared<platform::ShapeLayer>();
  bgView_->layer().setMaskLayer(cornerLayer_);
  contentView()->addSubview(bgView_);
  bgView_->addSubview(numLabel_);
  bgView_->addSubview(nameLabel_);
  bgView_->addSubview(lockedView_);

  bgView_->makeConstraints([](ConstraintMaker& make) {
    make.top().left().equalTo(10);
    make.right().equalTo(-10);
    make.bottom().equalTo(0);
  });
  numLabel_->makeConstraints([](ConstraintMaker& make) {
    make.left().equalTo(11);
    make.centerY().equalTo(0);
  });
  // Pinned to the card's top and bottom, so the wrapped title decides the card's height: its own
  // plus 15 above and 15 below.
  nameLabel_->makeConstraints([](ConstraintMaker& make) {
    make.top().equalTo(15);
    make.left().equalTo(47);
    make.right().equalTo(-44);
    make.bottom().equalTo(-15);
  });
  auto num = numLabel_;
  lockedView_->makeConstraints([num](ConstraintMaker& make) {
    make.right().equalTo(-11);
    make.centerY().equalTo(num->centerYAnchor());
  });
}

void YQVideoPlayerItemCell::setIndex(long index) {
  index_ = index;
  const std::string number = std::to_string(index);
  // Pads a single digit: 7 shows as "07", 12 stays "12".
  numLabel_->setText(index <= 9 ? "0" + number : number);
}

void YQVideoPlayerItemCell::setModel(std::shared_ptr<YQPlayerModel> model) {
  model_ = std::move(model);
  // kTitleInset is the card's margins of 10 and 10 plus the title's insets of 47 and 44, so a
  // 375-wide screen leaves 264 for the text.
  nameLabel_->setPreferredMaxLayoutWidth(platform::Display::main().bounds().width() - kTitleInset);
  nameLabel_->setText(model_ && model_->title ? *model_->title : "");
  // Start from the plain look and set every colour on each call, so nothing of a reused row's
  // former locked or playing look remains. A null model gives this look with an empty title.
  Color text = yq_titleColor();
  Color card = kCard;
  bool locked = false;
  if (model_ && model_->invisible) {
    text = kLockedText;
    locked = true;
  } else if (model_ && model_->isPlaying()) {
    text = Color::white();
    card = kPlayingCard;
  }
  numLabel_->setTextColor(text);
  nameLabel_->setTextColor(text);
  bgView_->setBackgroundColor(card);
  lockedView_->setHidden(!locked);
  setNeedsUpdateConstraints();
  layoutIfNeeded();
  setNeedsDisplay();
}

void YQVideoPlayerItemCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // The mask lives in the card's own coordinates, so it takes the bounds and not the frame.
  const auto bounds = bgView_->bounds();
  cornerLayer_->setFrame(bounds);
  cornerLayer_->setPath(platform::BezierPath::roundedRect(
      bounds, platform::CornerTopLeft | platform::CornerTopRight, {kCornerRadius, kCornerRadius}));
}
