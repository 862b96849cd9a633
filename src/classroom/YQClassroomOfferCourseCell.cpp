/*
 * Builds one carousel card once and refills it for each course it shows. The constructor makes the
 * subviews, nests them and pins them with constraints; updateWithCourseModel then only changes
 * texts, the picture and hidden flags. The course's next_course_interval chooses between two
 * faces: the progress row, or the veil with the opening time. currentCompleted_ is read during
 * that refill and not when it is set, so the count has to be set before updateWithCourseModel for
 * the lock text to match.
 */
#include "classroom/YQClassroomOfferCourseCell.h"

#include <string>

#include "classroom/YQClassroomCourseCoverFlowLayout.h"
#include "foundation/YQTheme.h"
#include "platform/base/Numbers.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "records/YQOfferCourseModel.h"

using platform::Color;
using platform::Font;

namespace {
// A count as an integer; absent (or beyond any whole number) counts as 0.
long long integerOf(const std::optional<double>& count) {
  return count ? platform::Numbers::whole<long long>(*count).value_or(0) : 0;
}

// An absent count prints as "0", so a course without either count reads "0/0".
std::string countText(const std::optional<double>& count) {
  return std::to_string(integerOf(count));
}
}  // namespace

YQClassroomOfferCourseCell::YQClassroomOfferCourseCell() {
  const double screen = platform::Display::main().size().width;
  auto content = contentView();
  content->setBackgroundColor(Color::white());
  // The mask has no path yet, because the card's size is not known here; layoutSubviews gives it
  // one.
  corners_ = std::make_shared<platform::ShapeLayer>();
  content->layer().setMaskLayer(corners_);

  imageView_ = std::make_shared<platform::ImageView>();
  descLabel_ = std::make_shared<platform::Label>();
  descLabel_->setNumberOfLines(2);
  descLabel_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  // The name shrinks only on screens narrower than 375: a width of 320 gets size 15, a width of
  // exactly 375 gets 17.
  descLabel_->setFont(Font::system(screen < 375 ? 15 : 17));
  descLabel_->setTextColor(yq_titleColor());
  stateView_ = std::make_shared<platform::ImageView>(
      platform::Image::named("classroom-course-home-cell-progress"));
  stateLabel_ = std::make_shared<platform::Label>();
  stateLabel_->setFont(Font::system(14));
  stateLabel_->setTextColor(yq_themeColor());
  maskView_ = std::make_shared<platform::View>();
  maskView_->setBackgroundColor(Color::black().withAlpha(0.7));
  maskView_->setClipsToBounds(true);
  clockView_ =
      std::make_shared<platform::ImageView>(platform::Image::named("classroom-offer-course-clock"));
  dateLabel_ = std::make_shared<platform::Label>();
  dateLabel_->setFont(Font::boldSystem(22));
  dateLabel_->setTextColor(Color::white());
  dateLabel_->setTextAlignment(platform::TextAlignment::Center);
  openLabel_ = std::make_shared<platform::Label>();
  openLabel_->setFont(Font::system(14));
  openLabel_->setTextColor(Color::rgba(1, 240.0 / 255, 0, 1));
  openLabel_->setTextAlignment(platform::TextAlignment::Center);
  openLabel_->setNumberOfLines(2);
  openLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);

  // The veil goes in last, so it lies above the picture and the texts when it is shown.
  for (const auto& view : std::initializer_list<platform::ViewPtr>{
           imageView_, descLabel_, stateView_, stateLabel_, maskView_}) {
    content->addSubview(view);
  }
  maskView_->addSubview(clockView_);
  maskView_->addSubview(dateLabel_);
  maskView_->addSubview(openLabel_);
  // Runs after all views are nested, since the constraints relate siblings and parents that must
  // already share a hierarchy.
  makeConstraints();
}

void YQClassroomOfferCourseCell::makeConstraints() {
  const double screen = platform::Display::main().size().width;
  auto content = contentView();
  imageView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().left().right().equalTo(content);
    // The height comes from the screen width, not from the cell, so it is settled once and does
    // not follow a later resize of the card.
    make.height().equalTo(YQClassroomCourseCoverFlowLayout::pictureHeight(screen));
  });
  descLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(imageView_->bottomAnchor()).offset(15);
    make.left().equalTo(content).offset(15);
    make.right().equalTo(content).offset(-15);
  });
  // The icon hangs on the label's left edge, so it moves left as the progress text grows, from
  // "1/9" to "10/12" for instance.
  stateView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.centerY().equalTo(stateLabel_);
    make.right().equalTo(stateLabel_->leftAnchor()).offset(-10);
  });
  stateLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.right().equalTo(content).offset(-17.5);
    make.bottom().equalTo(content).offset(-12);
  });
  maskView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().left().right().equalTo(content);
    // The veil reaches one point below the card; the corner mask on the content view cuts off the
    // excess.
    make.bottom().equalTo(content).offset(1);
  });
  clockView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(maskView_).offset(44);
    make.centerX().equalTo(maskView_);
  });
  dateLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(clockView_->bottomAnchor()).offset(18);
    make.left().equalTo(maskView_).offset(10);
    make.right().equalTo(maskView_).offset(-10);
  });
  openLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(dateLabel_->bottomAnchor()).offset(22);
    make.left().equalTo(maskView_).offset(10);
    make.right().equalTo(maskView_).offset(-10);
  });
}

void YQClassroomOfferCourseCell::layoutSubviews() {
  platform::CollectionViewCell::layoutSubviews();
  // A layer's path does not follow the view's bounds, so the rounded shape is rebuilt from the
  // current bounds on each layout pass.
  corners_->setPath(platform::BezierPath::roundedRect(contentView()->bounds(), 5));
}

void YQClassroomOfferCourseCell::updateWithCourseModel(
    const std::shared_ptr<YQOfferCourseModel>& course) {
  // A null course is shown as an empty model, which resets the name, counts and veil instead of
  // leaving those of the previous course.
  YQOfferCourseModel empty;
  const auto& shown = course ? *course : empty;
  if (shown.course_img_thumb == kDefaultCourseImage) {
    // Ends a load still running for this image view, so a late picture of an earlier course can't
    // replace the bundled one.
    platform::ImageLoader::shared().cancel(*imageView_);
    imageView_->setImage(platform::Image::named("classroom-course-default-course"));
  } else {
    platform::ImageLoader::shared().setImage(imageView_, shown.course_img_thumb,
                                             platform::Image::named("columnist-default-cover"));
  }
  descLabel_->setText(shown.course_name.value_or(""));
  stateLabel_->setText(countText(shown.completed_section_count) + "/" +
                       countText(shown.section_count));
  // An absent, zero or negative interval means open. With 3600 the veil shows and the progress row
  // hides; with 0 it is the reverse.
  const bool open = integerOf(shown.next_course_interval) <= 0;
  maskView_->setHidden(open);
  stateView_->setHidden(!open);
  stateLabel_->setHidden(!open);
  if (!open) {
    // The veil's texts are written only while it shows; on an open course the old ones stay,
    // hidden with it. An absent completed count counts as 0 and so gives the lock text, while a
    // count of 2 leaves the line blank.
    dateLabel_->setText(shown.next_course_time.value_or(""));
    openLabel_->setText(integerOf(currentCompleted_) <= 0 ? kLockedText : "");
  }
  // The constraints stay; the texts change what they give.
  setNeedsUpdateConstraints();
  setNeedsLayout();
}
