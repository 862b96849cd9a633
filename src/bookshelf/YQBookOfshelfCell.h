#pragma once

#include <memory>
#include <string>

#include "foundation/YQTool.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "records/YQBookOfBookshelfModel.h"

// A book on the shelf: its cover standing on the cell's bottom edge, sized from the size its
// address declares (else from the image it holds), and in edit mode a check mark at the
// cover's top-right corner that follows the cell's selection. Named by the book's name.
class YQBookOfshelfCell : public platform::CollectionViewCell {
 public:
  static std::string reuseIdentifier() { return "YQBookOfshelfCell"; }

  YQBookOfshelfCell();

  const std::shared_ptr<platform::ImageView>& bookView() const { return bookView_; }
  const std::shared_ptr<platform::ImageView>& readedView() const { return readedView_; }
  const std::shared_ptr<platform::ImageView>& selectedView() const { return selectedView_; }
  bool editable() const { return editable_; }
  void setEditable(bool editable);
  YQTool::Size imageSize() const { return imageSize_; }

  // A record without `goods_id` leaves the cell as it was.
  void updateWithModel(const std::shared_ptr<YQBookOfBookshelfModel>& book);
  // The cover fitted into the cover box at the proportions of `imageSize`.
  platform::Size calculateImageSize() const;

  void setSelected(bool selected) override;
  void prepareForReuse() override;
  void updateConstraints() override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::ImageView> bookView_;
  std::shared_ptr<platform::ImageView> readedView_;
  std::shared_ptr<platform::ImageView> selectedView_;
  bool editable_ = false;
  YQTool::Size imageSize_;
};
