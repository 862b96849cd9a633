#pragma once

#include <memory>

#include "platform/ui/CollectionReusableView.h"

namespace platform {

// An item of a collection. Screens put their views in the content view; a tap on the item goes
// to its collection, which selects it.
class CollectionViewCell : public CollectionReusableView {
 public:
  CollectionViewCell();

  const std::shared_ptr<View>& contentView() const { return contentView_; }
  const ViewPtr& backgroundView() const { return backgroundView_; }
  void setBackgroundView(ViewPtr view);
  const ViewPtr& selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(ViewPtr view);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);

  void layoutSubviews() override;
  void describe(std::vector<std::string>& facts) const override;

 private:
  void tapped();
  void showSelection();

  std::shared_ptr<View> contentView_;
  ViewPtr backgroundView_;
  ViewPtr selectedBackgroundView_;
  bool selected_ = false;
  bool highlighted_ = false;
};

using CollectionViewCellPtr = std::shared_ptr<CollectionViewCell>;

}  // namespace platform
