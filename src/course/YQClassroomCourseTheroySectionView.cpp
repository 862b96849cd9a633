/*
 * Draws a heading as a rounded tag with a label inside; its owner sets the colour and the text.
 * The constructor builds both views and asks for a constraint pass, which places them once.
 */
#include "course/YQClassroomCourseTheroySectionView.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Layer.h"

YQClassroomCourseTheroySectionView::YQClassroomCourseTheroySectionView() {
  setBackgroundColor(platform::Color::clear());
  tagView_ = std::make_shared<platform::View>();
  tagView_->setBackgroundColor(platform::Color::rgb(232, 255, 209));
  tagView_->layer().setCornerRadius(20);
  tagView_->setClipsToBounds(true);
  dateLabel_ = std::make_shared<platform::Label>("0-1个月");
  dateLabel_->setFont(platform::Font::system(18, platform::FontWeight::Semibold));
  dateLabel_->setTextColor(platform::Color::rgb(106, 154, 57));
  addSubview(tagView_);
  tagView_->addSubview(dateLabel_);
  setNeedsUpdateConstraints();
}

void YQClassroomCourseTheroySectionView::updateConstraints() {
  // Later passes stop here, since makeConstraints would add the same constraints again.
  if (constrained_) return;
  constrained_ = true;
  tagView_->makeConstraints([](platform::ConstraintMaker& make) {
    make.centerY().equalTo(0);
    // With a corner radius of 20, the shift hides the rounded end and leaves 110 of the 130 points
    // visible.
    make.left().equalTo(-20);
    make.height().equalTo(40);
    make.width().equalTo(130);
  });
  dateLabel_->makeConstraints([](platform::ConstraintMaker& make) {
    make.left().equalTo(35);
    make.right().equalTo(0);
    make.centerY().equalTo(0);
  });
}

void YQClassroomCourseTheroySectionView::setTagColor(const platform::Color& color) {
  tagView_->setBackgroundColor(color);
}

void YQClassroomCourseTheroySectionView::setDateString(std::optional<std::string> text) {
  // Keeps the optional, so dateString() still tells no text from an empty one.
  dateString_ = std::move(text);
  dateLabel_->setText(dateString_.value_or(""));
}
