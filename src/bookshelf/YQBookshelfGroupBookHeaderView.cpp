/*
 * Shows a group's name and works out the height it needs. The label and the measurement share one
 * set of text attributes and one width, so the measured lines match those drawn. The label's
 * offsets, the text width and the constant added to the height depend on each other and have to
 * change together.
 */
#include "bookshelf/YQBookshelfGroupBookHeaderView.h"

#include <algorithm>
#include <limits>

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/TextMetrics.h"

namespace {
constexpr double kMaxTextHeight = 1000;

// The 60 is the label's two side offsets of 30.
double textWidth() { return platform::Display::main().size().width - 60; }

platform::TextAttributes titleAttributes() {
  platform::ParagraphStyle paragraph;
  paragraph.alignment = platform::TextAlignment::Center;
  paragraph.lineSpacing = 5;
  paragraph.lineBreakMode = platform::LineBreakMode::WordWrap;
  platform::TextAttributes attributes;
  attributes.font = yq_large_title();
  attributes.foregroundColor = yq_contentColor();
  attributes.paragraphStyle = paragraph;
  return attributes;
}
}  // namespace

YQBookshelfGroupBookHeaderView::YQBookshelfGroupBookHeaderView()
    : headerLabel_(std::make_shared<platform::Label>()) {
  headerLabel_->setNumberOfLines(0);
  headerLabel_->setLineBreakMode(platform::LineBreakMode::WordWrap);
  headerLabel_->setTextAlignment(platform::TextAlignment::Center);
  headerLabel_->setPreferredMaxLayoutWidth(textWidth());
  addSubview(headerLabel_);
  setNeedsUpdateConstraints();
}

void YQBookshelfGroupBookHeaderView::setBookname(std::optional<std::string> bookname) {
  // A missing name and an empty one count as different here, though both show no text.
  if (bookname == bookname_) return;
  bookname_ = std::move(bookname);
  headerLabel_->setAttributedText(
      platform::AttributedString(bookname_.value_or(""), titleAttributes()));
  setNeedsLayout();
  layoutIfNeeded();
}

void YQBookshelfGroupBookHeaderView::updateConstraints() {
  auto self = shared_from_this();
  // Remaking replaces the earlier constraints, so repeated passes do not pile them up.
  headerLabel_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(self).offset(55);
    make.left().equalTo(self).offset(30);
    make.right().equalTo(self).offset(-30);
    make.bottom().equalTo(self).offset(-33);
  });
}

double YQBookshelfGroupBookHeaderView::measuredHeight() const {
  // For a double, min() is a tiny positive number, not the most negative one, so the header takes
  // practically no room.
  if (YQTool::isEmptyString(bookname_)) return std::numeric_limits<double>::min();
  const auto box = platform::TextMetrics::boundingSize(
      platform::AttributedString(*bookname_, titleAttributes()), yq_large_title(), textWidth());
  // The 94 covers the offsets of 55 above and 33 below, plus 6 to spare. Text 40 high gives 134,
  // and the cap keeps the result at 1094 or less.
  return std::min(box.height, kMaxTextHeight) + 94;
}

double YQBookshelfGroupBookHeaderView::heightForBookname(
    const std::optional<std::string>& bookname) {
  // The name stays in this view between calls, so asking again for the same one skips the text
  // update and only measures.
  static auto sizing = std::make_shared<YQBookshelfGroupBookHeaderView>();
  sizing->setBookname(bookname);
  return sizing->measuredHeight();
}
