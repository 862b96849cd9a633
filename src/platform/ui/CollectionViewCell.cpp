/*
 * Keeps a cell's views stacked as background, selected background, then content, all stretched to
 * its bounds. The selected and highlighted flags both feed showSelection(), which shows the
 * selected background while either is set. A tap is handed to the enclosing collection, and the
 * cell does not change its own selection here.
 */
#include "platform/ui/CollectionViewCell.h"

#include "platform/base/ScreenChanges.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureRecognizer.h"

namespace platform {

CollectionViewCell::CollectionViewCell() : contentView_(std::make_shared<View>()) {
  addSubview(contentView_);
  // The handler captures nothing and finds the cell through the recognizer's view, so it holds no
  // pointer to the cell.
  addGestureRecognizer(std::make_shared<TapGestureRecognizer>([](GestureRecognizer& g) {
    if (auto* self = dynamic_cast<CollectionViewCell*>(g.view().get())) self->tapped();
  }));
}

void CollectionViewCell::setBackgroundView(ViewPtr view) {
  ScreenChanges::mark();
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(ViewPtr view) {
  ScreenChanges::mark();
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  // Index 1 is just above the background; without one, index 0 still keeps it below the content.
  if (selectedBackgroundView_) insertSubview(selectedBackgroundView_, backgroundView_ ? 1 : 0);
  // The new view must take on the current state, or it would show on an unselected cell.
  showSelection();
  setNeedsLayout();
}

void CollectionViewCell::setSelected(bool selected) {
  ScreenChanges::mark();
  selected_ = selected;
  showSelection();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
  ScreenChanges::mark();
  highlighted_ = highlighted;
  showSelection();
}

void CollectionViewCell::showSelection() {
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!selected_ && !highlighted_);
}

void CollectionViewCell::layoutSubviews() {
  for (auto* view : {&contentView_, &backgroundView_, &selectedBackgroundView_}) {
    if (*view) (*view)->setFrame(bounds());
  }
}

void CollectionViewCell::tapped() {
  // Only a direct superview counts; elsewhere the tap does nothing.
  if (auto* collection = dynamic_cast<CollectionView*>(superview().get())) {
    collection->cellWasTapped(*this);
  }
}

void CollectionViewCell::describe(std::vector<std::string>& facts) const {
  CollectionReusableView::describe(facts);
  if (selected_) facts.push_back("selected");
}

}  // namespace platform
