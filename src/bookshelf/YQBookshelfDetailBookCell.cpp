/*
 * Shows the head of a book's detail and works out how tall its parts are. setBook stores the
 * record, fills the views and then calls renewConstraints, which chooses one of two arrangements
 * by the measured height of the name. The constraints form an unbroken chain from the top of the
 * content view to its bottom, so a caller can fill a cell and ask the layout for its height. The
 * static height methods measure with the same fonts, widths and attributes as the labels use.
 */
#include "bookshelf/YQBookshelfDetailBookCell.h"

#include <limits>

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextMetrics.h"

namespace {
constexpr double kFrameWidth = 91;
constexpr double kFrameHeight = 100;

double screenWidth() { return platform::Display::main().size().width; }
// Used for the label's wrapping as well as for nameHeight(), so both break the name into the same
// lines.
double nameWidth() { return screenWidth() - 125; }
// Narrower than the label's laid-out width, which is the screen less 12 on each side: 345 against
// 351 on a 375 wide screen.
double introductionWidth() { return screenWidth() - 30; }

std::shared_ptr<platform::Label> label(const platform::Font& font, const platform::Color& color) {
  auto made = std::make_shared<platform::Label>();
  made->setFont(font);
  made->setTextColor(color);
  return made;
}
}  // namespace

YQBookshelfDetailBookCell::YQBookshelfDetailBookCell()
    : bookView_(std::make_shared<platform::View>()),
      coverView_(std::make_shared<platform::ImageView>()),
      nameLabel_(label(yq_title(), yq_titleColor())),
      authorLabel_(label(yq_sub_content(), yq_contentColor())),
      painterLabel_(label(yq_sub_content(), yq_contentColor())),
      descLabel_(label(yq_comment(), yq_contentColor())),
      serviceLabel_(label(yq_content(), yq_titleColor())),
      lineView_(std::make_shared<platform::View>()) {
  bookView_->layer().setBorderWidth(0.5);
  bookView_->layer().setBorderColor(yq_lineColor());
  // A square cover is laid out wider than the frame; clipping cuts off what sticks out.
  bookView_->setClipsToBounds(true);
  bookView_->addSubview(coverView_);
  nameLabel_->setNumberOfLines(0);
  nameLabel_->setLineBreakMode(platform::LineBreakMode::WordWrap);
  nameLabel_->setPreferredMaxLayoutWidth(nameWidth());
  descLabel_->setNumberOfLines(0);
  descLabel_->setPreferredMaxLayoutWidth(introductionWidth());
  serviceLabel_->setText("在线资源");
  lineView_->setBackgroundColor(yq_lineColor());
  for (const auto& view :
       std::initializer_list<platform::ViewPtr>{bookView_, nameLabel_, authorLabel_, painterLabel_,
                                                descLabel_, serviceLabel_, lineView_}) {
    contentView()->addSubview(view);
  }
}

// Shared by setBook, which shows the text, and introductionHeight, which measures it; a change
// made for just one of them would make the reserved height wrong.
platform::TextAttributes YQBookshelfDetailBookCell::introductionAttributes() {
  platform::ParagraphStyle paragraph;
  paragraph.lineSpacing = 5;
  paragraph.lineBreakMode = platform::LineBreakMode::WordWrap;
  platform::TextAttributes attributes;
  attributes.font = yq_sub_content();
  attributes.foregroundColor = yq_contentColor();
  attributes.paragraphStyle = paragraph;
  return attributes;
}

double YQBookshelfDetailBookCell::nameHeight(const YQBookOfBookshelfModel& book) {
  return platform::TextMetrics::boundingSize(book.bookname.value_or(""), yq_title(), nameWidth())
             .height +
         2;
}

double YQBookshelfDetailBookCell::introductionHeight(const YQBookOfBookshelfModel& book) {
  // For double this is the smallest positive normal value, not a negative one: in effect no
  // height, yet still above zero, so the label keeps its place in the vertical chain.
  if (!book.book_brief || book.book_brief->empty()) return std::numeric_limits<double>::min();
  const platform::AttributedString text(*book.book_brief, introductionAttributes());
  return platform::TextMetrics::boundingSize(text, yq_sub_content(), introductionWidth()).height +
         2;
}

void YQBookshelfDetailBookCell::setBook(std::shared_ptr<YQBookOfBookshelfModel> book) {
  book_ = std::move(book);
  // Without a book the views keep what they show, and renewConstraints, which dereferences book_,
  // is not reached.
  if (!book_) return;
  platform::ImageLoader::shared().setImage(coverView_, book_->bookshelf_img);
  nameLabel_->setText(book_->bookname.value_or(""));
  if (!YQTool::isEmptyString(book_->author_name)) {
    authorLabel_->setText("作者：" + *book_->author_name);
  }
  if (!YQTool::isEmptyString(book_->drawer_name)) {
    painterLabel_->setText("绘者：" + *book_->drawer_name);
  }
  if (!YQTool::isEmptyString(book_->book_brief)) {
    descLabel_->setAttributedText(
        platform::AttributedString(*book_->book_brief, introductionAttributes()));
  }
  const bool anyService =
      book_->is_audio || book_->is_content || book_->is_course || book_->is_video;
  // Only the visibility changes: renewConstraints pins heading and rule either way, so their space
  // stays in the cell's height.
  serviceLabel_->setHidden(!anyService);
  lineView_->setHidden(!anyService);
  renewConstraints();
}

// Needs a book in book_. Constraints are remade rather than added, because the same cell may be
// filled many times and the two arrangements contradict each other.
void YQBookshelfDetailBookCell::renewConstraints() {
  const auto& book = *book_;
  auto frame = bookView_;
  frame->remakeConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(20);
    make.left().equalTo(10);
    make.size().equalTo(platform::Size{kFrameWidth, kFrameHeight});
  });
  const auto imageSize = YQTool::imageSizeFromURL(book.bookshelf_img.value_or(""));
  coverView_->remakeConstraints([&](platform::ConstraintMaker& make) {
    // Without a usable height there is no ratio to compute, and the cover simply fills the frame.
    // The check also keeps the divisions below away from zero.
    if (imageSize.height > 0) {
      // The longer side decides the scale. A 200 x 100 image becomes 91 x 45.5 and a 100 x 200 one
      // 50 x 100. A square one counts as not wide and becomes 100 x 100, so 4.5 on each side falls
      // outside the 91 wide frame.
      const bool wide = imageSize.width > imageSize.height;
      make.center().equalTo(frame);
      make.size().equalTo(
          wide ? platform::Size{kFrameWidth, kFrameWidth * imageSize.height / imageSize.width}
               : platform::Size{kFrameHeight * imageSize.width / imageSize.height, kFrameHeight});
    } else {
      make.edges().equalTo(frame);
    }
  });
  nameLabel_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(21);
    make.left().equalTo(frame->rightAnchor()).offset(13);
    make.right().equalTo(-12);
  });
  const double introduction = introductionHeight(book);
  auto author = authorLabel_;
  auto painter = painterLabel_;
  // The name starts at 21 and the frame ends at 20 + 100 = 120. A name of 60 ends at 81 and leaves
  // 39 for the two lines beside the cover; a taller one sends them below it, side by side.
  if (nameHeight(book) > kNameHeightBesideCover) {
    author->remakeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(frame->bottomAnchor()).offset(18);
      make.left().equalTo(12);
    });
    painter->remakeConstraints([&](platform::ConstraintMaker& make) {
      make.left().equalTo(author->rightAnchor()).offset(10);
      make.top().equalTo(frame->bottomAnchor()).offset(18);
    });
    descLabel_->remakeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(author->bottomAnchor()).offset(10);
      make.left().equalTo(12);
      make.right().equalTo(-12);
      make.height().equalTo(introduction);
    });
  } else {
    // Beside the cover the lines stack upwards: the illustrator ends level with the frame and the
    // author sits 6 above.
    painter->remakeConstraints([&](platform::ConstraintMaker& make) {
      make.left().equalTo(frame->rightAnchor()).offset(13);
      make.right().equalTo(-12);
      make.bottom().equalTo(frame->bottomAnchor());
    });
    author->remakeConstraints([&](platform::ConstraintMaker& make) {
      make.left().equalTo(frame->rightAnchor()).offset(13);
      make.right().equalTo(-12);
      make.bottom().equalTo(painter->topAnchor()).offset(-6);
    });
    descLabel_->remakeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(frame->bottomAnchor()).offset(18);
      make.left().equalTo(12);
      make.right().equalTo(-12);
      make.height().equalTo(introduction);
    });
  }
  auto desc = descLabel_;
  serviceLabel_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(desc->bottomAnchor()).offset(30);
    make.left().equalTo(12);
    make.right().equalTo(-12);
  });
  auto heading = serviceLabel_;
  lineView_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(heading->bottomAnchor()).offset(7);
    make.left().equalTo(12);
    make.right().equalTo(0);
    make.height().equalTo(0.5);
    // This last pin closes the chain from top to bottom; without it the content would not
    // determine the cell's height.
    make.bottom().equalTo(0);
  });
  layoutIfNeeded();
}
