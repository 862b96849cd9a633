/*
 * Shows one recommended book and turns a tap on its cover into a callback. A new record stores the
 * size read from the picture's address, then forces a constraint pass that sizes the cover from
 * it. Touches that land on the bare header are let through.
 */
#include "bookshelf/YQBookOfBookshelfOfferView.h"

#include "bookshelf/YQBookCoverSize.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"

YQBookOfBookshelfOfferView::YQBookOfBookshelfOfferView()
    : bookView_(std::make_shared<platform::ImageView>()),
      descLabel_(std::make_shared<platform::Label>()) {
  setBackgroundColor(platform::Color::clear());
  bookView_->setUserInteractionEnabled(true);
  bookView_->addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>([this](platform::GestureRecognizer&) {
        // The recogniser lives in the cover, which lives in this header.
        if (didSelectBooks) didSelectBooks();
      }));
  addSubview(bookView_);
  descLabel_->setText("推荐阅读");
  descLabel_->setFont(platform::Font::system(17));
  descLabel_->setTextColor(platform::Color::rgb(26, 26, 26));
  addSubview(descLabel_);
  // Constraints are only requested here: they need `shared_from_this()`, which works only once a
  // shared pointer owns the view.
  setNeedsUpdateConstraints();
}

void YQBookOfBookshelfOfferView::updateWithModel(
    const std::shared_ptr<YQBookOfBookshelfModel>& book) {
  if (!book || !book->goods_id) return;
  bookView_->setName(book->bookname.value_or(""));
  platform::ImageLoader::shared().setImage(bookView_, book->bookshelf_img,
                                           platform::Image::named("user-bookshelf-default-book"));
  // The size comes from the address text, so the layout does not wait for the picture to load.
  imageSize_ = YQTool::imageSizeFromURL(book->bookshelf_img.value_or(""));
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

void YQBookOfBookshelfOfferView::updateConstraints() {
  auto self = shared_from_this();
  auto cover = bookView_;
  // Zero height means no usable size, and then the cover gets a position but no width or height.
  // `fit` also returns zero for a picture without a positive width, hence the second test below.
  const auto size = imageSize_.height > 0 ? YQBookCoverSize::fit(imageSize_) : platform::Size{};
  bookView_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(self).offset(kCoverTop);
    make.centerX().equalTo(self);
    if (size.height > 0) {
      make.width().equalTo(size.width);
      make.height().equalTo(size.height);
    }
  });
  descLabel_->remakeConstraints([&](platform::ConstraintMaker& make) {
    // The caption hangs from the cover and moves with its height: under a cover 115 high it starts
    // at 69 + 115 + 10 = 194.
    make.top().equalTo(cover->bottomAnchor()).offset(10);
    make.centerX().equalTo(self);
  });
}

platform::View::Ptr YQBookOfBookshelfOfferView::hitTest(platform::Point point) {
  auto hit = CollectionReusableView::hitTest(point);
  return hit.get() == this ? nullptr : hit;
}
