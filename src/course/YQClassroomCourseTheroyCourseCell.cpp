/*
 * Builds a table row once in the constructor and refills it for each new course. setCourse drops a
 * course equal to the held one; otherwise refresh writes the texts, requests the picture and works
 * out two sizes, the description's height and the picture's size. updateConstraints turns those
 * sizes into constraints, and together with the fixed gaps they give the row its height. Sizes
 * therefore have to be stored before the constraints are updated.
 */
#include "course/YQClassroomCourseTheroyCourseCell.h"

#include <limits>

#include "foundation/YQTheme.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextMetrics.h"

namespace {
const platform::Color kDescColor = platform::Color::rgb(248, 255, 241);
const platform::Color kLineColor = platform::Color::rgb(106, 154, 57);
// Upper limit for the measured text; descriptionHeight adds its 2 points after applying it.
constexpr double kMaxTextHeight = 1000;

double screenWidth() { return platform::Display::main().size().width; }

// Used both to draw the description and to measure it. Changing the font or line spacing in one
// place only would make the reserved height differ from the drawn text.
platform::TextAttributes descriptionAttributes() {
  platform::ParagraphStyle paragraph;
  paragraph.lineSpacing = 5;
  paragraph.lineBreakMode = platform::LineBreakMode::WordWrap;
  platform::TextAttributes attributes;
  attributes.font = yq_sub_content();
  attributes.foregroundColor = kDescColor;
  attributes.paragraphStyle = paragraph;
  return attributes;
}
}  // namespace

YQClassroomCourseTheroyCourseCell::YQClassroomCourseTheroyCourseCell(
    platform::TableViewCellStyle style, std::string identifier)
    : TableViewCell(style, std::move(identifier)) {
  setBackgroundColor(platform::Color::clear());
  contentView()->setBackgroundColor(platform::Color::clear());
  numView_ = std::make_shared<platform::ImageView>();
  numView_->setImage(platform::Image::named("classroom-course-theory-cell-num"));
  numView_->setClipsToBounds(true);
  numLabel_ = std::make_shared<platform::Label>();
  // Without a configured font the label keeps its default one.
  if (auto font = config()->numberFont) numLabel_->setFont(*font);
  numLabel_->setTextColor(platform::Color::white());
  numLabel_->setTextAlignment(platform::TextAlignment::Center);
  titleLabel_ = std::make_shared<platform::Label>();
  titleLabel_->setFont(platform::Font::system(16, platform::FontWeight::Semibold));
  titleLabel_->setTextColor(platform::Color::white());
  descView_ = std::make_shared<platform::View>();
  descView_->setClipsToBounds(true);
  descLabel_ = std::make_shared<platform::Label>();
  descLabel_->setFont(platform::Font::system(13));
  descLabel_->setTextColor(kDescColor);
  descLabel_->setNumberOfLines(0);
  descLabel_->setLineBreakMode(platform::LineBreakMode::WordWrap);
  // The gaps beside the text add up to 10 + 57 + 15 + 11 on the left and 6 + 10 on the right, 109
  // in all. Taking off 110 measures one point narrower than the label, so lines don't wrap more
  // often than measured.
  descLabel_->setPreferredMaxLayoutWidth(screenWidth() - 110);
  descImageView_ = std::make_shared<platform::ImageView>();
  descImageView_->layer().setCornerRadius(4);
  descImageView_->setClipsToBounds(true);
  lineView_ = std::make_shared<platform::View>();
  lineView_->setBackgroundColor(kLineColor);

  auto content = contentView();
  content->addSubview(numView_);
  numView_->addSubview(numLabel_);
  content->addSubview(titleLabel_);
  content->addSubview(descView_);
  descView_->addSubview(descLabel_);
  descView_->addSubview(descImageView_);
  content->addSubview(lineView_);
  // Gives the height a value before updateConstraints() reads it at the end of the constructor.
  descHeight_ = descriptionHeight(std::nullopt);

  // The constraint blocks capture these copies, not the cell itself.
  auto num = numView_;
  auto desc = descView_;
  auto descLabel = descLabel_;
  numView_->makeConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(0);
    make.left().equalTo(10);
    make.size().equalTo(platform::Size{57, 57});
  });
  numLabel_->makeConstraints([](platform::ConstraintMaker& make) {
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.centerY().equalTo(0);
  });
  // The title lines up with the description text although the two have different parents; both lie
  // inside the content view, which has to be in place first.
  titleLabel_->makeConstraints([num, descLabel](platform::ConstraintMaker& make) {
    make.left().equalTo(descLabel->leftAnchor());
    make.right().equalTo(-10);
    make.centerY().equalTo(num->centerYAnchor());
  });
  descView_->makeConstraints([num](platform::ConstraintMaker& make) {
    make.top().equalTo(num->bottomAnchor()).offset(2);
    make.left().equalTo(num->rightAnchor()).offset(15);
    make.right().equalTo(-10);
    // Closes the vertical chain that sets the row's height: 57 + 2 + text + 5 + picture + 15 + 30.
    // A text of 42 and a picture 100 high give 251.
    make.bottom().equalTo(-30);
  });
  lineView_->makeConstraints([num](platform::ConstraintMaker& make) {
    make.top().equalTo(num->bottomAnchor());
    make.centerX().equalTo(num->centerXAnchor());
    // The line stops half a point above the row's end, and the next row's badge starts at its top,
    // so the badges look joined.
    make.bottom().equalTo(-0.5);
    make.width().equalTo(2);
  });
  updateConstraints();
}

const std::shared_ptr<YQClassroomCourseMapConfig>& YQClassroomCourseTheroyCourseCell::config() {
  // Made on first use and kept for the life of the cell.
  if (!config_) config_ = YQClassroomCourseMapConfig::configWithMapType(0);
  return config_;
}

// Runs from the constructor and from each refresh, and touches just the two views whose sizes
// depend on the course.
void YQClassroomCourseTheroyCourseCell::updateConstraints() {
  const double descHeight = descHeight_;
  const auto size = imageSize_;
  auto descLabel = descLabel_;
  descLabel_->updateConstraints([descHeight](platform::ConstraintMaker& make) {
    make.top().equalTo(0);
    make.left().equalTo(11);
    make.right().equalTo(-6);
    make.height().equalTo(descHeight);
  });
  // Without a picture the size is 0 by 0, but the gaps of 5 above and 15 below stay.
  descImageView_->updateConstraints([descLabel, size](platform::ConstraintMaker& make) {
    make.top().equalTo(descLabel->bottomAnchor()).offset(5);
    make.left().equalTo(11);
    make.bottom().equalTo(-15);
    make.size().equalTo(platform::Size{size.width, size.height});
  });
}

void YQClassroomCourseTheroyCourseCell::setCourse(
    const std::shared_ptr<YQChannelTheoryCourseModel>& course) {
  // Two null courses also count as the same. Going from a course to null does not, so the row is
  // then refilled with empty texts.
  if (course == course_ || (course && course_ && course->isEqual(*course_))) return;
  course_ = course;
  refresh();
}

void YQClassroomCourseTheroyCourseCell::refresh() {
  const auto& course = course_;
  numLabel_->setText(course ? course->course_number.value_or("") : "");
  titleLabel_->setText(course ? course->course_name.value_or("") : "");
  const auto introduce = course ? course->introduce : std::nullopt;
  if (YQTool::isEmptyString(introduce)) {
    descLabel_->setAttributedText(std::nullopt);
  } else {
    descLabel_->setAttributedText(platform::AttributedString(*introduce, descriptionAttributes()));
  }
  const auto picture = course ? course->introduce_img : std::nullopt;
  platform::ImageLoader::shared().setImage(descImageView_, picture);
  // The size comes from the picture's address, so the row gets its final height without waiting
  // for the picture to load.
  imageSize_ = pictureSize(picture);
  descHeight_ = descriptionHeight(introduce);
  updateConstraints();
  layoutIfNeeded();
}

void YQClassroomCourseTheroyCourseCell::prepareForReuse() {
  // Forgetting the course makes the next one count as new, so setCourse refills the row even if it
  // equals the one held before.
  course_.reset();
  imageSize_ = {};
  descLabel_->setAttributedText(std::nullopt);
  descImageView_->setImage(nullptr);
}

YQTool::Size YQClassroomCourseTheroyCourseCell::pictureSize(
    const std::optional<std::string>& address) {
  auto size = address ? YQTool::imageSizeFromURL(*address) : YQTool::Size{};
  // Stops here for an unknown size, which would otherwise lead to a division by zero below.
  if (size.width <= 0 || size.height <= 0) return size;
  const double side = screenWidth() < 375 ? 208 : 261;
  // On a screen 375 wide, 800 by 400 becomes 261 by 130.5, and 400 by 800 becomes 130.5 by 261. On
  // a narrower screen the first becomes 208 by 104.
  if (size.width >= size.height) return {side, side * size.height / size.width};
  return {side * size.width / size.height, side};
}

double YQClassroomCourseTheroyCourseCell::descriptionHeight(
    const std::optional<std::string>& text) {
  // For a double, min() is the smallest positive normal value, not a negative one, so the height
  // is practically nothing yet above zero.
  if (YQTool::isEmptyString(text)) return std::numeric_limits<double>::min();
  auto box = platform::TextMetrics::boundingSize(
      platform::AttributedString(*text, descriptionAttributes()), yq_sub_content(),
      screenWidth() - 110);
  // A measured height of 41 gives 43, and 1500 gives 1002.
  return std::min(box.height, kMaxTextHeight) + 2;
}
