/*
 * Lays out a shelf cover with a read badge and a check mark, both placed relative to the cover.
 * Filling the cell stores the size read from the picture's address and lays out at once. The edit
 * flag decides whether the check mark is visible, while the cell's selection decides which of its
 * two images shows.
 */
#include "bookshelf/YQBookOfshelfCell.h"

#include "bookshelf/YQBookCoverSize.h"
#include "platform/ui/Color.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"

YQBookOfshelfCell::YQBookOfshelfCell()
    : bookView_(std::make_shared<platform::ImageView>()),
      readedView_(
          std::make_shared<platform::ImageView>(platform::Image::named("user-bookshelf-readed"))),
      selectedView_(std::make_shared<platform::ImageView>(
          platform::Image::named("user-bookshelf-cell-diselected"))) {
  contentView()->setBackgroundColor(platform::Color::clear());
  contentView()->addSubview(bookView_);
  // The badge is a child of the cover, while the check mark belongs to the content view because it
  // reaches past the cover's edges.
  bookView_->addSubview(readedView_);
  readedView_->setHidden(true);
  selectedView_->setHighlightedImage(platform::Image::named("user-bookshelf-cell-selected"));
  selectedView_->setHidden(true);
  contentView()->addSubview(selectedView_);
  setNeedsUpdateConstraints();
}

void YQBookOfshelfCell::setEditable(bool editable) {
  // Only visibility changes; the selection and its highlight stay as they are.
  editable_ = editable;
  selectedView_->setHidden(!editable);
}

void YQBookOfshelfCell::updateWithModel(const std::shared_ptr<YQBookOfBookshelfModel>& book) {
  // Named for whoever taps it, whatever else the record lacks.
  setName(book ? book->bookname.value_or("") : "");
  if (!book || !book->goods_id) return;
  imageSize_ = YQTool::imageSizeFromURL(book->bookshelf_img.value_or(""));
  platform::ImageLoader::shared().setImage(bookView_, book->bookshelf_img,
                                           platform::Image::named("user-bookshelf-default-book"));
  readedView_->setHidden(true);
  setNeedsUpdateConstraints();
  // Runs the pending pass now, so the cover already has its new size when this returns.
  layoutIfNeeded();
}

platform::Size YQBookOfshelfCell::calculateImageSize() const {
  return YQBookCoverSize::fit(imageSize_);
}

void YQBookOfshelfCell::updateConstraints() {
  auto content = contentView();
  auto cover = bookView_;
  const auto declared = imageSize_.height > 0 ? calculateImageSize() : platform::Size{};
  // Used only when the address gave no height. It is the image held at the time of this pass, so a
  // later image counts only when constraints are updated again.
  const auto image = bookView_->image();
  bookView_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.centerX().equalTo(content);
    make.bottom().equalTo(content);
    if (imageSize_.height > 0) {
      make.width().equalTo(declared.width);
      make.height().equalTo(declared.height);
    } else if (image && image->size().height > 0 && image->size().width > 0) {
      // The width is fixed and the height follows the image, without the limit of the cover box:
      // 200 × 300 becomes 90 × 135, or 77 × 115.5 on a narrow screen.
      const double width = YQBookCoverSize::unknownWidth();
      make.width().equalTo(width);
      make.height().equalTo(width * image->size().height / image->size().width);
    }
  });
  readedView_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(cover->topAnchor());
    make.left().equalTo(cover->leftAnchor());
  });
  selectedView_->remakeConstraints([&](platform::ConstraintMaker& make) {
    // The mark starts 11 pt above the cover's top and 11 pt inside its right edge, so it straddles
    // the corner; one 22 pt square would be centred on it.
    make.top().equalTo(cover->topAnchor()).offset(-11);
    make.left().equalTo(cover->rightAnchor()).offset(-11);
  });
}

void YQBookOfshelfCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  // Layout takes the highlight from the selection again, so the two agree after each pass.
  selectedView_->setHighlighted(isSelected());
}

void YQBookOfshelfCell::setSelected(bool selected) {
  CollectionViewCell::setSelected(selected);
  selectedView_->setHighlighted(selected);
  setNeedsLayout();
}

void YQBookOfshelfCell::prepareForReuse() {
  CollectionViewCell::prepareForReuse();
  // Edit mode does not survive reuse: whoever fills a reused cell while editing must call
  // `setEditable(true)` again.
  setEditable(false);
}
