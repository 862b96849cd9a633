/*
 * Runs a pager of two pages, the summary and the content list, both made when the view loads and
 * kept, so paging back and forth meets the same objects. The pager asks this controller, as its
 * own data source, for a page's neighbours, and the summary's button moves to the list without a
 * swipe. The summary gets the whole course record, the list only its id and name. The contents
 * come later from the service, are kept here and are then passed to the list.
 */
#include "classroom/YQClassroomOfferCoursePageController.h"

#include "classroom/YQClassroomOfferCourseAudioView.h"
#include "classroom/YQClassroomOfferCourseListViewController.h"
#include "classroom/YQClassroomOfferCourseSummaryController.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Weakly.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "records/YQCourseContentModel.h"
#include "records/YQOfferCourseModel.h"
#include "service/YQClassroomApi.h"

YQClassroomOfferCoursePageController::YQClassroomOfferCoursePageController(
    std::shared_ptr<YQOfferCourseModel> course)
    : offerCourse_(std::move(course)),
      backgroundView_(std::make_shared<platform::ImageView>()),
      backButton_(platform::Button::make()) {
  // The blur is a subview of the picture view, pinned to its edges, so it covers whatever picture
  // is set later.
  auto blur = std::make_shared<platform::BlurView>(platform::BlurStyle::Dark);
  backgroundView_->addSubview(blur);
  blur->makeConstraints([](platform::ConstraintMaker& make) { make.edges().equalTo(0); });
  backButton_->setImage(platform::Image::named("navigation-bar-back-2"));
  backButton_->setName("返回");
}

// Defined here because the class owns a YQClassroomApi that the header only declares; destroying
// it needs the full type, which this file includes.
YQClassroomOfferCoursePageController::~YQClassroomOfferCoursePageController() = default;

// The picture view exists from the constructor on, so this works before and after the view loads.
void YQClassroomOfferCoursePageController::setBackgroudImage(
    std::shared_ptr<platform::Image> image) {
  backgroudImage_ = std::move(image);
  backgroundView_->setImage(backgroudImage_);
}

void YQClassroomOfferCoursePageController::viewDidLoad() {
  platform::PageViewController::viewDidLoad();
  // The pointer shares ownership with this controller but points at its data source base. It can't
  // be made in the constructor, where no shared pointer owns the object yet.
  setDataSource(std::shared_ptr<platform::PageViewControllerDataSource>(
      shared_from_this(), static_cast<platform::PageViewControllerDataSource*>(this)));
  summary_ = std::make_shared<YQClassroomOfferCourseSummaryController>();
  summary_->setOfferCourse(offerCourse_);
  summary_->courseButton()->addTarget(
      platform::weakly(this, [](YQClassroomOfferCoursePageController& self,
                                platform::Control&) { self.startCourseAction(); }),
      platform::ControlEventTouchUpInside);
  // Without a course the list gets neither id nor name. It is made before the first page is shown,
  // since the pager's question for the page after the summary is answered with it.
  list_ = std::make_shared<YQClassroomOfferCourseListViewController>(
      offerCourse_ ? offerCourse_->course_id : std::nullopt,
      offerCourse_ ? offerCourse_->course_name : std::nullopt);
  setViewControllers({summary_}, platform::PageNavigationDirection::Forward, true);

  auto root = view();
  // Behind the pages.
  root->insertSubview(backgroundView_, 0);
  // Lowering the z position as well keeps the picture under its siblings even if one is later
  // inserted at index 0.
  backgroundView_->layer().setZPosition(backgroundView_->layer().zPosition() - 100);
  auto top = topLayoutGuide();
  auto bottom = bottomLayoutGuide();
  backgroundView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(top->bottomAnchor());
    make.bottom().equalTo(bottom->topAnchor());
    make.left().right().equalTo(0);
  });
  root->addSubview(backButton_);
  backButton_->addTarget(platform::weakly(this, [](YQClassroomOfferCoursePageController& self,
                                                   platform::Control&) { self.backAction(); }),
                         platform::ControlEventTouchUpInside);
  backButton_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(top->bottomAnchor()).offset(26);
    make.left().equalTo(15);
  });
  // Runs last, when the list that receives the reply already exists.
  loadCourseContent();
}

void YQClassroomOfferCoursePageController::viewWillAppear(bool animated) {
  platform::PageViewController::viewWillAppear(animated);
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent,
                                                    animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

// Undoes the status bar style and closes the page log begun in viewWillAppear; both calls must use
// the same page name.
void YQClassroomOfferCoursePageController::viewWillDisappear(bool animated) {
  platform::PageViewController::viewWillDisappear(animated);
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::Default, animated);
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

// Any page but the summary is taken for the list, so the summary comes before it. Null tells the
// pager that there is nothing further on that side.
platform::ViewControllerPtr YQClassroomOfferCoursePageController::viewControllerBefore(
    platform::PageViewController&, const platform::ViewControllerPtr& page) {
  if (page == summary_) return nullptr;
  return summary_;
}

platform::ViewControllerPtr YQClassroomOfferCoursePageController::viewControllerAfter(
    platform::PageViewController&, const platform::ViewControllerPtr& page) {
  if (page == summary_) return list_;
  return nullptr;
}

// Needs a loaded view, as the list is made in viewDidLoad.
void YQClassroomOfferCoursePageController::startCourseAction() {
  setViewControllers({list_}, platform::PageNavigationDirection::Forward, true);
}

void YQClassroomOfferCoursePageController::backAction() {
  // Posted before the pop, while this controller still holds its pages. Without a navigation
  // controller the call only pauses and the screen stays.
  platform::NotificationCenter::defaultCenter().post(
      YQClassroomOfferCourseAudioView::kShouldPauseNotification, {{"contentId", "0"}});
  if (auto nav = navigationController()) nav->popViewController(true);
}

void YQClassroomOfferCoursePageController::loadCourseContent() {
  // Without a course id there is nothing to ask for, and the contents stay as they were.
  if (!offerCourse_ || !offerCourse_->course_id) return;
  if (!api_) api_ = std::make_unique<YQClassroomApi>();
  api_->setShowProgressView(true);
  api_->getContentOfCourse(
      offerCourse_->course_id,
      platform::weakly(this, [](YQClassroomOfferCoursePageController& self,
                                std::vector<std::shared_ptr<YQCourseContentModel>> list) {
        // The reply replaces the kept contents rather than adding to them, so loading again
        // doesn't double the list.
        self.contents_ = std::move(list);
        self.updateCourseContent();
      }));
}

void YQClassroomOfferCoursePageController::updateCourseContent() {
  if (list_) list_->setContents(contents_);
}
