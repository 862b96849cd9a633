/*
 * Checks how a course page moves from step to step, what it writes to the service and when it
 * shows the course report. Most tests open a fixture page and call the page's delegate methods
 * directly, as a section, runner or player screen would, then settle or advance the clock and read
 * the recorded requests and the page's state. Answers and course data have to be changed before
 * the call that fetches them. Checks on either side of a delay pin it to a range instead of an
 * exact time. The step rule itself is static and is tested from a table without a page.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "CoursePageFixture.h"
#include "course/YQClassroomCourseReportViewController.h"
#include "course/YQCourseProgress.h"
#include "coursesteps/YQClassroomCourseAutoSwitchDialogView.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "player/YQPlayerModel.h"
#include "records/YQBabyModel.h"
#include "store/YQUserMediaPlayRecordManager.h"

using nlohmann::json;
using Page = YQClassroomCoursePageViewController;
using platform::testing::FakeAnswer;
using Steps = YQCourseSteps;

namespace {

// Answers that the service keeps back until the test lets them go (let go at the latest when
// this object ends, before the service stops).
class HeldAnswers {
 public:
  ~HeldAnswers() { release(); }
  // The responder shares ownership of the state, so it stays valid even if it outlives this
  // object. It blocks the thread that runs it until release(), so that must not be the thread that
  // calls release().
  platform::testing::FakeService::Responder answer(FakeAnswer answer) {
    return [state = state_, answer](const platform::testing::RecordedRequest&) {
      std::unique_lock lock(state->mutex);
      // The condition is checked before sleeping and after each wake-up, so an answer asked for
      // after release() returns at once and a stray wake-up lets nothing through.
      state->changed.wait(lock, [&] { return !state->held; });
      return answer;
    };
  }
  // Let the released answers go out before holding again: a waiter that has not yet rechecked the
  // flag would go back to sleep.
  void hold() { set(true); }
  void release() { set(false); }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    // Starts held, so a test need not call hold() before its first request.
    bool held = true;
  };
  // The flag changes under the mutex, so a waiter cannot miss the change between its check and its
  // sleep. The notification comes after the unlock, so woken threads do not run straight into a
  // held mutex, and it goes to all of them because several requests may be waiting.
  void set(bool held) {
    {
      std::lock_guard lock(state_->mutex);
      state_->held = held;
    }
    state_->changed.notify_all();
  }
  std::shared_ptr<State> state_ = std::make_shared<State>();
};
// One row of the step table: the current step, the section's sort, whether a section follows it,
// and the step expected next.
struct StepCase {
  int current;
  json sort;
  bool follows;
  int expected;
};

// Copies the entries of a JSON array into the list type that nextStep takes. An empty array gives
// an empty list.
records::JsonList listOf(const json& sort) { return records::JsonList(sort.begin(), sort.end()); }

// The page keeps its dialog object while it is not on screen, so being in a window is what counts
// as shown. Returns null otherwise.
std::shared_ptr<YQClassroomCourseAutoSwitchDialogView> shownDialog(Page& page) {
  auto dialog = page.autoSwitchView();
  return dialog->window() ? dialog : nullptr;
}
}  // namespace

TEST(CourseSteps, NextStepByCurrentStepSortAndFollowingSection) {
  // Take the sort "video", "practice". From kVideos the entry after "video" is "practice", so
  // kPractice comes next. From kPractice the list is at its end, so the following section decides:
  // kSectionVideo if there is one, kNothing if not.
  const std::vector<StepCase> cases{
      {Steps::kSectionVideo, {"video", "practice"}, true, Steps::kVideos},
      {Steps::kVideos, {"video", "practice"}, true, Steps::kPractice},
      {Steps::kPractice, {"video", "practice"}, true, Steps::kSectionVideo},
      {Steps::kPractice, {"video", "practice"}, false, Steps::kNothing},
      // An empty sort: the next section after the section video, nothing after a kind.
      {Steps::kSectionVideo, json::array(), true, Steps::kSectionVideo},
      {Steps::kSectionVideo, json::array(), false, Steps::kNothing},
      {Steps::kVideos, json::array(), true, Steps::kNothing},
      {Steps::kAudios, json::array(), true, Steps::kNothing},
      {Steps::kPractice, json::array(), true, Steps::kNothing},
      // A kind not listed gives nothing, even with a section after it.
      {Steps::kVideos, {"audio"}, true, Steps::kNothing},
      // The last listing of a kind decides.
      {Steps::kVideos, {"video", "audio", "video"}, true, Steps::kSectionVideo},
      {Steps::kVideos, {"video", "audio", "video"}, false, Steps::kNothing},
      // A first entry of another kind, or blank.
      {Steps::kSectionVideo, {"article", "video"}, true, Steps::kNothing},
      {Steps::kSectionVideo, {"  ", "video"}, true, Steps::kSectionVideo},
      {Steps::kSectionVideo, {"audio"}, false, Steps::kAudios},
      // A blank entry after the kind counts as the end of the list.
      {Steps::kAudios, {"audio", ""}, true, Steps::kSectionVideo},
      {Steps::kAudios, {"audio", "practice"}, false, Steps::kPractice},
  };
  for (const auto& c : cases) {
    // The message prints the whole row, because a failure in the loop would otherwise not tell
    // which case it was.
    EXPECT_EQ(Page::nextStep(c.current, listOf(c.sort), c.follows), c.expected)
        << "step " << c.current << " in " << c.sort.dump() << (c.follows ? " with" : " without")
        << " a section after it";
  }
}

TEST(CourseSteps, ReportKeyKeepsChildAndCourseApart) {
  // Simply joined, both pairs would give "123", and one child's report would count for another.
  EXPECT_NE(YQCourseProgress::reportKey("1", "23"), YQCourseProgress::reportKey("12", "3"));
  EXPECT_EQ(YQCourseProgress::reportKey("1", "23"), YQCourseProgress::reportKey("1", "23"));
}

// ---- Writes

TEST(CoursePageWrites, ASectionWithoutPracticeIsCompleteWhenItsVideoStartsOnce) {
  CoursePageFixture f;
  f.open();
  // Section "s2" has no practice, so the start of its video is enough to complete it.
  f.page->couresViewControllerDidStartPlay(*f.sectionPage(1));
  f.settle();
  auto writes = f.writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].path, "/syw/v2/babies/b1/courses/c9/sections/s2");
  EXPECT_EQ(writes[0].json(), (json{{"course_from", "course"}}));
  EXPECT_EQ(f.page->sections()[1]->is_completed, 1);
  EXPECT_TRUE(f.sectionPage(1)->stateView()->isHighlighted());
  EXPECT_EQ(f.listener->updates, 1);
  // One fetch came from opening the page and the second from the completion, which changes the
  // course's count of completed sections.
  EXPECT_EQ(f.service.requests("GET", "/syw/v2/course/c9").size(), 2u) << "the course refetched";
  // Complete now: a second start writes nothing.
  f.page->couresViewControllerDidStartPlay(*f.sectionPage(1));
  f.settle();
  EXPECT_EQ(f.writes().size(), 1u);
}

TEST(CoursePageWrites, ASectionWithPracticeIsCompleteOnlyWhenThePracticeEnds) {
  CoursePageFixture f;
  f.open();
  // Section "s1" has a practice, so the start of its video must not complete it.
  f.page->couresViewControllerDidStartPlay(*f.sectionPage(0));
  f.settle();
  EXPECT_TRUE(f.writes().empty());
  f.page->testAction(nullptr);
  f.settle();
  // testVC() is dereferenced here, so testAction has to have opened the runner first.
  f.page->courseTestViewControllerDidEndTest(*f.page->testVC());
  f.settle();
  auto writes = f.service.requests("PUT", "/syw/v2/babies/b1/courses/c9/sections/s1");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(f.page->sections()[0]->is_completed, 1);
}

TEST(CoursePageWrites, OriginByFormAndNothingFromASharedLink) {
  // Pairs each form with the origin its writes must carry. The empty origin of form 1 stands for
  // no writes at all.
  for (auto [form, origin] : std::vector<std::pair<int, std::string>>{
           {0, "course"}, {2, "bookshelf"}, {3, "course"}, {1, ""}}) {
    // A new page and service for each form, so the write counts start from zero.
    CoursePageFixture f;
    f.open(form);
    f.page->couresViewControllerDidStartPlay(*f.sectionPage(1));
    f.page->couresViewControllerDidEndPlay(*f.sectionPage(1), 12);
    f.settle();
    auto writes = f.writes();
    if (origin.empty()) {
      EXPECT_TRUE(writes.empty()) << "form 1 writes nothing";
    } else {
      // One write for the completed section and one for the seconds watched.
      ASSERT_EQ(writes.size(), 2u) << "form " << form;
      EXPECT_EQ(f.writeTo("/syw/v2/babies/b1/courses/c9/sections/s2"),
                (json{{"course_from", origin}}))
          << "form " << form;
      EXPECT_EQ(f.writeTo("/syw/v2/babies/b1/courses/c9/sections/s2/resources/rs2"),
                (json{{"duration", 12}}))
          << "form " << form;
    }
    // Play positions are stored in every form.
    EXPECT_EQ(YQUserMediaPlayRecordManager::manager().getSeekTimeWithUserId(
                  std::string("b1"), f.service.url("/video/s2.f30.mp4")),
              12)
        << "form " << form;
  }
}

TEST(CoursePageWrites, ASectionAlreadyCompleteGetsNoWrite) {
  CoursePageFixture f;
  // Set before open(), since the page reads the completion from the sections it fetches.
  f.sections[0]["is_completed"] = 1;
  f.sections[1]["is_completed"] = 1;
  f.open();
  EXPECT_TRUE(f.sectionPage(0)->stateView()->isHighlighted());
  f.page->couresViewControllerDidStartPlay(*f.sectionPage(1));
  f.page->testAction(nullptr);
  f.settle();
  // The end of a practice is the other way to complete a section, and it must stay silent here
  // too.
  f.page->courseTestViewControllerDidEndTest(*f.page->testVC());
  f.settle();
  EXPECT_TRUE(f.writes().empty());
}

TEST(CoursePageWrites, WatchedSecondsOfTheSectionVideoAndOfPlayerItemsTruncated) {
  CoursePageFixture f;
  f.open();
  f.page->couresViewControllerDidEndPlay(*f.sectionPage(0), 59);
  // This item belongs to no list of the page. Its content_id alone is enough to form the path of
  // the write.
  auto item = std::make_shared<YQPlayerModel>();
  item->content_id = "a31";
  // 59.9 becomes 59 in the write below. Rounding would give 60.
  f.page->playerScreenDidPause(*item, 59.9);
  f.settle();
  EXPECT_EQ(f.writes().size(), 2u);
  EXPECT_EQ(f.writeTo("/syw/v2/babies/b1/courses/c9/sections/s1/resources/rs1"),
            (json{{"duration", 59}}));
  EXPECT_EQ(f.writeTo("/syw/v2/babies/b1/courses/c9/sections/s1/resources/a31"),
            (json{{"duration", 59}}));
  // The position is stored per child and video address, separately from the write to the service.
  EXPECT_EQ(YQUserMediaPlayRecordManager::manager().getSeekTimeWithUserId(
                std::string("b1"), f.service.url("/video/s1.f30.mp4")),
            59);
}

TEST(CoursePageWrites, NothingWithoutACurrentChildOrACourse) {
  {
    CoursePageFixture f;
    // An empty list of children leaves no current child to write for.
    YQGlobalConfig::setBabies(std::vector<std::shared_ptr<YQBabyModel>>{});
    f.open();
    f.page->couresViewControllerDidStartPlay(*f.sectionPage(1));
    f.page->couresViewControllerDidEndPlay(*f.sectionPage(1), 30);
    f.settle();
    EXPECT_TRUE(f.writes().empty());
  }
  {
    CoursePageFixture f;
    f.course = nullptr;  // the course fetch fails
    f.open();
    ASSERT_FALSE(f.page->offerCourse());
    // The pages are built from the sections, so they exist although the course is missing, and the
    // calls below reach real section pages.
    ASSERT_EQ(f.page->pages().size(), 2u);
    f.page->couresViewControllerDidStartPlay(*f.sectionPage(1));
    f.page->couresViewControllerDidEndPlay(*f.sectionPage(1), 30);
    f.page->testAction(nullptr);
    f.settle();
    EXPECT_TRUE(f.writes().empty());
    // Without a course the practice step does not even ask for its list.
    EXPECT_TRUE(f.service.requests("GET", ".*/practices").empty());
  }
}

TEST(CoursePageWrites, ANoMarksNothingAndAFailedWriteAfterThePracticeIsSentAgain) {
  CoursePageFixture f;
  f.open();
  f.service.on("PUT", "/syw/v2/babies/b1/courses/c9/sections/s1", FakeAnswer::empty(500));
  f.page->testAction(nullptr);
  f.settle();
  f.page->courseTestViewControllerDidEndTest(*f.page->testVC());
  f.settle();
  // The failed write leaves the section open, its mark unlit and the listener untold, so nothing
  // claims progress that the service does not have.
  EXPECT_NE(f.page->sections()[0]->is_completed, 1);
  EXPECT_FALSE(f.sectionPage(0)->stateView()->isHighlighted());
  EXPECT_EQ(f.listener->updates, 0);
  // The section has practice, yet its next video start sends the lost completion again.
  f.service.on("PUT", "/syw/v2/babies/b1/courses/c9/sections/s1", FakeAnswer::json(json::object()));
  // Cancels the switch after the practice, so that no countdown moves the page on before the
  // second video start.
  f.page->autoSwitchView()->cancelAction(*f.page->autoSwitchView()->cancelButton());
  f.settle();
  f.page->couresViewControllerDidStartPlay(*f.sectionPage(0));
  f.settle();
  // Two requests: the one that failed and the one sent again.
  EXPECT_EQ(f.service.requests("PUT", "/syw/v2/babies/b1/courses/c9/sections/s1").size(), 2u);
  EXPECT_EQ(f.page->sections()[0]->is_completed, 1);
  EXPECT_EQ(f.listener->updates, 1);
  // Done: the next start writes nothing more.
  f.page->couresViewControllerDidStartPlay(*f.sectionPage(0));
  f.settle();
  EXPECT_EQ(f.service.requests("PUT", "/syw/v2/babies/b1/courses/c9/sections/s1").size(), 2u);
}

// ---- Steps through the dialog

TEST(CoursePageSteps, TheSectionVideosEndCountsDownToTheFirstListedKind) {
  CoursePageFixture f;
  f.open();
  f.page->couresViewControllerDidStartPlay(*f.sectionPage(0));
  f.page->courseViewControllerDidPlayToEnd(*f.sectionPage(0));
  f.settle();
  auto dialog = shownDialog(*f.page);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->switchProgress(), Steps::kVideos);
  EXPECT_EQ(dialog->textLabel()->text(), "课程即将进入小节视频资源");
  // The switch has to fall between 3.3 and 3.7 s. The step is unchanged at the first check and
  // open at the second.
  f.advance(3.3);
  EXPECT_EQ(f.page->currentAutoProgress(), Steps::kSectionVideo);
  f.advance(0.4);
  EXPECT_EQ(f.page->currentAutoProgress(), Steps::kVideos) << "the videos step opened";
  EXPECT_FALSE(dialog->window());
}

TEST(CoursePageSteps, CancelAfterTheSectionVideoPlaysItAgainAndAfterThePracticeOpensANewRunner) {
  CoursePageFixture f;
  f.open();
  f.page->courseViewControllerDidPlayToEnd(*f.sectionPage(0));
  f.settle();
  auto dialog = shownDialog(*f.page);
  ASSERT_TRUE(dialog);
  dialog->cancelAction(*dialog->cancelButton());
  // Four seconds are longer than the countdown, so a cancel that failed to stop it would have
  // opened the videos step by now.
  f.advance(4);
  EXPECT_TRUE(f.sectionPage(0)->videoPlayer()) << "the section video plays again";
  EXPECT_EQ(f.page->currentAutoProgress(), Steps::kSectionVideo);

  f.page->testAction(nullptr);
  f.settle();
  // Holding on to the first runner keeps its address from being used again, so the comparison with
  // the new one below is meaningful.
  auto first = f.page->testVC();
  f.page->courseTestViewControllerDidEndTest(*first);
  f.advance(1);
  dialog = shownDialog(*f.page);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->switchProgress(), Steps::kSectionVideo);
  EXPECT_EQ(dialog->textLabel()->text(), "课程即将进入下一小节");
  dialog->cancelAction(*dialog->cancelButton());
  f.advance(1);
  EXPECT_NE(f.page->testVC(), first);
  EXPECT_EQ(f.presentedAs<YQCourseTestViewController>(), f.page->testVC());
  // One request per runner: the second one loads its list afresh.
  EXPECT_EQ(f.service.requests("GET", "/syw/v2/courses/c9/sections/s1/practices").size(), 2u);
}

TEST(CoursePageSteps, TheMoveToTheNextSectionWaitsAndPlaysItAndASecondMoveIsDropped) {
  CoursePageFixture f;
  // The third section gives the second move somewhere to go. With two sections, a move that was
  // wrongly carried out would look the same as one that was dropped.
  f.sections.push_back(sectionAnswer("s3", json::array(), 0));
  f.open();
  f.page->transformToNextWithProgress(Steps::kSectionVideo);
  // The move is still waiting at 0.2 s and is under way at 0.3 s.
  f.driver.advance(0.2);
  EXPECT_EQ(f.page->pageControl()->currentPage(), 0);
  f.driver.advance(0.1);
  EXPECT_TRUE(f.page->transitionInProgress());
  // A second move whose delay ends while the first animates.
  f.page->scrollToNextPageAndAutoPlayVideo(true);
  f.advance(1);
  EXPECT_FALSE(f.page->transitionInProgress());
  // Two moves were asked for, but the page stands on index 1 and not 2.
  EXPECT_EQ(f.page->pageControl()->currentPage(), 1);
  EXPECT_EQ(f.page->viewControllers().front(), f.sectionPage(1));
  EXPECT_TRUE(f.sectionPage(1)->videoPlayer());
  EXPECT_FALSE(f.sectionPage(2)->videoPlayer());
}

TEST(CoursePageSteps, NoMoveFromTheLastPage) {
  CoursePageFixture f;
  f.open();
  // The swipe brings the page to its last section, index 1 of two.
  ASSERT_TRUE(f.driver.swipe(f.page->view(), platform::PageNavigationDirection::Forward));
  f.advance(1);
  ASSERT_EQ(f.page->pageControl()->currentPage(), 1);
  f.page->scrollToNextPageAndAutoPlayVideo(true);
  f.advance(1);
  EXPECT_EQ(f.page->pageControl()->currentPage(), 1);
  EXPECT_FALSE(f.page->transitionInProgress());
}

TEST(CoursePageSteps, APlayerScreensCountdownOpensItsStepAfterADelay) {
  CoursePageFixture f;
  f.open();
  f.page->playerScreenShouldAutoTransform(Steps::kPractice);
  // The step is still closed at 0.2 s and open by 0.4 s.
  f.driver.advance(0.2);
  EXPECT_FALSE(f.page->testVC());
  f.advance(0.2);
  ASSERT_TRUE(f.page->testVC());
  EXPECT_EQ(f.page->currentAutoProgress(), Steps::kPractice);
}

TEST(CoursePageSteps, TheVideosStepKnowsItsNextStepWithItselfCurrent) {
  CoursePageFixture f;
  f.open();
  f.page->videosAction(nullptr);
  EXPECT_EQ(f.page->currentAutoProgress(), Steps::kVideos);
  // The next step is worked out from the current one, so kVideos has to be current as soon as the
  // action runs. From there the sort leads to kPractice.
  EXPECT_EQ(f.page->nextAutoSwitchProgress(), Steps::kPractice);
  f.settle();
  // The last part of the path picks the kind: 2 for the videos here, 3 for the audios below.
  EXPECT_EQ(f.service.requests("GET", "/syw/v2/courses/c9/sections/s1/resources/2").size(), 1u);
  f.page->audiosAction(nullptr);
  EXPECT_EQ(f.page->nextAutoSwitchProgress(), Steps::kNothing) << "audio is not listed";
  f.settle();
  EXPECT_EQ(f.service.requests("GET", "/syw/v2/courses/c9/sections/s1/resources/3").size(), 1u);
}

// ---- Leaving

TEST(CoursePageLeaving, ACountdownRunningWhenThePageIsLeftSwitchesNothing) {
  CoursePageFixture f;
  f.open();
  f.page->courseViewControllerDidPlayToEnd(*f.sectionPage(0));
  // One second in, the countdown is shown and still running. The five seconds after leaving go
  // well past its end.
  f.advance(1);
  ASSERT_TRUE(shownDialog(*f.page));
  f.page->backAction();
  f.advance(5);
  EXPECT_TRUE(f.page->hasLeft());
  EXPECT_FALSE(f.page->autoSwitchView()->window());
  EXPECT_FALSE(f.page->autoSwitchView()->isCounting());
  EXPECT_EQ(f.page->currentAutoProgress(), Steps::kSectionVideo) << "no videos step opened";
  EXPECT_FALSE(f.nav->presentedViewController());
}

TEST(CoursePageLeaving, DelayedJobsOfAPagePoppedAnotherWayDoNothing) {
  CoursePageFixture f;
  f.open();
  // The first play is due 0.5 s after the pages were built; the page goes first.
  f.nav->popViewController(false);
  f.advance(1);
  EXPECT_TRUE(f.page->hasLeft());
  EXPECT_FALSE(f.sectionPage(0)->videoPlayer());
  // A page that has left also ignores new requests for a step, not just the jobs that were already
  // waiting.
  f.page->playerScreenShouldAutoTransform(Steps::kPractice);
  f.advance(1);
  EXPECT_FALSE(f.page->testVC());
  EXPECT_FALSE(f.nav->presentedViewController());
}

// ---- The course report

TEST(CoursePageReport, ShownOncePerChildAndCourseWhenEverySectionIsComplete) {
  CoursePageFixture f;
  f.course = courseAnswer(2, 2);
  f.open();
  // Asking whether the report is due does not mark it as shown, so the back action below still
  // brings it up.
  EXPECT_TRUE(f.page->judgeShouldDisPlayCourseReport());
  // Back with the report due: the report comes up and the page stays.
  f.page->backAction();
  f.advance(1);
  auto report = f.presentedAs<YQClassroomCourseReportViewController>();
  ASSERT_TRUE(report);
  // The report gets the page's own course object, not a second fetch of it.
  EXPECT_EQ(report->relateCourse, f.page->offerCourse());
  EXPECT_EQ(f.nav->topViewController(), f.page);
  EXPECT_FALSE(f.page->judgeShouldDisPlayCourseReport());
  // Dismissed without animation, so the report is out of the way before the second back.
  f.nav->presentedViewController()->dismiss(false);
  f.settle();
  // The second back leaves.
  f.page->backAction();
  f.advance(1);
  EXPECT_NE(f.nav->topViewController(), f.page);
  EXPECT_FALSE(f.nav->presentedViewController());
}

TEST(CoursePageReport, MarksOfAnotherChildOrCourseDoNotCount) {
  CoursePageFixture f;
  f.course = courseAnswer(3, 3);
  f.course["course_id"] = "23";
  f.open();
  // Child "b1" with course "23" must not read a mark of child "b12" with course "3".
  YQDBManager::manager().insertObject(YQDBObject(json(true)),
                                      YQCourseProgress::reportKey("b12", "3"),
                                      YQCourseProgress::kReportTable);
  // The same course for another child. The mark above covers the other trap: "b12" with "3" and
  // "b1" with "23" both join to "b123".
  YQDBManager::manager().insertObject(YQDBObject(json(true)),
                                      YQCourseProgress::reportKey("b2", "23"),
                                      YQCourseProgress::kReportTable);
  EXPECT_FALSE(f.page->hadShowCourseReport());
  EXPECT_TRUE(f.page->judgeShouldDisPlayCourseReport());
  // Marks the report as shown without presenting it.
  f.page->updateHadShowCourseReportWhenComplete();
  EXPECT_TRUE(f.page->hadShowCourseReport());
}

TEST(CoursePageReport, NotDueWithoutSectionsOrWithOpenSections) {
  // With 0 of 0 the completed count equals the total, yet an empty course has no report. With 2
  // and 1 one section is still open.
  for (auto [count, completed] : std::vector<std::pair<int, int>>{{0, 0}, {2, 1}}) {
    CoursePageFixture f;
    f.course = courseAnswer(count, completed);
    f.open();
    EXPECT_FALSE(f.page->judgeShouldDisPlayCourseReport()) << count << "/" << completed;
  }
}

TEST(CoursePageReport, TheLastSectionsVideoEndShowsItWhenNothingFollows) {
  CoursePageFixture f;
  f.course = courseAnswer(2, 2);
  f.open();
  ASSERT_TRUE(f.driver.swipe(f.page->view(), platform::PageNavigationDirection::Forward));
  f.advance(1);
  // The last section's video ends with nothing to switch to, so the report takes the place of the
  // countdown dialog.
  f.page->courseViewControllerDidPlayToEnd(*f.sectionPage(1));
  f.advance(1);
  EXPECT_FALSE(shownDialog(*f.page));
  EXPECT_TRUE(f.presentedAs<YQClassroomCourseReportViewController>());
  EXPECT_TRUE(f.page->hadShowCourseReport());
}

TEST(CoursePageReport, APracticeCompletingTheCourseShowsItWhenTheRefetchedCourseArrives) {
  CoursePageFixture f;
  f.course = courseAnswer(2, 1);
  // The first section is already complete and the second lists a practice, so ending that practice
  // completes the course.
  f.sections =
      json::array({sectionAnswer("s1", json::array(), 0, 1), sectionAnswer("s2", {"practice"}, 1)});
  f.open();
  ASSERT_TRUE(f.driver.swipe(f.page->view(), platform::PageNavigationDirection::Forward));
  f.advance(1);
  f.page->testAction(nullptr);
  f.settle();
  // The service counts the section once it is written.
  f.course = courseAnswer(2, 2);
  // Registers the changed course with the service, so the fetch after the write sees 2 of 2. The
  // page still holds 1 of 2 until then.
  f.answer();
  f.page->courseTestViewControllerDidEndTest(*f.page->testVC());
  f.advance(1);
  EXPECT_TRUE(f.presentedAs<YQClassroomCourseReportViewController>());
  EXPECT_TRUE(f.page->hadShowCourseReport());
  EXPECT_FALSE(shownDialog(*f.page));
  f.nav->presentedViewController()->dismiss(false);
  f.settle();
  // Not a second time on back.
  f.page->backAction();
  f.advance(1);
  EXPECT_NE(f.nav->topViewController(), f.page);
}

TEST(CoursePageWrites, TheOverlayShowsForListsButNotForWrites) {
  CoursePageFixture f;
  // The answers wait for the test, so each look happens while its request is still out.
  HeldAnswers held;
  f.open();
  f.advance(1);
  // Registered after the page has opened, so loading the page is not held up.
  f.service.on("PUT", ".*", held.answer(FakeAnswer::json(json::object())));
  f.service.on("GET", "/syw/v2/courses/c9/sections/s1/practices",
               held.answer(FakeAnswer::json({{"items", json::array()}})));
  f.page->couresViewControllerDidEndPlay(*f.sectionPage(0), 5);
  // The write is still held here, so the test settles the driver alone and leaves the fixture's
  // settle() until after release().
  f.driver.settle();
  EXPECT_FALSE(f.driver.findClass<platform::ProgressHUD>());
  held.release();
  f.settle();
  // Holds again once the first answer has gone out, so that the list request is caught as well.
  held.hold();
  f.page->testAction(nullptr);
  f.driver.settle();
  auto hud = f.driver.findClass<platform::ProgressHUD>();
  ASSERT_TRUE(hud);
  held.release();
  f.settle();
  f.driver.advance(1);  // the overlay fades out
  // The pointer kept from above still refers to the overlay, so having no parent view shows that
  // it was removed.
  EXPECT_FALSE(hud->superview());
}

TEST(CoursePageSteps, APlayerScreenEndingWithTheNextSectionMovesThereAfterBothDelays) {
  CoursePageFixture f;
  f.open();
  f.advance(1);
  f.page->playerScreenShouldAutoTransform(Steps::kSectionVideo);
  // Two delays add up here: one before the step opens and one before the page scrolls. At 0.5 s
  // the page has not changed yet, and at 1 s it has.
  f.driver.advance(0.5);
  EXPECT_EQ(f.page->pageControl()->currentPage(), 0);
  f.advance(0.5);
  EXPECT_EQ(f.page->pageControl()->currentPage(), 1);
  EXPECT_TRUE(f.sectionPage(1)->videoPlayer());
}

TEST(CoursePageReport, ThePlayerScreensReachTheRuleThroughTheReportingInterface) {
  CoursePageFixture f;
  f.course = courseAnswer(2, 2);
  f.open();
  // The cast gives null if the page does not implement the interface, which is why it is checked
  // before use.
  auto* reporting = dynamic_cast<YQCoursePageReporting*>(f.page.get());
  ASSERT_TRUE(reporting);
  ASSERT_TRUE(reporting->judgeShouldDisPlayCourseReport());
  reporting->disPlayCourseReport();
  f.advance(1);
  EXPECT_TRUE(f.presentedAs<YQClassroomCourseReportViewController>());
  // Showing the report through the interface marks it as shown, just as the back action does.
  EXPECT_FALSE(reporting->judgeShouldDisPlayCourseReport());
}
