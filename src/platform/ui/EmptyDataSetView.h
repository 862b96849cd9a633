#pragma once

#include <memory>
#include <optional>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace platform {

class ScrollView;
class ImageView;
class Label;

// What the empty-state placeholder of a list shows. Every call has a default (nothing shown).
class EmptyDataSetSource {
 public:
  virtual ~EmptyDataSetSource() = default;
  virtual ImagePtr imageForEmptyDataSet(ScrollView&) { return nullptr; }
  virtual std::optional<AttributedString> titleForEmptyDataSet(ScrollView&) { return std::nullopt; }
  virtual std::optional<AttributedString> descriptionForEmptyDataSet(ScrollView&) {
    return std::nullopt;
  }
  // Moves the placeholder down (positive) or up from the middle of the list.
  virtual double verticalOffsetForEmptyDataSet(ScrollView&) { return 0; }
  // The gap between image, title and description.
  virtual double spaceHeightForEmptyDataSet(ScrollView&) { return 11; }
  virtual std::optional<Color> backgroundColorForEmptyDataSet(ScrollView&) { return std::nullopt; }
};

// What the placeholder asks and tells.
class EmptyDataSetDelegate {
 public:
  virtual ~EmptyDataSetDelegate() = default;
  virtual bool emptyDataSetShouldDisplay(ScrollView&) { return true; }
  virtual bool emptyDataSetShouldAllowTouch(ScrollView&) { return true; }
  virtual bool emptyDataSetShouldAllowScroll(ScrollView&) { return false; }
  virtual void emptyDataSetDidTapView(ScrollView&, View& /*placeholder*/) {}
  virtual void emptyDataSetDidAppear(ScrollView&) {}
  virtual void emptyDataSetDidDisappear(ScrollView&) {}
};

// The placeholder a table or collection shows over its content while it has no rows: image,
// title and description stacked in the middle of the list's visible area, moved by the
// source's vertical offset. A tap on it goes to the delegate.
class EmptyDataSetView : public View {
 public:
  EmptyDataSetView();

  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<Label>& detailLabel() const { return detailLabel_; }
  double verticalOffset() const { return verticalOffset_; }

  // Reads everything from the source (ScrollView::reloadEmptyDataSet).
  void fill(ScrollView& list, EmptyDataSetSource& source);
  // Covers the list's visible area and stacks the parts in its middle.
  void place(ScrollView& list);

 private:
  void tapped();

  std::shared_ptr<View> contentView_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> detailLabel_;
  double verticalOffset_ = 0;
  double space_ = 11;
};

}  // namespace platform
