/*
 * Fills a card with one child's values and draws a rank ring beside them. Updating writes the
 * labels and stores the arc's end in endAngle_; the layout pass then reads that angle and builds
 * the ring paths, so a new rank is drawn only once layout has run. Titles and values are placed by
 * constraints, while the rank text and the two ring layers get frames computed around one common
 * centre.
 */
#include "usercells/YQUserHomepageBabyProfileCell.h"

#include <cstdlib>
#include <numbers>

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/Text.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "records/YQBabyModel.h"
#include "usercells/YQUserArticleRowParts.h"

namespace {
const platform::Color kValueColor = platform::Color::rgb(51, 51, 51);
// Side of the square that frames both ring layers; half of it is the radius and the offset of the
// centre, which keeps the rings and the rank text concentric.
constexpr double kRing = 90;

std::shared_ptr<platform::Label> titleLabelText(const std::string& text) {
  auto l = std::make_shared<platform::Label>();
  l->setText(text);
  l->setFont(platform::Font::system(16));
  l->setTextColor(platform::Color::rgb(77, 77, 77));
  return l;
}

std::shared_ptr<platform::Label> labelWithText(const std::string& text) {
  auto l = std::make_shared<platform::Label>();
  l->setText(text);
  l->setFont(platform::Font::system(17));
  l->setTextColor(kValueColor);
  return l;
}

std::shared_ptr<platform::ShapeLayer> ring(const platform::Color& color) {
  auto layer = std::make_shared<platform::ShapeLayer>();
  // No fill: the ring layers are added after the rank label, so a filled circle would cover its
  // text.
  layer->setFillColor(std::nullopt);
  layer->setStrokeColor(color);
  layer->setLineWidth(2.5);
  return layer;
}

// The number the text starts with ("80%" gives 80); 0 when it starts with none.
double leadingNumber(const std::string& text) { return std::strtod(text.c_str(), nullptr); }
}  // namespace

YQUserHomepageBabyProfileCell::YQUserHomepageBabyProfileCell(platform::TableViewCellStyle style,
                                                             std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)),
      nameLabel_(titleLabelText("昵称：")),
      nameDescLabel_(labelWithText(" ")),
      ageLabel_(titleLabelText("年龄：")),
      ageDescLabel_(labelWithText(" ")),
      sexLabel_(titleLabelText("性别：")),
      sexDescLabel_(labelWithText("")),
      readLabel_(titleLabelText("阅读量：")),
      readCountLabel_(labelWithText("")),
      daysLabel_(titleLabelText("坚持天数：")),
      daysCountLabel_(labelWithText("")),
      rankLabel_(std::make_shared<platform::Label>()),
      cycleLayer_(ring(platform::Color::rgb(204, 204, 204))),
      rankLayer_(ring(yq_themeColor())),
      endAngle_(endAngle(0)) {
  rankLabel_->setFont(platform::Font::system(13));
  rankLabel_->setTextColor(kValueColor);
  // Two lines, to match the line break that updateWithModel puts after "超过了".
  rankLabel_->setNumberOfLines(2);
  rankLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
  rankLabel_->setTextAlignment(platform::TextAlignment::Center);
  auto content = contentView();
  for (const auto& label :
       {nameLabel_, nameDescLabel_, ageLabel_, ageDescLabel_, sexLabel_, sexDescLabel_, readLabel_,
        readCountLabel_, daysLabel_, daysCountLabel_, rankLabel_}) {
    content->addSubview(label);
  }
  content->layer().addSublayer(cycleLayer_);
  content->layer().addSublayer(rankLayer_);
  setBackgroundColor(yq_backgroundColor());
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setNeedsUpdateConstraints();
}

YQUserHomepageBabyProfileCell::~YQUserHomepageBabyProfileCell() = default;

double YQUserHomepageBabyProfileCell::endAngle(double percentage) {
  // In radians, with -pi/2 at the top. For 80 the result is 1.6 pi - 0.5 pi = 1.1 pi; for 25 it is
  // 0, the rightmost point. The percentage is not clamped.
  return percentage * 2 * std::numbers::pi / 100 - std::numbers::pi / 2;
}

void YQUserHomepageBabyProfileCell::updateWithModel(const std::shared_ptr<YQBabyModel>& baby) {
  // A null child is read as a default-constructed record, so the labels are still rewritten and a
  // reused card drops its earlier child.
  const YQBabyModel none;
  const auto& child = baby ? *baby : none;
  nameDescLabel_->setText(child.name.value_or(" "));
  ageDescLabel_->setText(child.age.value_or(""));
  // Only "1" reads "男"; a missing or different value reads "女".
  sexDescLabel_->setText(child.sex == "1" ? "男" : "女");
  readCountLabel_->setText(YQUserArticleRowParts::count(child.readCount, "0") + "本");
  daysCountLabel_->setText(child.days.value_or("") + "天");
  // This changes the shared record, so its other holders see the default too. A null child has no
  // record to change and gets the same text from value_or.
  if (baby && !baby->readRank) baby->readRank = "80%";
  const std::string rank = child.readRank.value_or("80%");
  // A rank text without a leading number gives 0, which makes the arc start and end at the top.
  endAngle_ = endAngle(leadingNumber(rank));

  auto text =
      YQTool::attrString("超过了\n" + rank + "的宝贝", kValueColor, platform::Font::system(13));
  const auto at = text->string().find(rank);
  // Searching for an empty text succeeds at 0, so the first check keeps an empty range from being
  // styled.
  if (!rank.empty() && at != std::string::npos) {
    // For "80%" the text before the rank is 10 bytes in UTF-8 but 4 UTF-16 units, so the range
    // starts at 4 and is 3 long.
    platform::TextAttributes theme;
    theme.foregroundColor = yq_themeColor();
    theme.font = platform::Font::system(13);
    // The attributed text counts in UTF-16 units, as the platform's texts do.
    text->addAttributes(theme, {platform::Text::utf16Length(text->string().substr(0, at)),
                                platform::Text::utf16Length(rank)});
  }
  rankLabel_->setAttributedText(text);
  setNeedsUpdateConstraints();
  setNeedsLayout();
  // Runs the layout now, so the arc takes up the new endAngle_ before this returns.
  layoutIfNeeded();
}

void YQUserHomepageBabyProfileCell::updateConstraints() {
  auto content = contentView();
  const std::pair<std::shared_ptr<platform::Label>, std::shared_ptr<platform::Label>> rows[] = {
      {nameLabel_, nameDescLabel_},
      {ageLabel_, ageDescLabel_},
      {sexLabel_, sexDescLabel_},
      {readLabel_, readCountLabel_},
      {daysLabel_, daysCountLabel_}};
  std::shared_ptr<platform::Label> above;
  for (const auto& [title, value] : rows) {
    title->updateConstraints([&](platform::ConstraintMaker& make) {
      if (above) {
        make.top().equalTo(above->bottomAnchor()).offset(20);
      } else {
        make.top().equalTo(content->topAnchor()).offset(21);
      }
      make.left().equalTo(content->leftAnchor()).offset(13);
    });
    auto row = title;
    value->updateConstraints([&](platform::ConstraintMaker& make) {
      // Measured from the content's left edge, not from the title, so the values line up in one
      // column however wide the titles are.
      make.left().equalTo(content->leftAnchor()).offset(108);
      make.centerY().equalTo(row->centerYAnchor());
    });
    above = title;
  }
  TableViewCell::updateConstraints();
}

void YQUserHomepageBabyProfileCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // The label must have its text's size first, because its frame is centred from that size.
  rankLabel_->sizeToFit();
  const auto size = rankLabel_->frame().size;
  // The display's width is used, so the card is expected to span the screen. On a 375-point screen
  // the centre is at 308, and the ring runs from 263 to 353 across and from 100 to 190 down.
  const platform::Point center{platform::Display::main().size().width - 67, 145};
  rankLabel_->setFrame(
      {center.x - size.width / 2, center.y - size.height / 2, size.width, size.height});
  // Paths use the layers' own coordinates, so their middle is (45, 45); the frames set below move
  // it to the card's centre point.
  const platform::Point middle{kRing / 2, kRing / 2};
  cycleLayer_->setPath(platform::BezierPath::arc(middle, kRing / 2, 0, 2 * std::numbers::pi, true));
  rankLayer_->setPath(
      platform::BezierPath::arc(middle, kRing / 2, -std::numbers::pi / 2, endAngle_, true));
  const platform::Rect frame{center.x - kRing / 2, center.y - kRing / 2, kRing, kRing};
  cycleLayer_->setFrame(frame);
  rankLayer_->setFrame(frame);
}
