/*
 * Stacks a course's title, introduction, start button and progress count from top to bottom. The
 * constructor makes and styles the views, viewDidLoad adds and places them, and updateViewsValue
 * writes the record's values into them. Since the views exist before the screen loads, a course
 * can be set earlier or later: the texts are written at once, and viewDidLoad writes them again.
 */
#include "classroom/YQClassroomOfferCourseSummaryController.h"

#include <string>

#include "platform/base/Numbers.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextView.h"
#include "records/YQOfferCourseModel.h"

using platform::Color;
using platform::Font;

namespace {
// Turns a count into text without decimals, so 3.0 reads "3". A missing count gives an empty text,
// not "0".
std::string summaryCountText(const std::optional<double>& count) {
  // A count no whole number holds (not finite, beyond 64 bits) reads as none.
  const auto whole = count ? platform::Numbers::whole<long long>(*count) : std::nullopt;
  return whole ? std::to_string(*whole) : "";
}
}  // namespace

YQClassroomOfferCourseSummaryController::YQClassroomOfferCourseSummaryController()
    : titleLabel_(std::make_shared<platform::Label>()),
      lineView_(std::make_shared<platform::View>()),
      textView_(std::make_shared<platform::TextView>()),
      courseButton_(platform::Button::make()),
      stateView_(std::make_shared<platform::ImageView>(
          platform::Image::named("classroom-offer-course-progress"))),
      stateLabel_(std::make_shared<platform::Label>()) {
  titleLabel_->setFont(Font::boldSystem(19));
  titleLabel_->setTextColor(Color::white());
  titleLabel_->setTextAlignment(platform::TextAlignment::Center);
  // Zero means no limit: a long title wraps onto as many lines as it needs and pushes the line and
  // the introduction down.
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
  lineView_->setBackgroundColor(Color::white().withAlpha(0.5));
  textView_->setBackgroundColor(Color::clear());
  textView_->setFont(Font::system(15));
  textView_->setTextColor(Color::white());
  textView_->setEditable(false);
  textView_->setSelectable(false);
  textView_->setShowsVerticalScrollIndicator(false);
  // Both insets are emptied so that the text view adds none of its own to the distances set in
  // viewDidLoad.
  textView_->setContentInset({});
  textView_->setTextContainerInset({});
  courseButton_->setBackgroundColor(Color::clear());
  courseButton_->layer().setBorderColor(Color::white());
  courseButton_->layer().setBorderWidth(1);
  courseButton_->layer().setCornerRadius(3);
  courseButton_->setClipsToBounds(true);
  platform::TextAttributes title;
  title.font = Font::boldSystem(18);
  title.foregroundColor = Color::white();
  courseButton_->setAttributedTitle(platform::AttributedString("开始课程", title));
  stateLabel_->setFont(Font::boldSystem(18));
  stateLabel_->setTextColor(Color::white());
}

void YQClassroomOfferCourseSummaryController::viewDidLoad() {
  auto root = view();
  root->setBackgroundColor(Color::clear());
  // All views are added before any constraint is made, because the constraints tie them to the
  // root and to each other.
  for (const auto& shown : std::initializer_list<platform::ViewPtr>{
           titleLabel_, lineView_, textView_, courseButton_, stateView_, stateLabel_}) {
    root->addSubview(shown);
  }
  auto top = topLayoutGuide();
  auto bottom = bottomLayoutGuide();
  // The same limit as YQClassroomOfferCoursePageParts::isNarrow; here it changes only the button's
  // height.
  const bool narrow = platform::Display::main().size().width < 375;
  titleLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(top->bottomAnchor()).offset(68);
    make.left().equalTo(19);
    make.right().equalTo(-19);
  });
  lineView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(titleLabel_->bottomAnchor()).offset(19);
    make.left().equalTo(29);
    make.right().equalTo(-29);
    make.height().equalTo(0.5);
  });
  // The introduction has no height of its own: it gets what is left between the title, fixed from
  // above, and the button, fixed from below. With 568 points between the guides, a title 23 points
  // high and the 40-point button, that is 568 - 68 - 23 - 19 - 0.5 - 24 - 30 - 40 - 100 = 263.5
  // points.
  textView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(lineView_->bottomAnchor()).offset(24);
    make.left().equalTo(19);
    make.right().equalTo(-19);
  });
  courseButton_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(textView_->bottomAnchor()).offset(30);
    make.left().equalTo(68);
    make.right().equalTo(-68);
    make.bottom().equalTo(bottom->topAnchor()).offset(-100);
    make.height().equalTo(narrow ? 40 : 44);
  });
  // The picture and the count stand in the 100 points kept free under the button. The picture sits
  // 30 points left of the centre to leave room for the count on its right.
  stateView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(courseButton_->bottomAnchor()).offset(27);
    make.centerX().equalTo(-30);
  });
  stateLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.centerY().equalTo(stateView_);
    make.left().equalTo(stateView_->rightAnchor()).offset(12);
  });
  updateViewsValue();
}

// Null is allowed and clears the texts. The record is shared, not copied, so a later change to it
// shows only after updateViewsValue is called again.
void YQClassroomOfferCourseSummaryController::setOfferCourse(
    std::shared_ptr<YQOfferCourseModel> course) {
  offerCourse_ = std::move(course);
  updateViewsValue();
}

void YQClassroomOfferCourseSummaryController::updateViewsValue() {
  // Stands in when there is no course, so the code below needs no null checks. It is a local of
  // the whole method because `shown` may refer to it.
  YQOfferCourseModel empty;
  const auto& shown = offerCourse_ ? *offerCourse_ : empty;
  titleLabel_->setText(shown.course_name.value_or(""));
  // 5 points after every line of the introduction.
  platform::ParagraphStyle paragraph;
  paragraph.lineSpacing = 5;
  platform::TextAttributes attributes;
  attributes.font = Font::system(15);
  attributes.foregroundColor = Color::white();
  attributes.paragraphStyle = paragraph;
  textView_->setAttributedText(
      platform::AttributedString(shown.introduce.value_or(""), attributes));
  // With 3 of 8 contents completed this reads "3/8"; if only the total is known, it reads "/8".
  stateLabel_->setText(summaryCountText(shown.completed_content_count) + "/" +
                       summaryCountText(shown.content_count));
  // Asking for the view would load it, so a course set earlier only fills the texts. Once loaded,
  // the layout is redone at once, since a new title can have another height and move everything
  // down to the introduction.
  if (isViewLoaded()) {
    view()->setNeedsUpdateConstraints();
    view()->layoutIfNeeded();
  }
}
