/*
 * Builds a header or footer around a content view that fills its bounds; the label goes inside
 * that view, and layout leaves it out until something has asked for it.
 */
#include "platform/ui/TableViewHeaderFooterView.h"

#include <cmath>

#include "platform/ui/Label.h"

namespace platform {

TableViewHeaderFooterView::TableViewHeaderFooterView() : contentView_(std::make_shared<View>()) {
  addSubview(contentView_);
}

const std::shared_ptr<Label>& TableViewHeaderFooterView::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    textLabel_->setFont(Font::system(14));
    textLabel_->setTextColor(Color::white(0.43));
    contentView_->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

void TableViewHeaderFooterView::layoutSubviews() {
  contentView_->setFrame(bounds());
  if (textLabel_) {
    constexpr double kMargin = 15;
    Rect b = bounds();
    // A view narrower than 30 points would otherwise give a negative width.
    double width = std::max(0.0, b.width() - 2 * kMargin);
    double height = textLabel_->intrinsicContentSizeForWidth(width).height;
    // A 17-point label in a 44-point view gets y = 14, rounded from 13.5.
    textLabel_->setFrame({kMargin, std::round((b.height() - height) / 2), width, height});
  }
}

}  // namespace platform
