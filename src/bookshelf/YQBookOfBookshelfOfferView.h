#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/YQTool.h"
#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "records/YQBookOfBookshelfModel.h"

// The grid's header with the recommended book: its cover 69 pt below the top (the search bar
// lies above it), sized as a shelf cover, and the caption "推荐阅读" under it. A tap on the
// cover runs `didSelectBooks`. Only the cover takes touches: the rest of the header lies over
// the search bar, which takes its own.
class YQBookOfBookshelfOfferView : public platform::CollectionReusableView {
 public:
  static std::string reuseIdentifier() { return "YQBookOfBookshelfOfferView"; }
  static constexpr double kCoverTop = 69;

  YQBookOfBookshelfOfferView();

  const std::shared_ptr<platform::ImageView>& bookView() const { return bookView_; }
  const std::shared_ptr<platform::Label>& descLabel() const { return descLabel_; }
  YQTool::Size imageSize() const { return imageSize_; }
  std::function<void()> didSelectBooks;

  // A record without `goods_id` leaves the header as it was.
  void updateWithModel(const std::shared_ptr<YQBookOfBookshelfModel>& book);
  void updateConstraints() override;
  Ptr hitTest(platform::Point point) override;

 private:
  std::shared_ptr<platform::ImageView> bookView_;
  std::shared_ptr<platform::Label> descLabel_;
  YQTool::Size imageSize_;
};
