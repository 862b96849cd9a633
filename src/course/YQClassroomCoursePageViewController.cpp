/*
 * Shows a course's sections as swipeable pages and leads the learner through each section's steps:
 * its own video, then the videos, audios and practice in the order the section lists. viewDidLoad
 * requests the sections, setupPages builds one page for each, and the page control's index then
 * decides which section is current. When a step ends, currentAutoProgress_ and the section's
 * resource_sort give the next one, offered in a countdown dialog, or the course report if one is
 * due. Completions go through progress_, which can cause the course to be fetched again. Delayed
 * work stops counting once leave() has set left_.
 */
#include "course/YQClassroomCoursePageViewController.h"

#include "course/YQClassroomCourseMissionDialogView.h"
#include "course/YQClassroomCourseReportViewController.h"
#include "course/YQCourseMoreActions.h"
#include "course/YQCoursePageFurniture.h"
#include "course/YQCourseProgress.h"
#include "course/YQCourseSectionPlayers.h"
#include "coursemapviews/YQClassroomCourseMapGuideView.h"
#include "coursesteps/YQClassroomCourseAutoSwitchDialogView.h"
#include "coursesteps/YQCourseSteps.h"
#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Numbers.h"
#include "platform/base/UserDefaults.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "player/YQPlayerModel.h"
#include "service/YQClassroomApi.h"
#include "widgets/YQNavTitleScrollView.h"

namespace {
// Gives an entry's kind as text whether the JSON holds it as a string or a number, so "3" and 3
// both come out as 3 without quotes.
std::string kindText(const nlohmann::json& entry) {
  return entry.is_string() ? entry.get<std::string>() : entry.dump();
}

// The step of a listed kind; a missing or blank entry has none.
std::optional<int> stepOfEntry(const records::JsonList& sort, std::size_t index) {
  // Callers pass i + 1 without checking it, so running off the end of the list is an ordinary case
  // here and means that no step follows.
  if (index >= sort.size()) return std::nullopt;
  const auto& entry = sort[index];
  if (entry.is_null() || YQTool::isEmptyString(kindText(entry))) return std::nullopt;
  return YQCourseSteps::stepForKind(kindText(entry));
}

// An absent number equals nothing, not even 0, so callers can tell "the field says 0" from "the
// field was not sent".
bool equalsNumber(const records::Number& value, double number) { return value && *value == number; }
}  // namespace

// With only an id, offerCourse_ stays null until loadCurrentCourse answers, so the methods that
// read it must cope with null.
YQClassroomCoursePageViewController::YQClassroomCoursePageViewController(std::string courseId,
                                                                         int form)
    : courseId_(std::move(courseId)), from_(form) {
  setHidesBottomBarWhenPushed(true);
}

// The id is read from the course before the pointer is moved away. Members are initialised in
// declaration order, so courseId_ must stay declared ahead of offerCourse_. A null course gives an
// empty id.
YQClassroomCoursePageViewController::YQClassroomCoursePageViewController(
    std::shared_ptr<YQOfferCourseModel> course)
    : courseId_(course ? course->course_id.value_or("") : ""),
      from_(FromCourseMap),
      offerCourse_(std::move(course)) {
  setHidesBottomBarWhenPushed(true);
}

YQClassroomCoursePageViewController::~YQClassroomCoursePageViewController() = default;

// shared_from_this needs a shared_ptr that already owns the page, so neither this nor weakSelf()
// can be used in a constructor or the destructor.
std::shared_ptr<YQClassroomCoursePageViewController> YQClassroomCoursePageViewController::self() {
  return std::static_pointer_cast<YQClassroomCoursePageViewController>(shared_from_this());
}

std::weak_ptr<YQClassroomCoursePageViewController> YQClassroomCoursePageViewController::weakSelf() {
  return self();
}

// Runs a job on the main queue after a delay. left_ is tested when the job fires, not when it is
// queued, so a job queued just before the page is left is still dropped. Jobs get the page as an
// argument and need not capture it.
void YQClassroomCoursePageViewController::later(
    double seconds, std::function<void(YQClassroomCoursePageViewController&)> job) {
  // The job keeps the page until it has run, but does nothing for a page that has been left.
  auto page = self();
  platform::MainQueue::shared().after(seconds, [page, job = std::move(job)] {
    if (!page->left_) job(*page);
  });
}

// ---- Steps

int YQClassroomCoursePageViewController::nextStep(int current, const records::JsonList& sort,
                                                  bool sectionFollows) {
  // What follows once the section's own list has run out: the next section's video, or nothing
  // after the last section.
  const int afterSection = sectionFollows ? YQCourseSteps::kSectionVideo : YQCourseSteps::kNothing;
  // The section's video is not an entry in the list, so the step after it is the first entry. An
  // empty list goes straight on to the next section.
  if (current == YQCourseSteps::kSectionVideo) return stepOfEntry(sort, 0).value_or(afterSection);
  int answer = YQCourseSteps::kNothing;
  // For a list of videos then practice, kVideos leads to kPractice, and kPractice leads to
  // kSectionVideo if another section follows, otherwise to kNothing. A blank entry counts as the
  // end of the list, even with entries behind it. If a kind is listed twice the last match
  // decides, and a step that isn't listed gives kNothing.
  for (std::size_t i = 0; i < sort.size(); ++i) {
    if (YQCourseSteps::stepForKind(kindText(sort[i])) != current) continue;
    answer = stepOfEntry(sort, i + 1).value_or(afterSection);
  }
  return answer;
}

// Reads currentAutoProgress_ and the page control's index, so both must be up to date before this
// is called. With no current section the list is taken as empty.
int YQClassroomCoursePageViewController::nextAutoSwitchProgress() const {
  auto section = currentCourseSection();
  const records::JsonList sort = section ? section->resource_sort : records::JsonList{};
  return nextStep(currentAutoProgress_, sort, nextCourseSection() != nullptr);
}

// Starts a step without a tap, which is why the actions get a null sender: there is no button to
// disable. kNothing and unknown steps do nothing.
void YQClassroomCoursePageViewController::transformToNextWithProgress(int step) {
  switch (step) {
    case YQCourseSteps::kSectionVideo:
      scrollToNextPageAndAutoPlayVideo(true);
      break;
    case YQCourseSteps::kVideos:
      videosAction(nullptr);
      break;
    case YQCourseSteps::kAudios:
      audiosAction(nullptr);
      break;
    case YQCourseSteps::kPractice:
      testAction(nullptr);
      break;
    default:
      break;
  }
}

void YQClassroomCoursePageViewController::scrollToNextPageAndAutoPlayVideo(bool play) {
  // The target is fixed when the move is asked for, not when the delay ends. On page 2 of 3 the
  // index is 1 and the target 2; on the last page the target is 3, which is out of range, so
  // nothing is queued.
  const int target = currentPage() + 1;
  if (target >= static_cast<int>(pages_.size())) return;
  auto page = pages_[static_cast<std::size_t>(target)];
  later(kMoveDelay, [page, target, play](YQClassroomCoursePageViewController& self) {
    // A second move while one animates is dropped, not queued.
    if (self.transitionInProgress_) return;
    // Set before the animation starts, so that another delayed move firing during it sees the flag
    // and gives up.
    self.transitionInProgress_ = true;
    auto weak = self.weakSelf();
    self.setViewControllers({page}, platform::PageNavigationDirection::Forward, true,
                            [weak, page, target, play](bool finished) {
                              auto me = weak.lock();
                              if (!me) return;
                              me->transitionInProgress_ = !finished;
                              // The page can be left while the animation runs; a video started
                              // after that would play for a screen that is gone.
                              if (me->left_) return;
                              me->bringFurnitureToFront();
                              if (play) {
                                page->play();
                                me->currentAutoProgress_ = YQCourseSteps::kSectionVideo;
                              }
                              // The animated move does not set the index itself, so it is set
                              // here. currentCourseSection() depends on it and would otherwise go
                              // on naming the previous section.
                              me->pageControl()->setCurrentPage(target);
                            });
  });
}

void YQClassroomCoursePageViewController::showAutoSwitchViewWithProgress(int step) {
  if (left_) return;
  // The same dialog is used for each offer, so the step and both callbacks are set again before it
  // is shown; otherwise it would act on an earlier offer.
  auto dialog = autoSwitchView();
  dialog->setSwitchProgress(step);
  auto weak = weakSelf();
  // Cancelling repeats the step just finished instead of moving on: the section's video plays
  // again or the practice reopens. After videos or audios nothing happens. The step is read at the
  // time of the cancel, not when the dialog was shown.
  dialog->didCancel = [weak] {
    auto self = weak.lock();
    if (!self || self->left_) return;
    if (self->currentAutoProgress_ == YQCourseSteps::kSectionVideo) {
      const int index = self->currentPage();
      if (index >= 0 && index < static_cast<int>(self->pages_.size())) {
        self->pages_[static_cast<std::size_t>(index)]->play();
      }
    } else if (self->currentAutoProgress_ == YQCourseSteps::kPractice) {
      self->testAction(nullptr);
    }
  };
  // The step is captured by value, so the switch goes to the step that was offered even if
  // currentAutoProgress_ changes while the countdown runs.
  dialog->didAutoSwitch = [weak, step] {
    auto self = weak.lock();
    if (!self || self->left_) return;
    self->transformToNextWithProgress(step);
  };
  dialog->show();
}

// A next step comes before the report: the report is considered only when nothing is left to
// offer.
void YQClassroomCoursePageViewController::offerNextStepOrReport() {
  const int next = nextAutoSwitchProgress();
  if (next != YQCourseSteps::kNothing) {
    showAutoSwitchViewWithProgress(next);
  } else if (judgeShouldDisPlayCourseReport()) {
    disPlayCourseReport();
  }
}

// A tap passes its button; an automatic switch passes null. The audio action follows the same
// order.
void YQClassroomCoursePageViewController::videosAction(platform::Control* sender) {
  if (left_) return;
  if (sender) sender->setEnabled(false);
  loadVideoResources();
  // Must be set before nextAutoSwitchProgress() is called, because that reads it. With videos then
  // practice listed, a page still at kSectionVideo would tell the player that videos come next,
  // not practice.
  currentAutoProgress_ = YQCourseSteps::kVideos;
  sectionPlayers_->openVideos(*this, weakSelf(), offerCourse_, nextAutoSwitchProgress(), sender);
}

void YQClassroomCoursePageViewController::audiosAction(platform::Control* sender) {
  if (left_) return;
  if (sender) sender->setEnabled(false);
  loadAudioResources();
  currentAutoProgress_ = YQCourseSteps::kAudios;
  sectionPlayers_->openAudios(*this, weakSelf(), offerCourse_, nextAutoSwitchProgress(), sender);
}

// Opens the practice runner with an empty list, which loadTests fills when the answer arrives.
// Unlike the players, the runner is given no next step; that is worked out in
// courseTestViewControllerDidEndTest.
void YQClassroomCoursePageViewController::testAction(platform::Control* sender) {
  if (left_) return;
  if (sender) sender->setEnabled(false);
  // The runner is made first so that the practices' answer finds it.
  auto runner =
      std::make_shared<YQCourseTestViewController>(records::RecordList<YQCourseTestModel>{});
  runner->setDelegate(weakSelf());
  runner->setRelateCourseId(offerCourse_ ? offerCourse_->course_id : std::nullopt);
  auto section = currentCourseSection();
  runner->setRelateSectionId(section ? section->section_id : std::nullopt);
  runner->setFromShare(from_ == FromSharedLink);
  // loadTests takes its target from testVC_, so this assignment has to come before that call.
  testVC_ = runner;
  loadTests();
  currentAutoProgress_ = YQCourseSteps::kPractice;
  YQCourseSectionPlayers::present(*this, runner, sender);
}

void YQClassroomCoursePageViewController::videoPlayerViewControllerPausePlayItme(
    YQVideoPlayerViewController&, const std::shared_ptr<YQPlayerModel>& item, double playDuration) {
  if (item) playerScreenDidPause(*item, playDuration);
}

void YQClassroomCoursePageViewController::videoPlayerViewControllerShouldAutoTransform(
    YQVideoPlayerViewController& screen) {
  // The step comes from the screen, which was given it on opening, and is not worked out again
  // here.
  playerScreenShouldAutoTransform(screen.nextAutoSwitchProgress());
}

void YQClassroomCoursePageViewController::musicPlayerViewController(
    YQMusicPlayerViewController&, const std::shared_ptr<YQPlayerModel>& item, double playDuration) {
  if (item) playerScreenDidPause(*item, playDuration);
}

void YQClassroomCoursePageViewController::musicPlayerViewControllerShouldAutoTransform(
    YQMusicPlayerViewController& screen) {
  playerScreenShouldAutoTransform(screen.nextAutoSwitchProgress());
}

// Does nothing until the service, the course and a current section all exist, so a tap before the
// course has arrived opens the player without requesting resources.
void YQClassroomCoursePageViewController::loadVideoResources() {
  auto section = currentCourseSection();
  if (api_ && offerCourse_ && section) sectionPlayers_->loadVideos(*api_, *offerCourse_, *section);
}

void YQClassroomCoursePageViewController::loadAudioResources() {
  auto section = currentCourseSection();
  if (api_ && offerCourse_ && section) sectionPlayers_->loadAudios(*api_, *offerCourse_, *section);
}

void YQClassroomCoursePageViewController::loadTests() {
  auto section = currentCourseSection();
  if (!api_ || !offerCourse_ || !section) return;
  api_->setShowProgressView(true);
  // The request holds the runner weakly: an answer that comes after the runner is gone is dropped
  // and does not keep it alive.
  std::weak_ptr<YQCourseTestViewController> runner = testVC_;
  api_->getSectionTestOfCourse(offerCourse_->course_id, section->section_id, [runner](auto tests) {
    if (auto shown = runner.lock()) shown->setTests(std::move(tests));
  });
}

// Reports time spent in a player against the section now showing, with the played item's content
// id as the resource. Without a current section the time is not reported.
void YQClassroomCoursePageViewController::playerScreenDidPause(const YQPlayerModel& item,
                                                               double seconds) {
  auto section = currentCourseSection();
  if (!section) return;
  updateSection(section->section_id, item.content_id,
                platform::Numbers::clampedWhole<long>(seconds));
}

// Goes through later(), so the switch happens after a short delay and not at all if the page is
// left meanwhile.
void YQClassroomCoursePageViewController::playerScreenShouldAutoTransform(int step) {
  later(kMoveDelay, [step](YQClassroomCoursePageViewController& self) {
    self.transformToNextWithProgress(step);
  });
}

// ---- Section pages

int YQClassroomCoursePageViewController::indexOfPage(
    const YQClassroomCourseViewController& page) const {
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    if (pages_[i].get() == &page) return static_cast<int>(i);
  }
  return -1;
}

// The page control is the one record of the current position. Before the furniture exists the
// answer is 0, the first page, and asking does not create it.
int YQClassroomCoursePageViewController::currentPage() const {
  return furniture_ ? furniture_->currentPage() : 0;
}

std::shared_ptr<YQCourseSectionModel> YQClassroomCoursePageViewController::currentCourseSection()
    const {
  const int index = currentPage();
  if (index < 0 || index >= static_cast<int>(sections_.size())) return nullptr;
  return sections_[static_cast<std::size_t>(index)];
}

std::shared_ptr<YQCourseSectionModel> YQClassroomCoursePageViewController::nextCourseSection()
    const {
  const int index = currentPage() + 1;
  if (index < 0 || index >= static_cast<int>(sections_.size())) return nullptr;
  return sections_[static_cast<std::size_t>(index)];
}

// Looks the section up by page, not by currentPage(), because an automatic move starts the page
// playing before the page control is moved to it.
void YQClassroomCoursePageViewController::couresViewControllerDidStartPlay(
    YQClassroomCourseViewController& page) {
  currentAutoProgress_ = YQCourseSteps::kSectionVideo;
  const int index = indexOfPage(page);
  if (index < 0) return;
  auto section = sections_[static_cast<std::size_t>(index)];
  const bool pending = progress_ && progress_->isPending(section->section_id);
  // Starting the video completes a section whose is_practice is 0. A section with a practice waits
  // for the end of its test, unless progress_ still has a completion pending for it. An absent
  // is_practice does not count as 0.
  if (equalsNumber(section->is_practice, 0) || pending) updateSectionComplete(section);
}

// The watched time goes two ways: to progress_ as reading time for the section's resource, and to
// keepPlayPosition together with the section. A page no longer in pages_ is ignored.
void YQClassroomCoursePageViewController::couresViewControllerDidEndPlay(
    YQClassroomCourseViewController& page, long duration) {
  const int index = indexOfPage(page);
  if (index < 0) return;
  auto section = sections_[static_cast<std::size_t>(index)];
  updateSection(section->section_id, section->resource_id, duration);
  YQCourseProgress::keepPlayPosition(*section, duration);
}

void YQClassroomCoursePageViewController::courseViewControllerFullScreenChange(
    YQClassroomCourseViewController&, bool full) {
  furniture().setFullScreen(full, pages_.size());
  if (full) {
    // Without a data source the page controller has no neighbours to turn to, so the full-screen
    // video can't be swiped away. It is put back only if there are pages, as in setupPages.
    setDataSource(nullptr);
  } else if (!pages_.empty()) {
    setDataSource(self());
  }
}

void YQClassroomCoursePageViewController::courseViewControllerTriggerInvisibleEvent(
    YQClassroomCourseViewController&, const std::shared_ptr<YQCourseSectionModel>&) {
  moreActions().showPurchasePrompt();
}

void YQClassroomCoursePageViewController::courseViewControllerDidPlayToEnd(
    YQClassroomCourseViewController& page) {
  page.exitFullScreen();
  offerNextStepOrReport();
}

// ---- The practice runner and the compose menu

void YQClassroomCoursePageViewController::courseTestViewControllerDidEndTest(
    YQCourseTestViewController& runner) {
  // If the runner sits in a navigation controller, that controller is dismissed so that the whole
  // presented stack goes, not just the runner.
  if (auto navigation = runner.navigationController()) {
    navigation->dismiss(true);
  } else {
    runner.dismiss(true);
  }
  // Completion is sent before the next step is looked for, so a section with a practice counts as
  // done even if the learner refuses the offer that follows.
  if (auto section = currentCourseSection()) updateSectionComplete(section);
  if (nextAutoSwitchProgress() != YQCourseSteps::kNothing) {
    offerNextStepOrReport();
    return;
  }
  if (judgeShouldDisPlayCourseReport()) disPlayCourseReport();
  // The completion just written refetches the course; its report may be due then.
  auto weak = weakSelf();
  // loadCurrentCourse runs this hook once, after storing the fresh course. Whether the report is
  // due is asked again then, because the answer may have changed since the check above. Setting
  // the hook replaces one still waiting.
  didCourseUpdate = [weak] {
    auto self = weak.lock();
    if (self && !self->left_ && self->judgeShouldDisPlayCourseReport()) {
      self->disPlayCourseReport();
    }
  };
}

// A committed record completes the mission only if the mission is enforced and not yet completed;
// other records leave it alone.
void YQClassroomCoursePageViewController::writeRecordNavViewDidSuccessCommit(YQWriteRecordNavView&,
                                                                             bool success) {
  if (success && mission && !mission->is_completed && mission->is_enforce) {
    updateCourseMissionComplete();
  }
}

// ---- Progress

std::string YQClassroomCoursePageViewController::reportCourseId() const {
  return offerCourse_ ? offerCourse_->course_id.value_or("") : courseId_;
}

// Sends the completion and updates the page in the callback, not before it. The flag passed tells
// progress_ whether the practice is the step now under way. Before viewDidLoad there is no
// progress_ and the call does nothing.
void YQClassroomCoursePageViewController::updateSectionComplete(
    const std::shared_ptr<YQCourseSectionModel>& section) {
  if (!progress_) return;
  auto weak = weakSelf();
  progress_->completeSection(
      offerCourse_, section, currentAutoProgress_ == YQCourseSteps::kPractice, [weak, section] {
        auto self = weak.lock();
        if (!self) return;
        // The section is matched by pointer, not by the current index, as the learner may have
        // turned the page before the answer came. The loop checks both sizes because backAction
        // empties pages_ but leaves sections_.
        for (std::size_t i = 0; i < self->sections_.size() && i < self->pages_.size(); ++i) {
          if (self->sections_[i] == section) self->pages_[i]->updateComplete(true);
        }
        section->is_completed = 1;
        // The course is fetched again so that a report that has become due can be noticed. Once
        // the report has been shown there is no such need and the request is skipped.
        if (!self->hadShowCourseReport()) self->loadCurrentCourse();
        if (auto delegate = self->courseDelegate.lock()) {
          delegate->coursePageViewControllerDidCourseUpdate(*self);
        }
      });
}

void YQClassroomCoursePageViewController::updateSection(
    const std::optional<std::string>& sectionId, const std::optional<std::string>& resourceId,
    long duration) {
  if (progress_) progress_->readDuration(offerCourse_, sectionId, resourceId, duration);
}

void YQClassroomCoursePageViewController::updateCourseMissionComplete() {
  if (!progress_) return;
  auto weak = weakSelf();
  progress_->completeMission(offerCourse_, mission, [weak] {
    auto self = weak.lock();
    auto delegate = self ? self->courseDelegate.lock() : nullptr;
    if (delegate) delegate->coursePageViewControllerDidCourseUpdate(*self);
  });
}

// ---- The course report

bool YQClassroomCoursePageViewController::hadShowCourseReport() const {
  return YQCourseProgress::reportShown(reportCourseId());
}

void YQClassroomCoursePageViewController::updateHadShowCourseReportWhenComplete() {
  YQCourseProgress::markReportShown(reportCourseId());
}

// Only presents the report. Callers must also record that it was shown, as disPlayCourseReport and
// the more panel's report action do.
void YQClassroomCoursePageViewController::displayCourseReport() {
  auto report = std::make_shared<YQClassroomCourseReportViewController>();
  report->relateCourse = offerCourse_;
  present(platform::NavigationController::make(report), true);
}

bool YQClassroomCoursePageViewController::judgeShouldDisPlayCourseReport() {
  return YQCourseProgress::reportDue(offerCourse_, reportCourseId());
}

void YQClassroomCoursePageViewController::disPlayCourseReport() {
  displayCourseReport();
  updateHadShowCourseReportWhenComplete();
}

// ---- Page data source and delegate

platform::ViewControllerPtr YQClassroomCoursePageViewController::viewControllerBefore(
    platform::PageViewController&, const platform::ViewControllerPtr& page) {
  auto section = std::dynamic_pointer_cast<YQClassroomCourseViewController>(page);
  const int index = section ? indexOfPage(*section) : -1;
  // Covers both the first page (0) and a controller that isn't one of the pages (-1).
  if (index <= 0) return nullptr;
  return pages_[static_cast<std::size_t>(index - 1)];
}

platform::ViewControllerPtr YQClassroomCoursePageViewController::viewControllerAfter(
    platform::PageViewController&, const platform::ViewControllerPtr& page) {
  auto section = std::dynamic_pointer_cast<YQClassroomCourseViewController>(page);
  const int index = section ? indexOfPage(*section) : -1;
  // With three pages, index 2 gives 2 + 1 >= 3, so nothing follows the last page.
  if (index < 0 || index + 1 >= static_cast<int>(pages_.size())) return nullptr;
  return pages_[static_cast<std::size_t>(index + 1)];
}

void YQClassroomCoursePageViewController::didFinishAnimating(
    platform::PageViewController&, bool, const std::vector<platform::ViewControllerPtr>&,
    bool completed) {
  bringFurnitureToFront();
  // A swipe that was begun and let go leaves the old page showing, so the page control must keep
  // its index.
  if (!completed || viewControllers().empty()) return;
  auto shown =
      std::dynamic_pointer_cast<YQClassroomCourseViewController>(viewControllers().front());
  if (!shown) return;
  const int index = indexOfPage(*shown);
  if (index >= 0) pageControl()->setCurrentPage(index);
}

// ---- Loading

void YQClassroomCoursePageViewController::viewDidLoad() {
  platform::PageViewController::viewDidLoad();
  furniture().install(view());
  api_ = std::make_shared<YQClassroomApi>();
  // progress_ shares api_, so the service has to be created first. The shared-link flag and the
  // source text are fixed here for the life of the page.
  progress_ = std::make_shared<YQCourseProgress>(api_, from_ == FromSharedLink,
                                                 from_ == FromBookshelf ? "bookshelf" : "course");
  auto weak = weakSelf();
  // A course handed to the constructor is used as it is; only a page opened by id has to fetch
  // one. The sections are requested in both cases, without waiting for the course.
  if (!offerCourse_) loadCurrentCourse();
  api_->setShowProgressView(true);
  api_->getSectionsOfCourse(offerCourse_ ? offerCourse_->course_id : courseId_,
                            [weak](auto sections) {
                              if (auto self = weak.lock()) self->setupPages(std::move(sections));
                            });
  updateViews();
  // setPages reacts to new pages only while this is true. Pages set earlier would be shown, but
  // neither the mission dialog nor the first video would start.
  observingPages_ = true;
}

void YQClassroomCoursePageViewController::loadCurrentCourse() {
  if (!api_) return;
  auto weak = weakSelf();
  api_->getCourseWithCourseId(courseId_, [weak](std::shared_ptr<YQOfferCourseModel> course) {
    auto self = weak.lock();
    if (!self) return;
    self->offerCourse_ = std::move(course);
    // The hook is taken out and cleared before it runs, so it fires once and may safely set a new
    // hook itself. A moved-from std::function is not guaranteed to be empty, hence the explicit
    // clearing.
    if (auto once = std::move(self->didCourseUpdate)) {
      self->didCourseUpdate = nullptr;
      once();
    }
    self->updateViews();
  });
}

// Called on loading and after each course answer, so it must stand being repeated and a missing
// course. A page from the course map shows a plain colour; others show the course's picture unless
// the owner has supplied an image.
void YQClassroomCoursePageViewController::updateViews() {
  titleView()->setTitle(offerCourse_ ? offerCourse_->course_name : std::nullopt);
  if (from_ == FromCourseMap) {
    if (backgroundColor) view()->setBackgroundColor(*backgroundColor);
    backgroundView()->setHidden(true);
    return;
  }
  backgroundView()->setHidden(false);
  if (!backgroudImage_ && offerCourse_) {
    platform::ImageLoader::shared().setImage(backgroundView(), offerCourse_->course_img_middle);
  }
}

void YQClassroomCoursePageViewController::setBackgroudImage(platform::ImagePtr image) {
  backgroudImage_ = std::move(image);
  backgroundView()->setImage(backgroudImage_);
}

void YQClassroomCoursePageViewController::setupPages(
    std::optional<std::vector<std::shared_ptr<YQCourseSectionModel>>> sections) {
  // A missing answer is treated as an empty list: no pages, a hidden page control and no data
  // source.
  sections_ = sections.value_or(std::vector<std::shared_ptr<YQCourseSectionModel>>{});
  std::vector<std::shared_ptr<YQClassroomCourseViewController>> pages;
  auto weak = weakSelf();
  for (const auto& section : sections_) {
    auto page = std::make_shared<YQClassroomCourseViewController>(section);
    page->delegate = weak;
    page->updateComplete(equalsNumber(section->is_completed, 1));
    // The button handlers hold the page controller weakly. It owns the pages and they own their
    // buttons, so a strong capture would form a cycle that is never freed.
    page->videosButton()->addTarget(
        [weak](platform::Control& sender) {
          if (auto self = weak.lock()) self->videosAction(&sender);
        },
        platform::ControlEventTouchUpInside);
    page->audiosButton()->addTarget(
        [weak](platform::Control& sender) {
          if (auto self = weak.lock()) self->audiosAction(&sender);
        },
        platform::ControlEventTouchUpInside);
    page->testButton()->addTarget(
        [weak](platform::Control& sender) {
          if (auto self = weak.lock()) self->testAction(&sender);
        },
        platform::ControlEventTouchUpInside);
    pages.push_back(page);
  }
  pageControl()->setNumberOfPages(static_cast<int>(pages.size()));
  pageControl()->setHidden(pages.size() <= 1);
  if (!pages.empty()) {
    setDataSource(self());
    setDelegate(self());
    setViewControllers({pages.front()}, platform::PageNavigationDirection::Forward, false);
    bringFurnitureToFront();
  } else {
    setDataSource(nullptr);
    setDelegate(nullptr);
  }
  // Comes last because it can show the mission dialog or start playback, which need the page
  // control and the first page already in place.
  setPages(std::move(pages));
}

void YQClassroomCoursePageViewController::setPages(
    std::vector<std::shared_ptr<YQClassroomCourseViewController>> pages) {
  pages_ = std::move(pages);
  if (observingPages_) pagesDidChange();
}

void YQClassroomCoursePageViewController::pagesDidChange() {
  if (pages_.empty()) return;
  // An unfinished enforced mission takes the place of automatic playback. Otherwise the first
  // video starts from here only if the section guide's flag is set; if not, the guide's own
  // callback starts it.
  if (mission && mission->is_enforce && !mission->is_completed) {
    showMissionView();
    return;
  }
  if (platform::UserDefaults::standard().boolForKey(
          YQClassroomCourseMapGuideView::kCourseSectionFlag)) {
    playFirstPageLater();
  }
}

void YQClassroomCoursePageViewController::playFirstPageLater() {
  later(kFirstPlayDelay, [](YQClassroomCoursePageViewController& self) {
    // Pages may have been cleared during the delay, and front() on an empty vector is undefined.
    if (self.pages_.empty()) return;
    self.pages_.front()->play();
    // A practice or player opened meanwhile is the step the course is at.
    if (!self.presentedViewController()) self.currentAutoProgress_ = YQCourseSteps::kSectionVideo;
  });
}

// Runs on each appearance, so the guide comes up again until its flag is set.
void YQClassroomCoursePageViewController::judgeAndDisPlayCourseMapSectionGuideView() {
  if (platform::UserDefaults::standard().boolForKey(
          YQClassroomCourseMapGuideView::kCourseSectionFlag)) {
    return;
  }
  auto guide = std::make_shared<YQClassroomCourseMapGuideView>();
  auto weak = weakSelf();
  guide->showWithIdentify(1, [weak] {
    auto self = weak.lock();
    if (self && !self->left_) self->playFirstPageLater();
  });
}

// ---- Appearance

void YQClassroomCoursePageViewController::viewWillAppear(bool animated) {
  platform::PageViewController::viewWillAppear(animated);
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent,
                                                    animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQClassroomCoursePageViewController::viewDidAppear(bool animated) {
  platform::PageViewController::viewDidAppear(animated);
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent,
                                                    animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  later(kMarqueeDelay,
        [](YQClassroomCoursePageViewController& self) { self.titleView()->startAnimating(); });
  judgeAndDisPlayCourseMapSectionGuideView();
}

void YQClassroomCoursePageViewController::viewWillDisappear(bool animated) {
  platform::PageViewController::viewWillDisappear(animated);
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::Default, animated);
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

void YQClassroomCoursePageViewController::viewDidDisappear(bool animated) {
  platform::PageViewController::viewDidDisappear(animated);
  titleView()->stopAnimating();
  // A presented page whose presentation has ended is gone too.
  auto nav = navigationController();
  // A page merely covered by another screen still has its presenting controller and is not left,
  // so it goes on working when it reappears.
  if (isPresented && nav && !nav->presentingViewController()) leave();
}

void YQClassroomCoursePageViewController::viewDidLayoutSubviews() {
  platform::PageViewController::viewDidLayoutSubviews();
  bringFurnitureToFront();
}

void YQClassroomCoursePageViewController::willMoveToParent(const Ptr& parent) {
  platform::PageViewController::willMoveToParent(parent);
  // A null parent means the page is being taken out of its container, as when it is popped. A page
  // whose view was never loaded has nothing to stop.
  if (!parent && isViewLoaded()) leave();
}

// Reached from backAction and from the disappearance and removal callbacks, so it may be called
// more than once; only the first call acts. left_ is not set back here, and it silences delayed
// jobs and dialog callbacks.
void YQClassroomCoursePageViewController::leave() {
  if (left_) return;
  left_ = true;
  observingPages_ = false;
  // A countdown still running stops without switching.
  if (autoSwitchView_ && autoSwitchView_->window()) {
    // The countdown and both callbacks are switched off before the dialog is dismissed, so that
    // closing it can't set off a switch or a replay. The member is read directly because
    // autoSwitchView() would create a dialog just to close it.
    autoSwitchView_->autoSwitch = false;
    autoSwitchView_->didAutoSwitch = nullptr;
    autoSwitchView_->didCancel = nullptr;
    autoSwitchView_->dismiss();
  }
}

// ---- Back and more

void YQClassroomCoursePageViewController::backAction() {
  observingPages_ = false;
  // A due report takes the place of going back: it is presented, marked as shown, and the page
  // stays where it is.
  if (judgeShouldDisPlayCourseReport()) {
    disPlayCourseReport();
    return;
  }
  // Playback is cancelled while the pages are still held; after setPages({}) there would be
  // nothing left to loop over. leave() comes before the dismissal so that jobs firing during its
  // animation do nothing.
  for (const auto& page : pages_) page->cancelPlay();
  setPages({});
  leave();
  if (isPresented) {
    // A presented page is closed through its navigation controller if that was what was presented,
    // otherwise directly. A pushed page is popped.
    if (auto nav = navigationController(); nav && nav->presentingViewController()) {
      nav->dismiss(true);
    } else {
      dismiss(true);
    }
  } else if (auto nav = navigationController()) {
    nav->popViewController(true);
  }
}

YQCourseMoreActions& YQClassroomCoursePageViewController::moreActions() {
  if (!moreActions_) {
    auto weak = weakSelf();
    // The panel gets functions, not values, so it sees the course and section current at the
    // moment it asks, even if the course arrived or the page was turned after the panel was made.
    moreActions_ = std::make_shared<YQCourseMoreActions>(
        weak,
        [weak] {
          auto self = weak.lock();
          return self ? self->offerCourse_ : nullptr;
        },
        [weak] {
          auto self = weak.lock();
          return self ? self->currentCourseSection() : nullptr;
        });
    moreActions_->showReport = [weak] {
      if (auto self = weak.lock()) {
        self->displayCourseReport();
        self->updateHadShowCourseReportWhenComplete();
      }
    };
  }
  return *moreActions_;
}

void YQClassroomCoursePageViewController::moreAction() { moreActions().show(); }

void YQClassroomCoursePageViewController::showMissionView() {
  auto dialog = missionView();
  dialog->setMission(mission);
  auto menu = writeRecordView();
  menu->setIsbn_id(offerCourse_ ? offerCourse_->isbn_id : std::nullopt);
  menu->setBookname(offerCourse_ ? offerCourse_->bookname : std::nullopt);
  menu->setDelegate(weakSelf());
  auto weak = weakSelf();
  // The mission is read when the button is tapped, not when the dialog is shown, so a mission
  // cleared in between does nothing.
  dialog->didDoMission = [weak] {
    auto self = weak.lock();
    if (!self || !self->mission) return;
    auto compose = self->writeRecordView();
    // The course may have arrived after the dialog was shown.
    compose->setIsbn_id(self->offerCourse_ ? self->offerCourse_->isbn_id : std::nullopt);
    compose->setBookname(self->offerCourse_ ? self->offerCourse_->bookname : std::nullopt);
    // The type selects the way of composing: 1 audio, 2 video, 3 picture, and -1 the menu itself.
    // Any other type, or none, opens nothing.
    const auto type = self->mission->type.value_or("");
    if (type == "1") compose->showForAudio();
    if (type == "2") compose->showForVideo();
    if (type == "3") compose->showForPicture();
    if (type == "-1") compose->show();
  };
  dialog->show();
}

// ---- Views

YQCoursePageFurniture& YQClassroomCoursePageViewController::furniture() {
  if (!furniture_) {
    auto weak = weakSelf();
    furniture_ = std::make_unique<YQCoursePageFurniture>(
        [weak] {
          if (auto self = weak.lock()) self->backAction();
        },
        [weak] {
          if (auto self = weak.lock()) self->moreAction();
        });
  }
  return *furniture_;
}

void YQClassroomCoursePageViewController::bringFurnitureToFront() {
  // Checks that the view is loaded first, because asking for view() too early could load it as a
  // side effect.
  if (isViewLoaded()) furniture().bringToFront(view());
}

const std::shared_ptr<YQClassroomCourseMissionDialogView>&
YQClassroomCoursePageViewController::missionView() {
  if (!missionView_) missionView_ = std::make_shared<YQClassroomCourseMissionDialogView>();
  return missionView_;
}

// One dialog is made on first need and kept, which lets leave() find one that is still counting
// down.
const std::shared_ptr<YQClassroomCourseAutoSwitchDialogView>&
YQClassroomCoursePageViewController::autoSwitchView() {
  if (!autoSwitchView_) autoSwitchView_ = std::make_shared<YQClassroomCourseAutoSwitchDialogView>();
  return autoSwitchView_;
}
