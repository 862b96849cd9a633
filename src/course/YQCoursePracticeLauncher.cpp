/*
 * Opens a course's practices in two requests, one after the other. The first finds the section;
 * its reply presents an empty runner and starts the second, whose reply fills that runner. Replies
 * hold weak pointers, so one that arrives after its target is gone does nothing.
 */
#include "course/YQCoursePracticeLauncher.h"

#include "platform/ui/NavigationController.h"
#include "records/YQCourseSectionModel.h"
#include "service/YQClassroomApi.h"

YQCoursePracticeLauncher::YQCoursePracticeLauncher(std::weak_ptr<platform::ViewController> page,
                                                   std::string courseId, bool fromShare)
    : page_(std::move(page)),
      courseId_(std::move(courseId)),
      fromShare_(fromShare),
      sectionsApi_(std::make_unique<YQClassroomApi>()),
      practicesApi_(std::make_unique<YQClassroomApi>()) {
  sectionsApi_->setShowProgressView(true);
  practicesApi_->setShowProgressView(true);
}

YQCoursePracticeLauncher::~YQCoursePracticeLauncher() = default;

void YQCoursePracticeLauncher::openPractices() {
  std::weak_ptr<YQCoursePracticeLauncher> weak = shared_from_this();
  sectionsApi_->getSectionsOfCourse(courseId_, [weak](auto sections) {
    auto self = weak.lock();
    // An absent or empty list, or a null first entry, ends here without presenting anything.
    if (!self || !sections || sections->empty() || !sections->front()) return;
    self->presentRunner(sections->front()->section_id);
  });
}

void YQCoursePracticeLauncher::presentRunner(const std::optional<std::string>& sectionId) {
  auto page = page_.lock();
  if (!page || !sectionId) return;
  auto runner =
      std::make_shared<YQCourseTestViewController>(records::RecordList<YQCourseTestModel>{});
  runner->setDelegate(weak_from_this());
  runner->setRelateCourseId(courseId_);
  runner->setRelateSectionId(sectionId);
  runner->setFromShare(fromShare_);
  page->present(platform::NavigationController::make(runner), true);
  // Keeps the latest runner alive until another opening replaces it.
  testViewController_ = runner;
  // The reply is tied to this very runner, so a late one cannot put its practices into a runner
  // opened afterwards.
  std::weak_ptr<YQCourseTestViewController> weakRunner = runner;
  practicesApi_->getSectionTestOfCourse(courseId_, sectionId, [weakRunner](auto tests) {
    if (auto runner = weakRunner.lock()) runner->setTests(std::move(tests));
  });
}

void YQCoursePracticeLauncher::courseTestViewControllerDidEndTest(
    YQCourseTestViewController& controller) {
  // The runner was presented inside a navigation controller, so that container is what has to be
  // dismissed; the other branch serves a controller shown without one.
  if (auto navigation = controller.navigationController()) {
    navigation->dismiss(true);
  } else {
    controller.dismiss(true);
  }
}
