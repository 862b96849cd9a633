/*
 * Lays out a course row once, in the constructor, and afterwards only swaps its contents.
 * setCourse compares the new record with the one held, then loads the cover and sets both texts;
 * prepareForReuse goes through the same method with no course to empty the row.
 */
#include "bookshelf/YQBookshelfCourseCell.h"

#include "foundation/YQTheme.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageLoader.h"

YQBookshelfCourseCell::YQBookshelfCourseCell(platform::TableViewCellStyle style,
                                             std::string identifier)
    : TableViewCell(style, std::move(identifier)),
      coverView_(std::make_shared<platform::ImageView>()),
      titleLabel_(std::make_shared<platform::Label>()),
      descLabel_(std::make_shared<platform::Label>()) {
  titleLabel_->setFont(yq_sub_title());
  titleLabel_->setTextColor(yq_titleColor());
  titleLabel_->setNumberOfLines(1);
  titleLabel_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  descLabel_->setFont(yq_comment());
  descLabel_->setTextColor(yq_sub_contentColor());
  descLabel_->setLineBreakMode(platform::LineBreakMode::WordWrap);
  descLabel_->setNumberOfLines(3);
  // 127 is what the row spends beside the text: 12 left margin, 90 cover, 13 gap and 12 right
  // margin. A 375 wide screen leaves 248.
  descLabel_->setPreferredMaxLayoutWidth(platform::Display::main().size().width - 127);
  contentView()->addSubview(coverView_);
  contentView()->addSubview(titleLabel_);
  contentView()->addSubview(descLabel_);
  coverView_->makeConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(12);
    make.left().equalTo(12);
    // Top margin, cover and bottom margin add up to 12 + 90 + 12 = 114. Below required priority,
    // this pin can give way when the row has another height.
    make.bottom().equalTo(-12).priorityHigh();
    make.size().equalTo(platform::Size{90, 90});
  });
  auto cover = coverView_;
  titleLabel_->makeConstraints([cover](platform::ConstraintMaker& make) {
    make.top().equalTo(15);
    make.left().equalTo(cover->rightAnchor()).offset(13);
    make.right().equalTo(-12);
  });
  auto title = titleLabel_;
  descLabel_->makeConstraints([cover, title](platform::ConstraintMaker& make) {
    make.top().equalTo(title->bottomAnchor()).offset(12);
    make.left().equalTo(cover->rightAnchor()).offset(13);
    make.right().equalTo(-12);
  });
}

void YQBookshelfCourseCell::setCourse(std::shared_ptr<YQOfferCourseModel> course) {
  // Records are compared by value, so an equal one is dropped and course() keeps returning the
  // earlier object. A null on either side skips this shortcut.
  if (course && course_ && *course == *course_) return;
  course_ = std::move(course);
  platform::ImageLoader::shared().setImage(coverView_,
                                           course_ ? course_->course_img_thumb : std::nullopt);
  titleLabel_->setText(course_ ? course_->course_name.value_or("") : "");
  descLabel_->setText(course_ ? course_->introduce.value_or("") : "");
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

void YQBookshelfCourseCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  // Forgetting the course also makes the next setCourse fill the row, even with an equal record.
  setCourse(nullptr);
}
