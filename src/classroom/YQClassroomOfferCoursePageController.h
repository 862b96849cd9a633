#pragma once

#include <memory>
#include <vector>

#include "platform/ui/PageViewController.h"

class YQClassroomApi;
class YQClassroomOfferCourseListViewController;
class YQClassroomOfferCourseSummaryController;
class YQCourseContentModel;
class YQOfferCourseModel;
namespace platform {
class Button;
class Image;
class ImageView;
}  // namespace platform

// An offered course as two pages over its blurred picture: the summary, then the content
// list. Made by name with a course record and pushed; it fetches the course's contents once
// per view load and hands them to the list. Its back button pauses every audio page first.
class YQClassroomOfferCoursePageController : public platform::PageViewController,
                                             public platform::PageViewControllerDataSource {
 public:
  static constexpr const char* kPageName = "course.content";

  explicit YQClassroomOfferCoursePageController(std::shared_ptr<YQOfferCourseModel> course);
  ~YQClassroomOfferCoursePageController() override;

  // Shown blurred; without one only the blur shows.
  void setBackgroudImage(std::shared_ptr<platform::Image> image);

  void startCourseAction();
  void backAction();
  void loadCourseContent();
  void updateCourseContent();

  const std::shared_ptr<YQOfferCourseModel>& offerCourse() const { return offerCourse_; }
  const std::vector<std::shared_ptr<YQCourseContentModel>>& contents() const { return contents_; }
  const std::shared_ptr<YQClassroomOfferCourseSummaryController>& summaryController() const {
    return summary_;
  }
  const std::shared_ptr<YQClassroomOfferCourseListViewController>& listController() const {
    return list_;
  }
  const std::shared_ptr<platform::ImageView>& backgroundView() const { return backgroundView_; }
  const std::shared_ptr<platform::Button>& backButton() const { return backButton_; }

  platform::ViewControllerPtr viewControllerBefore(platform::PageViewController&,
                                                   const platform::ViewControllerPtr&) override;
  platform::ViewControllerPtr viewControllerAfter(platform::PageViewController&,
                                                  const platform::ViewControllerPtr&) override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  std::string className() const override { return "YQClassroomOfferCoursePageController"; }

 private:
  std::shared_ptr<YQOfferCourseModel> offerCourse_;
  std::shared_ptr<platform::Image> backgroudImage_;
  std::shared_ptr<platform::ImageView> backgroundView_;
  std::shared_ptr<platform::Button> backButton_;
  std::vector<std::shared_ptr<YQCourseContentModel>> contents_;
  std::shared_ptr<YQClassroomOfferCourseSummaryController> summary_;
  std::shared_ptr<YQClassroomOfferCourseListViewController> list_;
  std::unique_ptr<YQClassroomApi> api_;
};
