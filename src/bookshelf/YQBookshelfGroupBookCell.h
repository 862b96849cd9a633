#pragma once

#include <memory>
#include <string>

#include "foundation/YQTool.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "records/YQBookOfBookshelfModel.h"

// One book of a group: its cover with a soft shadow, fitted into the cover box and standing on
// the cell's bottom edge, so covers of different heights stand on one line. A cover whose
// address declares no size takes the proportions of the image it shows. Named by the book's
// name.
class YQBookshelfGroupBookCell : public platform::CollectionViewCell {
 public:
  static std::string reuseIdentifier() { return "YQBookshelfGroupBookCell"; }

  YQBookshelfGroupBookCell();

  const std::shared_ptr<YQBookOfBookshelfModel>& book() const { return book_; }
  void setBook(std::shared_ptr<YQBookOfBookshelfModel> book);
  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  // As the cover's address declares it; zero when it declares none.
  YQTool::Size imageSize() const { return imageSize_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<YQBookOfBookshelfModel> book_;
  std::shared_ptr<platform::ImageView> coverView_;
  YQTool::Size imageSize_;
};
