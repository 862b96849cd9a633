#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

class YQOfferCourseModel;
namespace platform {
class Button;
class ImageView;
class Label;
class TextView;
}  // namespace platform

// The first page of an offered course over its blurred picture: the name, the introduction,
// the button "开始课程" (the container attaches its action) and the count of completed
// contents.
class YQClassroomOfferCourseSummaryController : public platform::ViewController {
 public:
  YQClassroomOfferCourseSummaryController();

  void setOfferCourse(std::shared_ptr<YQOfferCourseModel> course);
  const std::shared_ptr<YQOfferCourseModel>& offerCourse() const { return offerCourse_; }
  void updateViewsValue();

  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::View>& lineView() const { return lineView_; }
  const std::shared_ptr<platform::TextView>& textView() const { return textView_; }
  const std::shared_ptr<platform::Button>& courseButton() const { return courseButton_; }
  const std::shared_ptr<platform::ImageView>& stateView() const { return stateView_; }
  const std::shared_ptr<platform::Label>& stateLabel() const { return stateLabel_; }

  void viewDidLoad() override;
  std::string className() const override { return "YQClassroomOfferCourseSummaryController"; }

 private:
  std::shared_ptr<YQOfferCourseModel> offerCourse_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::View> lineView_;
  std::shared_ptr<platform::TextView> textView_;
  std::shared_ptr<platform::Button> courseButton_;
  std::shared_ptr<platform::ImageView> stateView_;
  std::shared_ptr<platform::Label> stateLabel_;
};
