/*
 * Draws one course of the map: a background picture with a node at the course's point in it, plus
 * bubbles for missions, attachments and missing courses, and passes taps to the caller's
 * callbacks. The constructor builds the view tree once; setMapCourse then fills it through
 * updateViews, which works out the node's place and bubble side before updateConstraints uses
 * them. isFake, isChannel and isCurrentCourse are read during that fill, so they have to be set
 * before the course. Separate calls show the bubbles and start the animations, and prepareForReuse
 * clears the cell for its next course.
 */
#include "coursemapviews/YQClassroomCourseMapCell.h"

#include <cmath>

#include "coursemapviews/YQClassroomCourseMapConfig.h"
#include "coursemapviews/YQCourseMapDevice.h"
#include "foundation/YQTool.h"
#include "platform/ui/Display.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "records/YQCourseMapCourseModel.h"

using platform::Color;
using platform::ConstraintMaker;
using platform::Font;
using platform::Image;
using platform::ImageView;
using platform::Label;
using platform::View;

namespace {
constexpr const char* kCourseTransform = "course.transform";
constexpr const char* kCoursePositionY = "course.positon.y";
constexpr const char* kMissionTransform = "mission.transform";
constexpr const char* kMissionPositionY = "mission.positon.y";
const Color kBubbleTextColor = Color::rgb(109, 82, 0);

bool sameCourse(const std::shared_ptr<YQCourseMapCourseModel>& a,
                const std::shared_ptr<YQCourseMapCourseModel>& b) {
  // Two empty pointers count as the same course, and one empty pointer never matches a course;
  // isEqual runs only when both exist.
  if (!a || !b) return a == b;
  return a->isEqual(*b);
}

std::shared_ptr<Label> bubbleLabel(double fontSize, platform::LineBreakMode mode) {
  auto label = std::make_shared<Label>();
  label->setFont(Font::system(fontSize));
  label->setTextColor(kBubbleTextColor);
  label->setNumberOfLines(0);
  label->setLineBreakMode(mode);
  return label;
}

std::shared_ptr<ImageView> bubble(const char* image) {
  auto view = std::make_shared<ImageView>(Image::named(image));
  view->setClipsToBounds(true);
  view->setHidden(true);
  return view;
}

std::shared_ptr<View> tile(const std::optional<Color>& color) {
  auto view = std::make_shared<View>();
  view->setBackgroundColor(color);
  view->layer().setCornerRadius(34);
  view->setClipsToBounds(true);
  return view;
}
}  // namespace

YQClassroomCourseMapCell::YQClassroomCourseMapCell() { buildViews(); }

// buildViews and updateConstraints both take the parent from here, so the views and the
// constraints refer to the same one.
std::shared_ptr<View> YQClassroomCourseMapCell::cellContent() { return contentView(); }

void YQClassroomCourseMapCell::buildViews() {
  auto content = cellContent();
  // The order of adding is the stacking order, so the background goes in first and the bubbles end
  // up over the node.
  content->addSubview(backgroundImageView());
  const bool small = YQCourseMapDevice::isIphone5s();
  // The shadow overlaps the node's bottom by 2 points. On the small screen the node has a solid
  // background that would cover that strip, so there the shadow is added after it.
  if (!small) content->addSubview(arrowShadowView());
  content->addSubview(courseContentView());
  if (small) content->addSubview(arrowShadowView());
  courseContentView()->addSubview(arrowView());
  courseContentView()->addSubview(courseBgView());
  courseBgView()->addSubview(courseMaskView());
  courseBgView()->addSubview(courseView());
  courseView()->addSubview(iconView());
  courseView()->addSubview(numLabel());
  content->addSubview(courseNameLabel());
  content->addSubview(missionView());
  missionView()->addSubview(missionLabel());
  content->addSubview(noCourseView());
  noCourseView()->addSubview(noCourseLabel());
  content->addSubview(attachView());
  attachView()->addSubview(attachLabel());
  content->addSubview(openDateLabel());

  // The recognizers hold a bare this because the cell owns the views that own them.
  courseView()->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
      [this](platform::GestureRecognizer&) { courseGesture(); }));
  // updateViews switches touches on this bubble, so its tap arrives only when all sections are
  // completed.
  missionView()->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
      [this](platform::GestureRecognizer&) { missionGesture(); }));
  attachView()->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
      [this](platform::GestureRecognizer&) { attachAction(); }));
}

// ---- Subviews

const std::shared_ptr<YQClassroomCourseMapConfig>& YQClassroomCourseMapCell::config() {
  if (!config_) config_ = YQClassroomCourseMapConfig::configWithMapType(0);
  return config_;
}

const std::shared_ptr<ImageView>& YQClassroomCourseMapCell::backgroundImageView() {
  if (!backgroundImageView_) backgroundImageView_ = std::make_shared<ImageView>();
  return backgroundImageView_;
}

const std::shared_ptr<View>& YQClassroomCourseMapCell::courseContentView() {
  if (!courseContentView_) {
    courseContentView_ = std::make_shared<View>();
    courseContentView_->setBackgroundColor(
        YQCourseMapDevice::isIphone5s() ? Color::rgb(121, 175, 66) : Color::clear());
  }
  return courseContentView_;
}

const std::shared_ptr<ImageView>& YQClassroomCourseMapCell::arrowView() {
  if (!arrowView_) {
    arrowView_ = std::make_shared<ImageView>(Image::named("classroom-course-map-arrow"));
  }
  return arrowView_;
}

const std::shared_ptr<View>& YQClassroomCourseMapCell::courseBgView() {
  if (!courseBgView_) courseBgView_ = tile(config()->courseBackgoundColor);
  return courseBgView_;
}

const std::shared_ptr<View>& YQClassroomCourseMapCell::courseMaskView() {
  if (!courseMaskView_) courseMaskView_ = tile(config()->courseMaskColor);
  return courseMaskView_;
}

const std::shared_ptr<View>& YQClassroomCourseMapCell::courseView() {
  if (!courseView_) courseView_ = tile(config()->courseColor);
  return courseView_;
}

const std::shared_ptr<ImageView>& YQClassroomCourseMapCell::iconView() {
  if (!iconView_) {
    iconView_ = std::make_shared<ImageView>();
    // The icon is 57.5 points wide, so 29 cuts it to a circle; updateViews sets 0 for a channel.
    iconView_->layer().setCornerRadius(29);
    iconView_->setClipsToBounds(true);
  }
  return iconView_;
}

const std::shared_ptr<Label>& YQClassroomCourseMapCell::numLabel() {
  if (!numLabel_) {
    numLabel_ = std::make_shared<Label>();
    numLabel_->setTextAlignment(platform::TextAlignment::Center);
    if (config()->numberFont) numLabel_->setFont(*config()->numberFont);
    if (config()->numberColor) numLabel_->setTextColor(*config()->numberColor);
  }
  return numLabel_;
}

const std::shared_ptr<ImageView>& YQClassroomCourseMapCell::arrowShadowView() {
  if (!arrowShadowView_) {
    arrowShadowView_ =
        std::make_shared<ImageView>(Image::named("classroom-course-map-arrow-shadow"));
  }
  return arrowShadowView_;
}

const std::shared_ptr<Label>& YQClassroomCourseMapCell::courseNameLabel() {
  if (!courseNameLabel_) {
    courseNameLabel_ = std::make_shared<Label>();
    if (config()->courseNameFont) courseNameLabel_->setFont(*config()->courseNameFont);
    if (config()->courseNameColor) courseNameLabel_->setTextColor(*config()->courseNameColor);
  }
  return courseNameLabel_;
}

const std::shared_ptr<ImageView>& YQClassroomCourseMapCell::missionView() {
  if (!missionView_) missionView_ = bubble("classroom-course-map-mission-right");
  return missionView_;
}

const std::shared_ptr<Label>& YQClassroomCourseMapCell::missionLabel() {
  if (!missionLabel_) {
    missionLabel_ = bubbleLabel(12, platform::LineBreakMode::CharWrap);
    missionLabel_->setText("还有任务哦");
  }
  return missionLabel_;
}

const std::shared_ptr<ImageView>& YQClassroomCourseMapCell::noCourseView() {
  if (!noCourseView_) noCourseView_ = bubble("classroom-course-map-no-course");
  return noCourseView_;
}

const std::shared_ptr<Label>& YQClassroomCourseMapCell::noCourseLabel() {
  if (!noCourseLabel_) {
    noCourseLabel_ = bubbleLabel(13, platform::LineBreakMode::WordWrap);
    noCourseLabel_->setText("该课程小编正在加班制\n作中...敬请期待");
  }
  return noCourseLabel_;
}

const std::shared_ptr<ImageView>& YQClassroomCourseMapCell::attachView() {
  if (!attachView_) {
    attachView_ = bubble("classroom-course-map-attach");
    // bubble() leaves touches as they are, and the attachment bubble has to take taps whenever it
    // shows.
    attachView_->setUserInteractionEnabled(true);
  }
  return attachView_;
}

const std::shared_ptr<Label>& YQClassroomCourseMapCell::attachLabel() {
  if (!attachLabel_) {
    attachLabel_ = bubbleLabel(13, platform::LineBreakMode::WordWrap);
    attachLabel_->setNumberOfLines(3);
    attachLabel_->setPreferredMaxLayoutWidth(144);
  }
  return attachLabel_;
}

const std::shared_ptr<Label>& YQClassroomCourseMapCell::openDateLabel() {
  if (!openDateLabel_) {
    openDateLabel_ = std::make_shared<Label>();
    openDateLabel_->setHidden(true);
    openDateLabel_->setNumberOfLines(2);
    openDateLabel_->setLineBreakMode(platform::LineBreakMode::WordWrap);
    platform::ParagraphStyle paragraph;
    paragraph.lineSpacing = 6;
    paragraph.alignment = platform::TextAlignment::Center;
    platform::TextAttributes attributes;
    attributes.font = Font::system(14, platform::FontWeight::Black);
    attributes.foregroundColor = Color::white();
    attributes.paragraphStyle = paragraph;
    openDateLabel_->setAttributedText(
        platform::AttributedString("明早05:00\n更新课程", attributes));
  }
  return openDateLabel_;
}

// ---- Node

void YQClassroomCourseMapCell::setMapCourse(std::shared_ptr<YQCourseMapCourseModel> course) {
  // An equal course returns early, so changed flags alone do not redraw the cell, and the object
  // already held stays. prepareForReuse sets null first, which lets even an equal course through
  // the next time.
  if (sameCourse(mapCourse_, course)) return;
  mapCourse_ = std::move(course);
  updateViews();
}

void YQClassroomCourseMapCell::updateViews() {
  const auto& course = mapCourse_;
  // Pictures.
  if (isFake) {
    backgroundImageView()->setImage(course ? course->background_image : nullptr);
    iconView()->setImage(course ? course->course_icon_image : nullptr);
  } else {
    auto& loader = platform::ImageLoader::shared();
    loader.setImage(backgroundImageView(), course ? course->background_img : std::nullopt);
    loader.setImage(iconView(), course ? course->course_icon : std::nullopt,
                    Image::named("classroom-course-map-defaultCourseIcon"));
  }
  // Texts.
  numLabel()->setHidden(isChannel);
  numLabel()->setText(course ? course->course_number.value_or("") : "");
  courseNameLabel()->setText(course ? course->course_name.value_or("") : "");
  // Only the first attachment is named. Without one the label's text is left alone, and
  // setShowAttachView decides whether the bubble shows.
  if (course && !course->attachments.empty() && course->attachments.front()) {
    attachLabel()->setText(course->attachments.front()->name.value_or(""));
  }
  // A fully learned course is left only for its mission; any other course is unfinished.
  const double sections = course ? course->section_count.value_or(0) : 0;
  const double completed = course ? course->completed_section_count.value_or(0) : 0;
  // A course with no sections does not count as done: 3 of 3 is done, 2 of 3 and 0 of 0 are not.
  const bool allDone = sections != 0 && completed == sections;
  missionLabel()->setText(allDone ? "还有任务哦" : "还未学完哦");
  missionView()->setUserInteractionEnabled(allDone);
  // A course fades unless it is open, the current one or a channel; anything but "1" counts as not
  // open. This line only adds the fade, and prepareForReuse removes it.
  if (course && !isCurrentCourse && !isChannel && course->is_open != "1") fadeCourse();
  iconView()->layer().setCornerRadius(isChannel ? 0 : 29);
  // This has to run before the bubble's picture is chosen and the constraints are refreshed, since
  // it sets missionLeft_ and courseLocation_.
  placeCourse();
  missionView()->setImage(Image::named(missionLeft_ ? "classroom-course-map-mission-left"
                                                    : "classroom-course-map-mission-right"));
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

// The icon's coordinate is in pixels of the background picture, so it is scaled by screen width
// over picture width. On a 375 screen a picture 750 wide gives 0.5, and a pixel at 400, 300 lands
// at 200, 150.
void YQClassroomCourseMapCell::placeCourse() {
  const double screenWidth = platform::Display::main().size().width;
  double w = 750, h = 450;
  if (!isFake) {
    auto pixels =
        YQTool::imageSizeFromURL(mapCourse_ ? mapCourse_->background_img.value_or("") : "");
    w = pixels.width;
    h = pixels.height;
  }
  // An unknown size, or no course, leaves the scale at 1 and avoids a division by zero.
  const double scale = (w > 0 && h > 0) ? screenWidth / w : 1;
  records::Point pixel;
  if (mapCourse_ && mapCourse_->icon_coordinate) pixel = *mapCourse_->icon_coordinate;
  courseLocation_ = {scale * pixel.x, scale * pixel.y};
  // The bubble goes to the left once the node is past a point 50 left of the middle, so it has
  // room. On a 375 screen the limit is 137.5: a node at 200 gets it on the left, one at 100 on the
  // right.
  missionLeft_ = courseLocation_.x > screenWidth * 0.5 - 50;
}

// The node shows at 40 % through a veil that masks it, cut to the veil's rectangle; on the
// small screen the frame takes the mask and the pointer fades by itself.
void YQClassroomCourseMapCell::fadeCourse() {
  fadeMask_ = std::make_shared<View>(platform::Rect{0, 0, kFadeMaskWidth, kFadeMaskHeight});
  fadeMask_->setBackgroundColor(Color::black().withAlpha(0.4));
  if (YQCourseMapDevice::isIphone5s()) {
    courseBgView()->setMaskView(fadeMask_);
    // The pointer is not inside the frame's view, so the frame's mask does not reach it.
    // removeFade leaves this alpha alone; prepareForReuse puts it back to 1.
    arrowView()->setAlpha(0.4);
  } else {
    courseContentView()->setMaskView(fadeMask_);
  }
}

void YQClassroomCourseMapCell::removeFade() {
  fadeMask_.reset();
  // Both masks are cleared, so it does not matter which of the two fadeCourse had set.
  courseContentView()->setMaskView(nullptr);
  courseBgView()->setMaskView(nullptr);
}

// ---- Bubbles

void YQClassroomCourseMapCell::setShowMissionView(bool show) {
  showMissionView_ = show;
  missionView()->setHidden(!show);
}

void YQClassroomCourseMapCell::setShowNoCourseView(bool show) {
  showNoCourseView_ = show;
  noCourseView()->setHidden(!show);
}

void YQClassroomCourseMapCell::setShowOpenDate(bool show) {
  showOpenDate_ = show;
  openDateLabel()->setHidden(!show);
}

void YQClassroomCourseMapCell::setShowAttachView(bool show) {
  showAttachView_ = show;
  attachView()->setHidden(!show);
}

// ---- Animations

void YQClassroomCourseMapCell::animateCourseView() {
  auto& layer = courseContentView()->layer();
  // Before iOS 9 the node's position is animated, with the target taken from its present centre,
  // so the node must be laid out first: a centre at y 200 moves to 190 and back, without end.
  if (YQCourseMapDevice::isBeforeIOS9()) {
    auto spring = platform::LayerAnimation::spring("position.y");
    spring->toValue = courseContentView()->center().y - 10;
    spring->parameters["springBounciness"] = 4.5;
    spring->parameters["dynamicsMass"] = 3;
    spring->autoreverses = true;
    spring->repeatCount = INFINITY;
    layer.addAnimation(spring, kCoursePositionY);
    return;
  }
  // A call while the animation is still attached changes nothing, so repeated calls do not restart
  // the movement.
  if (layer.animationForKey(kCourseTransform)) return;
  auto spring = platform::LayerAnimation::spring("transform");
  // The transform moves the node 1 point right and 2.8 up relative to its place, so unlike the
  // older branch it needs no laid-out centre.
  spring->toValue = platform::Transform::translation(1, -2.8);
  spring->parameters["translationZ"] = 1;
  spring->duration = 0.5;
  spring->initialVelocity = 10;
  spring->mass = 100;
  spring->autoreverses = true;
  spring->repeatCount = 1000;
  layer.addAnimation(spring, kCourseTransform);
}

void YQClassroomCourseMapCell::cancelAnimateCourseView() {
  // The key depends on the system version, so all animations on the node go at once; the mission
  // bubble's are not touched.
  courseContentView()->layer().removeAllAnimations();
}

void YQClassroomCourseMapCell::animateMissionView() {
  auto& layer = missionView()->layer();
  if (YQCourseMapDevice::isBeforeIOS9()) {
    // This branch drops a running animation and starts over, while the newer one below lets it
    // finish.
    layer.removeAnimationForKey(kMissionPositionY);
    auto spring = platform::LayerAnimation::spring("position.y");
    spring->toValue = missionView()->center().y - 10;
    spring->parameters["springBounciness"] = 4.5;
    spring->parameters["dynamicsMass"] = 3;
    spring->autoreverses = true;
    spring->repeatCount = 3;
    layer.addAnimation(spring, kMissionPositionY);
    return;
  }
  if (layer.animationForKey(kMissionTransform)) return;
  missionView()->setHidden(false);
  auto spring = platform::LayerAnimation::spring("transform");
  spring->toValue = platform::Transform::translation(1, -2.8);
  spring->parameters["translationZ"] = 1;
  spring->duration = 0.5;
  spring->initialVelocity = 9;
  spring->mass = 80;
  spring->autoreverses = true;
  spring->repeatCount = 3;
  layer.addAnimation(spring, kMissionTransform);
}

// ---- Taps

void YQClassroomCourseMapCell::courseGesture() {
  // Calling an empty std::function throws, and prepareForReuse empties all three callbacks, so
  // each is checked first.
  if (didSelectedCourse) didSelectedCourse();
}

void YQClassroomCourseMapCell::missionGesture() {
  if (didSelectedMission) didSelectedMission();
}

void YQClassroomCourseMapCell::attachAction() {
  if (didSelectedAttach) didSelectedAttach();
}

// ---- Reuse and layout

void YQClassroomCourseMapCell::prepareForReuse() {
  CollectionViewCell::prepareForReuse();
  // With no course the fill blanks the texts and adds no fade. It runs while the old flags still
  // hold, and the next course's fill sets what depends on them.
  setMapCourse(nullptr);
  didSelectedCourse = nullptr;
  didSelectedMission = nullptr;
  didSelectedAttach = nullptr;
  removeFade();
  missionView()->setHidden(true);
  noCourseView()->setHidden(true);
  attachView()->setHidden(true);
  openDateLabel()->setHidden(true);
  isCurrentCourse = false;
  isChannel = false;
  isFake = false;
  showAttachView_ = false;
  showMissionView_ = false;
  showNoCourseView_ = false;
  arrowView()->setAlpha(1);
  // Left running, the movement would carry over to the next course shown in this cell.
  cancelAnimateCourseView();
}

void YQClassroomCourseMapCell::updateConstraints() {
  auto content = cellContent();
  auto node = courseContentView();
  auto frame = courseBgView();
  auto face = courseView();
  const auto location = courseLocation_;
  // The first pass builds all the fixed constraints. Later passes move only the node, and the
  // views tied to it follow.
  if (!constrained_) {
    constrained_ = true;
    backgroundImageView()->makeConstraints(
        [&](ConstraintMaker& make) { make.edges().equalTo(content); });
    node->makeConstraints([&](ConstraintMaker& make) {
      // The location is where the pointer's lower end goes: the node is centred on x and its
      // bottom, which is also the arrow's bottom, sits on y.
      make.centerX().equalTo(content->leftAnchor()).offset(location.x);
      make.bottom().equalTo(content->topAnchor()).offset(location.y);
      make.width().equalTo(frame);
    });
    frame->makeConstraints([&](ConstraintMaker& make) {
      make.top().left().right().equalTo(node);
      make.width().equalTo(91);
      make.height().equalTo(110);
    });
    courseMaskView()->makeConstraints([&](ConstraintMaker& make) {
      make.left().top().equalTo(frame).offset(2.5);
      // 86 by 105 leaves 2.5 points of the frame on every side of its 91 by 110.
      make.width().equalTo(86);
      make.height().equalTo(105);
    });
    face->makeConstraints([&](ConstraintMaker& make) {
      make.left().top().equalTo(frame).offset(2.5);
      make.width().equalTo(86);
      // 1.5 points shorter than the mask, so a strip of the mask's colour shows under the face.
      make.height().equalTo(103.5);
    });
    numLabel()->makeConstraints([&](ConstraintMaker& make) {
      make.top().equalTo(iconView()->bottomAnchor()).offset(7);
      make.left().right().equalTo(face);
    });
    arrowView()->makeConstraints([&](ConstraintMaker& make) {
      // The arrow overlaps the frame by 3 points and ends at the node's bottom, so the node's
      // height is 107 plus the arrow's own.
      make.top().equalTo(frame->bottomAnchor()).offset(-3);
      make.centerX().equalTo(node);
      make.bottom().equalTo(node);
    });
    arrowShadowView()->makeConstraints([&](ConstraintMaker& make) {
      make.top().equalTo(node->bottomAnchor()).offset(-2);
      make.centerX().equalTo(node);
    });
    courseNameLabel()->makeConstraints([&](ConstraintMaker& make) {
      make.top().equalTo(arrowShadowView()->bottomAnchor()).offset(4);
      make.centerX().equalTo(arrowView());
    });
    noCourseView()->makeConstraints([&](ConstraintMaker& make) {
      // The bubble's bottom reaches 26 points into the frame. The attachment bubble uses the same
      // place and, added later, would cover this one if both were shown.
      make.bottom().equalTo(frame->topAnchor()).offset(26);
      make.centerX().equalTo(frame);
    });
    noCourseLabel()->makeConstraints([&](ConstraintMaker& make) {
      make.top().equalTo(noCourseView()).offset(26);
      make.left().equalTo(noCourseView()).offset(18);
      make.right().equalTo(noCourseView()).offset(-18);
    });
    attachView()->makeConstraints([&](ConstraintMaker& make) {
      make.bottom().equalTo(frame->topAnchor()).offset(26);
      make.centerX().equalTo(frame);
    });
    attachLabel()->makeConstraints([&](ConstraintMaker& make) {
      make.top().equalTo(attachView()).offset(19);
      make.left().equalTo(attachView()).offset(18);
      make.right().equalTo(attachView()).offset(-18);
    });
    openDateLabel()->makeConstraints([&](ConstraintMaker& make) {
      make.centerX().equalTo(node);
      make.centerY().equalTo(node).offset(-10);
    });
  } else {
    node->updateConstraints([&](ConstraintMaker& make) {
      make.centerX().equalTo(content->leftAnchor()).offset(location.x);
      make.bottom().equalTo(content->topAnchor()).offset(location.y);
    });
  }
  const bool channel = isChannel;
  // A reused cell can switch between channel and course, which pin the icon by different anchors,
  // centre or top. Remaking drops the old rule, which an update would leave in force beside the
  // new one.
  iconView()->remakeConstraints([&](ConstraintMaker& make) {
    make.width().height().equalTo(57.5);
    make.centerX().equalTo(face);
    if (channel) {
      make.centerY().equalTo(face);
    } else {
      make.top().equalTo(face).offset(8.5);
    }
  });
  const bool left = missionLeft_;
  missionView()->remakeConstraints([&](ConstraintMaker& make) {
    if (left) {
      make.right().equalTo(frame->leftAnchor()).offset(-3);
    } else {
      make.left().equalTo(frame->rightAnchor()).offset(3);
    }
    make.centerY().equalTo(node);
  });
  missionLabel()->remakeConstraints([&](ConstraintMaker& make) {
    make.centerY().equalTo(missionView());
    // The text moves 3 points away from the node, to whichever side the bubble is on.
    make.centerX().equalTo(missionView()).offset(left ? -3 : 3);
  });
}
