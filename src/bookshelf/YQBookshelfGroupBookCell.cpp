/*
 * Places one book's cover in a grid cell in two steps. Assigning a book reads the size declared in
 * the cover's address and starts the image load; layout then uses that size, or the shown image's
 * own when none is declared. The load's callback only asks for another layout, so sizing stays in
 * one place.
 */
#include "bookshelf/YQBookshelfGroupBookCell.h"

#include "bookshelf/YQBookCoverSize.h"
#include "platform/base/Weakly.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Layer.h"

YQBookshelfGroupBookCell::YQBookshelfGroupBookCell()
    : coverView_(std::make_shared<platform::ImageView>()) {
  auto& layer = coverView_->layer();
  layer.setShadowColor(platform::Color::black().withAlpha(0.2));
  layer.setShadowOffset({0, 2});
  layer.setShadowOpacity(0.9);
  layer.setShadowRadius(1);
  // The shadow falls outside the cover's bounds and masking would cut it off.
  layer.setMasksToBounds(false);
  contentView()->addSubview(coverView_);
}

void YQBookshelfGroupBookCell::setBook(std::shared_ptr<YQBookOfBookshelfModel> book) {
  book_ = std::move(book);
  const auto address = book_ ? book_->bookshelf_img : std::nullopt;
  setName(book_ ? book_->bookname.value_or("") : "");
  imageSize_ = YQTool::imageSizeFromURL(address.value_or(""));
  // Needs a cell already owned by a shared pointer. The callback holds it weakly, so a pending
  // load does not keep it alive.
  auto self = std::static_pointer_cast<YQBookshelfGroupBookCell>(shared_from_this());
  // A cover of undeclared size is sized again once its picture has arrived.
  platform::ImageLoader::shared().setImage(
      coverView_, address, platform::Image::named("user-bookshelf-default-book"), nullptr,
      platform::weakly(self,
                       [](YQBookshelfGroupBookCell& cell, auto&&...) { cell.setNeedsLayout(); }));
  setNeedsLayout();
}

void YQBookshelfGroupBookCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  platform::Size size;
  if (imageSize_.height > 0) {
    size = YQBookCoverSize::fit(imageSize_);
  } else if (const auto& image = coverView_->image()) {
    size = YQBookCoverSize::fit({image->size().width, image->size().height});
  }
  // A 60 by 100 cover in a 90 by 125 cell lands at x 15, y 25.
  const auto bounds = contentView()->bounds();
  coverView_->setFrame(
      {bounds.midX() - size.width / 2, bounds.maxY() - size.height, size.width, size.height});
}
