/*
 * Shows a child's course count, days and rank, the rank inside a ring that fills with the
 * percentage. updateWithBaby sets the texts and stores the ring's end angle; layoutSubviews then
 * places the rank label and draws both arcs from that angle. A new rank therefore shows in the
 * ring only after a layout pass.
 */
#include "account/YQBabyReadcountCell.h"

#include <cctype>
#include <numbers>

#include "account/YQAccountTextFieldRules.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "records/YQBabyModel.h"

namespace {
const platform::Color kTextColor = platform::Color::rgb(51, 51, 51);

std::shared_ptr<platform::Label> label(double size) {
  auto l = std::make_shared<platform::Label>();
  l->setFont(platform::Font::system(size));
  l->setTextColor(kTextColor);
  return l;
}

// The whole number at the start of the text; 0 when it starts with none.
double leadingNumber(const std::string& text) {
  double value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    value = value * 10 + (c - '0');
  }
  return value;
}
}  // namespace

YQBabyReadcountCell::YQBabyReadcountCell(platform::TableViewCellStyle style,
                                         std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)),
      readLabel_(label(16)),
      readCountLabel_(label(16)),
      daysLabel_(label(16)),
      daysCountLabel_(label(16)),
      rankLabel_(label(13)),
      endAngle_(endAngle(0)) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  readLabel_->setText("课程量");
  daysLabel_->setText("坚持天数");
  rankLabel_->setNumberOfLines(2);
  rankLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
  rankLabel_->setTextAlignment(platform::TextAlignment::Center);
  for (auto* ring : {&cycleLayer_, &rankLayer_}) {
    ring->lineWidth = 3;
    // Without a fill only the three-point outline is drawn.
    ring->fillColor = std::nullopt;
  }
  cycleLayer_.strokeColor = platform::Color::white(0.8);
  rankLayer_.strokeColor = yq_themeColor();

  auto content = contentView();
  content->setBackgroundColor(yq_backgroundColor());
  for (const auto& l : {readLabel_, readCountLabel_, daysLabel_, daysCountLabel_, rankLabel_}) {
    content->addSubview(l);
  }
  auto read = readLabel_;
  auto days = daysLabel_;
  read->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(content->topAnchor()).offset(31);
    make.left().equalTo(content->leftAnchor()).offset(20);
  });
  days->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(read->bottomAnchor()).offset(49);
    make.left().equalTo(content->leftAnchor()).offset(20);
  });
  readCountLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.centerY().equalTo(read->centerYAnchor());
    make.left().equalTo(read->rightAnchor()).offset(61);
  });
  daysCountLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.centerY().equalTo(days->centerYAnchor());
    // Tied to the first label's right edge, not to its own row's label, so that both counts start
    // at the same x although the two titles differ in width.
    make.left().equalTo(read->rightAnchor()).offset(61);
  });
}

YQBabyReadcountCell::~YQBabyReadcountCell() = default;

double YQBabyReadcountCell::endAngle(double percentile) {
  // Angles start at the top of the circle, a quarter turn before zero. 0 gives -π/2, 80 gives 1.6π
  // - 0.5π = 1.1π, and 100 gives 1.5π, a full turn.
  return percentile * 2 * std::numbers::pi / 100 - std::numbers::pi / 2;
}

void YQBabyReadcountCell::updateWithBaby(const std::shared_ptr<YQBabyModel>& baby) {
  // A null child or a missing value falls back to "0", "0" and "80%".
  const auto readCount = baby && baby->readCount ? *baby->readCount : "0";
  const auto days = baby && baby->days ? *baby->days : "0";
  const auto rank = baby && baby->readRank ? *baby->readRank : "80%";
  readCountLabel_->setText(readCount + "堂");
  daysCountLabel_->setText(days + "天");
  endAngle_ = endAngle(leadingNumber(rank));

  auto text =
      YQTool::attrString("超过了\n" + rank + "的宝贝", kTextColor, platform::Font::system(13));
  const auto at = text->string().find(rank);
  // An empty rank would be found at position 0 with nothing to colour, so it is skipped.
  if (!rank.empty() && at != std::string::npos) {
    platform::TextAttributes theme;
    theme.foregroundColor = yq_themeColor();
    theme.font = platform::Font::system(13);
    // find counts bytes, while the attribute range counts UTF-16 units. For "80%" the text before
    // it is 10 bytes in UTF-8 but 4 units, so the range is {4, 3}.
    text->addAttributes(theme, {YQAccountTextFieldRules::utf16Length(text->string().substr(0, at)),
                                YQAccountTextFieldRules::utf16Length(rank)});
  }
  rankLabel_->setAttributedText(text);
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

void YQBabyReadcountCell::layoutSubviews() {
  // Comes first because the content view's height is read below.
  TableViewCell::layoutSubviews();
  auto content = contentView();
  rankLabel_->sizeToFit();
  const auto size = rankLabel_->frame().size;
  // The centre lies 74 points from the right edge of the screen, so x is 301 on a screen 375 wide.
  // The label and both rings are placed around this one point.
  const platform::Point center{platform::Display::main().size().width - 74,
                               content->bounds().height() / 2};
  rankLabel_->setFrame(
      {center.x - size.width / 2, center.y - size.height / 2, size.width, size.height});
  const platform::Rect ring{center.x - kRingSize / 2, center.y - kRingSize / 2, kRingSize,
                            kRingSize};
  // The arcs use the layer's own coordinates, so their centre is half the ring size and not the
  // point above.
  const platform::Point middle{kRingSize / 2, kRingSize / 2};
  cycleLayer_.frame = ring;
  cycleLayer_.setArc(middle, kRingSize / 2, 0, 2 * std::numbers::pi);
  rankLayer_.frame = ring;
  // Starts at the top and runs to the stored angle, over the full grey circle's path. For 80 it
  // covers 1.6π of 2π.
  rankLayer_.setArc(middle, kRingSize / 2, -std::numbers::pi / 2, endAngle_);
}

void YQBabyReadcountCell::describe(std::vector<std::string>& facts) const {
  TableViewCell::describe(facts);
  // Only the percentage ring is added, after the base class's facts; the grey circle is the same
  // for every child.
  facts.push_back("ring " + rankLayer_.describe());
}
