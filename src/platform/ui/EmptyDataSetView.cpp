/*
 * Shows a placeholder for a list: an image, a title and a detail text, stacked and centred. fill()
 * takes the content, spacing and touch setting from the source and delegate, and place() then
 * measures the parts left visible and sets the frames. Call fill() first, since place() relies on
 * the hidden flags, offset and spacing it stores. Taps are passed to the delegate of the list that
 * is the direct superview.
 */
#include "platform/ui/EmptyDataSetView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace platform {

namespace {
constexpr double kSideMargin = 15;
}

EmptyDataSetView::EmptyDataSetView()
    : contentView_(std::make_shared<View>()),
      imageView_(std::make_shared<ImageView>()),
      titleLabel_(std::make_shared<Label>()),
      detailLabel_(std::make_shared<Label>()) {
  setName("empty-state");
  addSubview(contentView_);
  contentView_->setUserInteractionEnabled(false);
  for (auto& label : {titleLabel_, detailLabel_}) {
    label->setNumberOfLines(0);
    label->setTextAlignment(TextAlignment::Center);
  }
  titleLabel_->setFont(Font::system(27));
  titleLabel_->setTextColor(Color::white(0.6));
  detailLabel_->setFont(Font::system(17));
  detailLabel_->setTextColor(Color::white(0.6));
  contentView_->addSubview(imageView_);
  contentView_->addSubview(titleLabel_);
  contentView_->addSubview(detailLabel_);
  // shared_from_this() can't be used in a constructor, so the callback finds this view through the
  // recognizer.
  addGestureRecognizer(std::make_shared<TapGestureRecognizer>([](GestureRecognizer& g) {
    if (auto* self = dynamic_cast<EmptyDataSetView*>(g.view().get())) self->tapped();
  }));
}

void EmptyDataSetView::fill(ScrollView& list, EmptyDataSetSource& source) {
  auto image = source.imageForEmptyDataSet(list);
  imageView_->setImage(image);
  imageView_->setHidden(!image);
  auto title = source.titleForEmptyDataSet(list);
  if (title) titleLabel_->setAttributedText(*title);
  // Without a title the label keeps its former text, so hiding it is what keeps stale text off the
  // screen and out of place().
  titleLabel_->setHidden(!title || title->empty());
  auto detail = source.descriptionForEmptyDataSet(list);
  if (detail) detailLabel_->setAttributedText(*detail);
  detailLabel_->setHidden(!detail || detail->empty());
  verticalOffset_ = source.verticalOffsetForEmptyDataSet(list);
  space_ = source.spaceHeightForEmptyDataSet(list);
  setBackgroundColor(source.backgroundColorForEmptyDataSet(list));
  auto delegate = list.emptyDataSetDelegate();
  // Touches are allowed unless a delegate refuses them.
  setUserInteractionEnabled(!delegate || delegate->emptyDataSetShouldAllowTouch(list));
}

void EmptyDataSetView::place(ScrollView& list) {
  Rect visible = list.bounds();
  setFrame(visible);
  // A list 375 wide leaves 345; one narrower than both margins gives 0, not a negative width.
  double width = std::max(0.0, visible.width() - 2 * kSideMargin);
  // Stack the shown parts, centred, one under the other.
  std::vector<std::pair<View*, Size>> parts;
  if (!imageView_->isHidden())
    parts.push_back({imageView_.get(), imageView_->intrinsicContentSize()});
  for (Label* label : {titleLabel_.get(), detailLabel_.get()}) {
    if (label->isHidden()) continue;
    Size s = label->intrinsicContentSizeForWidth(width);
    parts.push_back({label, {std::min(width, s.width), s.height}});
  }
  double height = 0;
  for (auto& [view, size] : parts) height += size.height;
  // Gaps lie only between parts. The check matters because size() is unsigned and 0 - 1 would wrap
  // to a huge number.
  if (!parts.empty()) height += space_ * static_cast<double>(parts.size() - 1);
  double y = 0;
  for (auto& [view, size] : parts) {
    // Coordinates are relative to contentView_, which already carries the side margin.
    view->setFrame({std::round((width - size.width) / 2), y, size.width, size.height});
    y += size.height + space_;
  }
  // In a height of 600, parts of 100 and 50 with a space of 10 make 160, so the top is 220; an
  // offset of -20 lifts it to 200.
  double top = std::round((visible.height() - height) / 2 + verticalOffset_);
  contentView_->setFrame({kSideMargin, top, width, height});
}

void EmptyDataSetView::tapped() {
  auto list = std::dynamic_pointer_cast<ScrollView>(superview());
  if (!list) return;
  if (auto delegate = list->emptyDataSetDelegate()) delegate->emptyDataSetDidTapView(*list, *this);
}

}  // namespace platform
