/*
 * Shows an article as a row: a square cover, a title beside it, and a line with the author, views
 * and likes level with the cover's bottom. The constructor sets constraints once, and later
 * changes only replace the contents. Setting an article and preparing for reuse share one filling
 * step, which takes null as the blank row.
 */
#include "bookshelf/YQBookshelfArticleOfBookCell.h"

#include <cmath>

#include "platform/base/Numbers.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"

namespace {
std::shared_ptr<platform::Label> label(double size, double red, double green, double blue) {
  auto made = std::make_shared<platform::Label>();
  made->setFont(platform::Font::system(size));
  made->setTextColor(platform::Color::rgb(red, green, blue));
  return made;
}

// Rounds to the nearest whole number, halves away from zero: 2.5 reads "3". A missing count gives
// empty text, not "0".
std::string countText(const records::Number& count) {
  // A count no whole number holds (not finite, beyond 64 bits) reads as none.
  const auto whole = count ? platform::Numbers::whole<long long>(std::round(*count)) : std::nullopt;
  return whole ? std::to_string(*whole) : "";
}
}  // namespace

YQBookshelfArticleOfBookCell::YQBookshelfArticleOfBookCell(platform::TableViewCellStyle style,
                                                           std::string identifier)
    : YQBookshelfArticleOfBookCell(style, std::move(identifier), 80, 118) {}

// The two measures are not derived from each other, so a caller with a larger cover must pass a
// matching larger inset, or the title will wrap for a width it does not have.
YQBookshelfArticleOfBookCell::YQBookshelfArticleOfBookCell(platform::TableViewCellStyle style,
                                                           std::string identifier, double coverSide,
                                                           double titleInset)
    : TableViewCell(style, std::move(identifier)),
      titleInset_(titleInset),
      coverView_(std::make_shared<platform::ImageView>()),
      titleLabel_(label(15, 0x1A, 0x1A, 0x1A)),
      nameLabel_(label(12, 0x41, 0x9F, 0xE1)),
      viewIcon_(std::make_shared<platform::ImageView>(platform::Image::named("public-views"))),
      viewLabel_(label(13, 0x80, 0x80, 0x80)),
      likeIcon_(std::make_shared<platform::ImageView>(platform::Image::named("public-like"))),
      likeLabel_(label(13, 0x80, 0x80, 0x80)) {
  titleLabel_->setNumberOfLines(3);
  titleLabel_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  // All views join the content view before any constraint is made, since the constraints below
  // relate them to one another.
  for (const auto& view : std::initializer_list<platform::ViewPtr>{
           coverView_, titleLabel_, nameLabel_, viewIcon_, viewLabel_, likeIcon_, likeLabel_}) {
    contentView()->addSubview(view);
  }
  coverView_->makeConstraints([coverSide](platform::ConstraintMaker& make) {
    make.top().equalTo(10);
    make.left().equalTo(10);
    // Together with the top and the side this asks for a row of 10 + 80 + 10 = 100 with the
    // standard cover. The priority is below required, so in a row of another height this line
    // gives way and the cover stays square.
    make.bottom().equalTo(-10).priorityHigh();
    make.size().equalTo(platform::Size{coverSide, coverSide});
  });
  auto cover = coverView_;
  titleLabel_->makeConstraints([cover](platform::ConstraintMaker& make) {
    make.top().equalTo(10);
    make.left().equalTo(cover->rightAnchor()).offset(13);
    make.right().equalTo(-10);
  });
  nameLabel_->makeConstraints([cover](platform::ConstraintMaker& make) {
    make.left().equalTo(cover->rightAnchor()).offset(13);
    make.bottom().equalTo(cover->bottomAnchor());
  });
  auto name = nameLabel_;
  // Each item on this line starts at the right edge of the one before, so a longer name or count
  // pushes the rest to the right. The counts and the like icon are centred on this icon, which
  // alone is tied to the cover's bottom.
  viewIcon_->makeConstraints([cover, name](platform::ConstraintMaker& make) {
    make.left().equalTo(name->rightAnchor()).offset(20);
    make.bottom().equalTo(cover->bottomAnchor()).offset(-3);
  });
  auto views = viewIcon_;
  viewLabel_->makeConstraints([views](platform::ConstraintMaker& make) {
    make.left().equalTo(views->rightAnchor()).offset(3);
    make.centerY().equalTo(views);
  });
  auto viewCount = viewLabel_;
  likeIcon_->makeConstraints([views, viewCount](platform::ConstraintMaker& make) {
    make.left().equalTo(viewCount->rightAnchor()).offset(16);
    make.centerY().equalTo(views);
  });
  auto likes = likeIcon_;
  likeLabel_->makeConstraints([views, likes](platform::ConstraintMaker& make) {
    make.left().equalTo(likes->rightAnchor()).offset(3);
    make.centerY().equalTo(views);
  });
}

void YQBookshelfArticleOfBookCell::setArticle(std::shared_ptr<YQArticleOfBookModel> article) {
  // An article equal to the one held is skipped, which spares a new image request and layout. A
  // record changed in place equals itself, so pass a new record to show a change. Null is not
  // skipped and blanks the row.
  if (article && article_ && *article == *article_) return;
  article_ = std::move(article);
  fill(article_);
}

// Every view is written on each call, with the placeholder or empty text where a value is missing,
// so nothing of the previous article remains.
void YQBookshelfArticleOfBookCell::fill(const std::shared_ptr<YQArticleOfBookModel>& article) {
  platform::ImageLoader::shared().setImage(coverView_,
                                           article ? article->cover_thumb : std::nullopt,
                                           platform::Image::named("reader-club-image-placeholder"));
  titleLabel_->setText(article ? article->title.value_or("") : "");
  nameLabel_->setText(article ? article->user_name.value_or("") : "");
  viewLabel_->setText(article ? countText(article->click) : "");
  likeLabel_->setText(article ? countText(article->praise) : "");
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

void YQBookshelfArticleOfBookCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  // Must be cleared along with the views: if the old article were still held, setting an equal one
  // next would be skipped and the row would stay blank.
  article_ = nullptr;
  fill(nullptr);
}

void YQBookshelfArticleOfBookCell::layoutSubviews() {
  // Set before the base layout, because the title's line breaks, and so its height, depend on this
  // width. On a display 375 wide with the standard inset it is 375 - 118 = 257. It follows the
  // display, not the cell's own width.
  titleLabel_->setPreferredMaxLayoutWidth(platform::Display::main().size().width - titleInset_);
  TableViewCell::layoutSubviews();
}
