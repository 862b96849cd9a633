/*
 * Shows one sentence in a table row whose height follows its wrapped text. The label is pinned to
 * the content view with 5 points above and below, so fitting the content view gives the text
 * height plus 10. The same cell class can therefore be displayed or used only for measuring.
 */
#include "course/YQClassroomCourseReportCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"

YQClassroomCourseReportCell::YQClassroomCourseReportCell(platform::TableViewCellStyle style,
                                                         std::string identifier)
    : TableViewCell(style, std::move(identifier)) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::clear());
  contentView()->setBackgroundColor(platform::Color::clear());
  label_ = std::make_shared<platform::Label>();
  label_->setFont(platform::Font::system(15));
  label_->setTextColor(platform::Color::white());
  // Zero lifts the line limit, so a long sentence wraps instead of being cut.
  label_->setNumberOfLines(0);
  label_->setLineBreakMode(platform::LineBreakMode::WordWrap);
  label_->setPreferredMaxLayoutWidth(platform::Display::main().size().width - 100);
  contentView()->addSubview(label_);
  label_->makeConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(5);
    make.bottom().equalTo(-5);
    make.left().equalTo(0);
    make.right().equalTo(0);
  });
}

void YQClassroomCourseReportCell::setLearnString(std::optional<std::string> text) {
  // A missing text is kept as missing, but the label is set to an empty string, so a reused row
  // doesn't go on showing its former sentence.
  learnString_ = std::move(text);
  label_->setText(learnString_.value_or(""));
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

void YQClassroomCourseReportCell::layoutSubviews() {
  TableViewCell::layoutSubviews();  // sizes the content view the label is pinned to
  label_->setPreferredMaxLayoutWidth(platform::Display::main().size().width - 100);
}
