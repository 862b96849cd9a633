/*
 * Lays out one episode row and redraws it from three values: the album, the current flag and the
 * index. Each setter stores its value and calls updateViews, which derives all texts and colours
 * afresh, so the setters may be called in any order. Reuse puts the three values back to their
 * defaults through the same path.
 */
#include "player/DUDurodiAlbumCell.h"

#include "foundation/YQTheme.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

using platform::Color;

namespace {
const Color kLockedText = Color::white(0.298);
const Color kPlainText = Color::white(0.8);
const Color kPlainLine = Color::white(0.502);
const Color kCurrentLine = Color::rgb(151, 49, 49);
}  // namespace

DUDurodiAlbumCell::DUDurodiAlbumCell(platform::TableViewCellStyle style, std::string identifier)
    : TableViewCell(style, std::move(identifier)) {
  setBackgroundColor(Color::clear());
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  numLabel_ = std::make_shared<platform::Label>();
  numLabel_->setFont(platform::Font::system(15));
  numLabel_->setTextColor(kPlainText);
  nameLabel_ = std::make_shared<platform::Label>();
  nameLabel_->setFont(platform::Font::system(15));
  nameLabel_->setTextColor(kPlainText);
  lockedView_ = std::make_shared<platform::ImageView>();
  lockedView_->setImage(platform::Image::named("public-resource-locked-2"));
  lockedView_->setHidden(true);
  lineView_ = std::make_shared<platform::View>();
  lineView_->setBackgroundColor(kCurrentLine);
  // The views must share a parent before the constraints are made, because the lock is aligned to
  // the number label's centre.
  for (const auto& view : std::vector<std::shared_ptr<platform::View>>{numLabel_, nameLabel_,
                                                                       lockedView_, lineView_}) {
    contentView()->addSubview(view);
  }
  // A local copy lets the lambda hold the label itself rather than the cell.
  auto num = numLabel_;
  numLabel_->makeConstraints([](platform::ConstraintMaker& make) {
    make.left().equalTo(15);
    make.centerY().equalTo(0);
  });
  nameLabel_->makeConstraints([](platform::ConstraintMaker& make) {
    // The insets are fixed, so the title keeps the same width whether or not the lock is shown.
    make.left().equalTo(47);
    make.right().equalTo(-44);
    make.centerY().equalTo(0);
  });
  lockedView_->makeConstraints([num](platform::ConstraintMaker& make) {
    make.right().equalTo(-13);
    make.centerY().equalTo(num->centerYAnchor());
  });
  lineView_->makeConstraints([](platform::ConstraintMaker& make) {
    make.left().equalTo(15);
    make.right().equalTo(0);
    make.bottom().equalTo(0);
    make.height().equalTo(0.5);
  });
}

void DUDurodiAlbumCell::setAlbum(std::shared_ptr<DUDurodiAlbumsModel> album) {
  album_ = std::move(album);
  updateViews();
}

void DUDurodiAlbumCell::setIsCurrentAlbum(bool current) {
  isCurrentAlbum_ = current;
  updateViews();
}

void DUDurodiAlbumCell::setIndex(long index) {
  index_ = index;
  updateViews();
}

// Clears the album as well, so a recycled row does not show the previous episode's title, lock or
// highlight until the setters run.
void DUDurodiAlbumCell::prepareForReuse() {
  isCurrentAlbum_ = false;
  album_.reset();
  index_ = 0;
  updateViews();
}

void DUDurodiAlbumCell::updateViews() {
  // Pads to two digits: 7 reads "07" and 12 reads "12". The padding expects an index that is not
  // negative.
  numLabel_->setText((index_ <= 9 ? "0" : "") + std::to_string(index_));
  nameLabel_->setText(album_ && album_->title ? *album_->title : "");
  const bool locked = album_ && album_->locked;
  lockedView_->setHidden(!locked);
  Color text = kPlainText;
  Color line = kPlainLine;
  // The lock is tested first, so a locked episode that is also current keeps the dimmed text and
  // the plain line.
  if (locked) {
    text = kLockedText;
  } else if (isCurrentAlbum_) {
    text = yq_themeColor();
    line = kCurrentLine;
  }
  numLabel_->setTextColor(text);
  nameLabel_->setTextColor(text);
  lineView_->setBackgroundColor(line);
}
