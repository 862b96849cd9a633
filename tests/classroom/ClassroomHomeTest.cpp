/*
 * Tests the classroom home against a local service: what it shows for an answer, how a child
 * becomes current, the questionnaire, opening courses, paging through history, and answers that
 * arrive after another child was chosen. Most tests store children, register answers and then
 * build HomeScreen, which shows the home and so sends the first load. They go on by tapping or by
 * calling the home's methods directly, and settle before checking. The late-answer tests hold an
 * answer in an AnswerGate and wait with runUntil, since the fixture's settle would wait for the
 * held answer as well.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "ClassroomFixture.h"
#include "classroom/YQBookListViewController.h"
#include "classroom/YQClassroomCourseCoverFlowView.h"
#include "classroom/YQClassroomMainViewController.h"
#include "classroom/YQClassroomSelectBabyViewController.h"
#include "course/YQClassroomCoursePageViewController.h"
#include "coursemapviews/YQBabyQuestionView.h"
#include "coursemapviews/YQClassroomAddBabyOverlayView.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TabBar.h"
#include "publish/YQWriteRecordNavView.h"
#include "records/YQBabyModel.h"
#include "records/YQCourseModel.h"
#include "records/YQOfferCourseModel.h"

using Home = YQClassroomMainViewController;
using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {
// The arguments set the two values that decide whether the next course opens: how much of course
// 103 is completed and how long course 104 stays closed. The previous courses are listed oldest
// first, 101 before 102, and each course has three contents.
json homeCourses(int currentCompleted = 1, int nextInterval = 0) {
  return {{"baby_channel",
           {{"channel_id", 1},
            {"channel_name", "启蒙绘本"},
            {"sub_channels",
             {{{"channel_id", "11"}, {"channel_name", "动物"}, {"icon_img", ""}},
              {{"channel_id", "12"}, {"channel_name", "书单"}, {"is_booksheet", "1"}}}}}},
          {"pre_courses", {offerCourse("101", 3), offerCourse("102", 3)}},
          {"current_course", offerCourse("103", currentCompleted)},
          {"next_course", offerCourse("104", 0, nextInterval)}};
}

struct HomeScreen {
  ClassroomFixture& f;
  std::shared_ptr<Home> home = std::make_shared<Home>();
  std::shared_ptr<platform::TabBarController> tabs;

  // The first load goes out in here and has been answered on return. Children and answers
  // registered afterwards affect later loads, not this one.
  HomeScreen(ClassroomFixture& fixture, bool inMainTabScreen = true) : f(fixture) {
    tabs = f.showInTabs(home, inMainTabScreen);
    f.settle();
  }
  std::shared_ptr<platform::NavigationController> nav() const {
    return home->navigationController();
  }
  // Meant for changing the answer between two loads, so call it before the step that triggers the
  // second one.
  void answerCourses(const json& answer, int status = 200) {
    f.service.on("GET", "/syw/v2/babies/1/courses", FakeAnswer::json(answer, status));
  }
  // Back on the home after a push.
  void comeBack() {
    nav()->popToRootViewController(false);
    f.settle();
  }
};
}  // namespace

// The two measures step at different widths: the row grows between 375 and 414, the header between
// 320 and 375. The middle width therefore pairs the low row with the high header.
TEST(ClassroomHome, MeasuresFollowTheScreenWidth) {
  EXPECT_EQ(Home::rowHeight(320), 96);
  EXPECT_EQ(Home::rowHeight(375), 96);
  EXPECT_EQ(Home::rowHeight(414), 131);
  EXPECT_EQ(Home::sectionHeaderHeight(320), 76);
  EXPECT_EQ(Home::sectionHeaderHeight(375), 101);
  EXPECT_EQ(Home::sectionHeaderHeight(414), 101);
}

TEST(ClassroomHome, ShowsTheChildsCoursesChannelAndStrip) {
  ClassroomFixture f;
  ClassroomFixture::storeBabies(2, 0);
  f.service.on("GET", "/syw/v2/babies/1/courses", FakeAnswer::json(homeCourses()));
  HomeScreen s(f);
  EXPECT_EQ(s.home->babyName()->text(), "baby1");
  ASSERT_TRUE(s.home->course());
  EXPECT_EQ(s.home->courseView()->sections(),
            (std::vector<std::string>{"pre_courses", "current_courses", "next_courses"}));
  EXPECT_TRUE(f.driver.findText("启蒙绘本"));
  EXPECT_TRUE(f.driver.findName("channel-11"));
  EXPECT_EQ(s.home->tableView()->numberOfRowsInSection(0), 1);
  EXPECT_EQ(s.home->titleLabel()->text(), "最新课程");
  // The previous courses are the older ones, newest next to the current course.
  EXPECT_EQ(s.home->courseView()->courseModelAtIndexPath({0, 0})->course_id, "102");

  // A strip channel opens its book list.
  EXPECT_TRUE(f.driver.tapName("channel-11"));
  // The push needs no service answer to finish, so settling the driver is enough.
  f.driver.settle();
  auto books = std::dynamic_pointer_cast<YQBookListViewController>(s.nav()->topViewController());
  ASSERT_TRUE(books);
  EXPECT_EQ(books->channelModel()->channel_id, "11");
  EXPECT_TRUE(books->hidesBottomBarWhenPushed());
}

TEST(ClassroomHome, AnAnswerWithoutChannelShowsNoHeaderAndNoStrip) {
  ClassroomFixture f;
  ClassroomFixture::storeBabies(1, 0);
  f.service.on("GET", "/syw/v2/babies/1/courses",
               FakeAnswer::json({{"current_course", offerCourse("103", 1)}}));
  HomeScreen s(f);
  EXPECT_EQ(s.home->tableView()->numberOfRowsInSection(0), 0);
  // The height must be present, below a millionth and still above zero. A plain 0 would fail the
  // second check and a missing value could not be dereferenced.
  EXPECT_LT(*s.home->heightForHeaderInSection(*s.home->tableView(), 0), 1e-6);
  EXPECT_GT(*s.home->heightForHeaderInSection(*s.home->tableView(), 0), 0);
}

TEST(ClassroomHome, AFailedLoadShowsTheEmptyCarousel) {
  ClassroomFixture f;
  ClassroomFixture::storeBabies(1, 0);
  // The code is not "EmptyBabyChannel", so this is an ordinary failure and does not lead to the
  // questionnaire.
  f.service.on("GET", "/syw/v2/babies/1/courses", FakeAnswer::json({{"code", "X"}}, 500));
  HomeScreen s(f);
  EXPECT_FALSE(s.home->course());
  EXPECT_TRUE(f.driver.findText(YQClassroomCourseCoverFlowView::kEmptyTitle));
}

// With no child marked "1" the home sends an update for the first one instead of loading courses.
// The answer makes that child current and leaves shouldReloadCourse set, and the courses are
// fetched when the home next appears.
TEST(ClassroomHome, WithoutACurrentChildTheFirstIsMadeCurrentAndLoadedAtTheNextAppearance) {
  ClassroomFixture f;
  ClassroomFixture::storeBabies(2, -1);
  f.service.on("PUT", "/account/v1/user/babies/1",
               FakeAnswer::json({{"baby_id", "1"}, {"name", "baby1"}, {"is_selected", "1"}}));
  f.service.on("GET", "/syw/v2/babies/1/courses", FakeAnswer::json(homeCourses()));
  HomeScreen s(f);
  EXPECT_EQ(f.count("PUT", "/account/v1/user/babies/1"), 1u);
  EXPECT_EQ(f.service.requests("PUT", "/account/v1/user/babies/1")[0].json()["is_selected"], "1");
  // The update alone must not load the courses. If it did, the return to the home below would make
  // a second request and the count of one would fail.
  EXPECT_EQ(f.count("GET", "/syw/v2/babies/1/courses"), 0u);
  EXPECT_EQ(YQGlobalConfig::getCurrentBaby()->baby_id, "1");
  EXPECT_TRUE(s.home->shouldReloadCourse());
  // Shown again: the courses load.
  s.home->changeBabyAction();
  f.settle();
  s.comeBack();
  EXPECT_EQ(f.count("GET", "/syw/v2/babies/1/courses"), 1u);
  EXPECT_FALSE(s.home->shouldReloadCourse());
}

TEST(ClassroomHome, AnotherChildComingBackFromTheUpdateChangesNothing) {
  ClassroomFixture f;
  ClassroomFixture::storeBabies(2, -1);
  // The update is sent for child 1 but the answer describes child 2. The home compares the ids and
  // treats the mismatch as a service error: a message, no notification and no current child.
  f.service.on("PUT", "/account/v1/user/babies/1",
               FakeAnswer::json({{"baby_id", "2"}, {"name", "baby2"}}));
  int posted = 0;
  // Registered before the home is built, because the update is sent and answered inside
  // HomeScreen's constructor.
  auto id = platform::NotificationCenter::defaultCenter().addObserver(
      Home::kBabyDefaultChangeNotification, [&](const platform::Notification&) { ++posted; });
  HomeScreen s(f);
  f.driver.advance(0.1);
  // The observer refers to the local counter, so it has to be gone before the test returns.
  platform::NotificationCenter::defaultCenter().removeObserver(id);
  EXPECT_TRUE(f.shownMessage(Home::kServiceError));
  EXPECT_EQ(posted, 0);
  EXPECT_FALSE(YQGlobalConfig::getCurrentBaby());
}

// Storing the new current child must not depend on the home being alive. The home is not shown
// here, so no tab screen owns it, and the delay keeps the answer out until the test has dropped
// its reference.
TEST(ClassroomHome, TheChildUpdateIsStoredEvenAfterTheHomeHasGone) {
  ClassroomFixture f;
  ClassroomFixture::storeBabies(2, 0);
  f.service.on("PUT", "/account/v1/user/babies/2",
               FakeAnswer::json({{"baby_id", "2"}, {"name", "baby2"}}).after(0.5));
  auto home = std::make_shared<Home>();
  auto baby = YQGlobalConfig::getbabies()->at(1);
  // The child is marked by the caller before the update is sent; the answer here has no
  // is_selected of its own.
  baby->is_selected = "1";
  home->updateCurrentBaby(baby);
  home.reset();
  f.settle();
  EXPECT_EQ(YQGlobalConfig::getCurrentBaby()->baby_id, "2");
}

TEST(ClassroomHome, NoChildrenInTheMainTabScreenBringUpTheAddChildOverlay) {
  ClassroomFixture f;
  HomeScreen s(f);
  ASSERT_TRUE(s.home->isAddBabyViewShown());
  auto overlay = s.home->addBabyView();
  const double screen = 667;
  const double bar = s.tabs->tabBar()->frame().height();
  // It has risen from the tab bar and rests on it.
  f.driver.advance(0.31);
  // The overlay's top lies 192 above the tab bar. With a bar 49 high that would be 667 - 49 - 192
  // = 426.
  EXPECT_DOUBLE_EQ(overlay->frame().minY(), screen - bar - 192);
  EXPECT_FALSE(s.home->tableView()->isScrollEnabled());
  EXPECT_FALSE(s.home->refreshControl()->superview());
  EXPECT_TRUE(f.driver.findText(Home::kDefaultCourseName));
  EXPECT_TRUE(f.driver.findText("1/3"));
  // Without a child there is no id to ask for, so the sample course on screen comes from the home
  // and not from the service.
  EXPECT_EQ(f.count("GET", "/syw/v2/babies/1/courses"), 0u);

  // A later load with a child slides it away and restores scrolling and refresh.
  ClassroomFixture::storeBabies(1, 0);
  s.answerCourses(homeCourses());
  s.home->reloadBabyCourse();
  f.settle();
  f.driver.advance(0.31);
  EXPECT_FALSE(s.home->isAddBabyViewShown());
  // Checked besides the flag because the overlay leaves its superview once the slide has ended,
  // hence the 0.31 seconds before it.
  EXPECT_FALSE(overlay->superview());
  EXPECT_TRUE(s.home->tableView()->isScrollEnabled());
  EXPECT_TRUE(s.home->refreshControl()->superview());
}

TEST(ClassroomHome, NoChildrenOutsideTheMainTabScreenShowNothingOver) {
  ClassroomFixture f;
  // A plain tab screen does not have the class name the home looks for, so it leaves out both the
  // overlay and the sample course.
  HomeScreen s(f, /*inMainTabScreen=*/false);
  f.driver.advance(0.5);
  EXPECT_FALSE(s.home->isAddBabyViewShown());
  EXPECT_FALSE(f.driver.findText(Home::kDefaultCourseName));
  EXPECT_TRUE(s.home->courseView()->sections().empty());
}

// The whole path: the 400 answer brings up the offer, accepting it fetches the first question, and
// an answer is put to the address ending in that question's qst_key. While need_qstnaire is "1"
// the reply is the next question, here "age" and then "english". At "0" it carries the stage, and
// confirming that loads the courses again.
TEST(ClassroomHome, AChildWithoutChannelAnswersTheQuestionnaireToItsCourses) {
  ClassroomFixture f;
  ClassroomFixture::storeBabies(1, 0);
  f.service.on("GET", "/syw/v2/babies/1/courses",
               FakeAnswer::json({{"code", "EmptyBabyChannel"}, {"message", "x"}}, 400));
  f.service.on("GET", "/account/v1/user/babies/1/questionnaire",
               FakeAnswer::json({{"qst_key", "age"},
                                 {"question", "几岁？"},
                                 {"need_qstnaire", "1"},
                                 {"answers", {{{"option", "1"}, {"desc", "3岁以下"}}}}}));
  f.service.on("PUT", "/account/v1/user/babies/1/questionnaire/age",
               FakeAnswer::json({{"qst_key", "english"},
                                 {"question", "懂英文吗？"},
                                 {"need_qstnaire", "1"},
                                 {"answers", {{{"option", "2"}, {"desc", "一些"}}}}}));
  f.service.on("PUT", "/account/v1/user/babies/1/questionnaire/english",
               FakeAnswer::json({{"need_qstnaire", "0"}, {"channel_name", "启蒙绘本"}}));
  HomeScreen s(f);
  EXPECT_FALSE(s.home->course());
  ASSERT_TRUE(f.driver.visibleAlert());
  EXPECT_EQ(f.driver.visibleAlert()->title(), "宝宝需要完成测试才能开始学习");
  EXPECT_TRUE(f.driver.answerAlert("立即测试"));
  f.settle();
  // The question view needs time to come up after the answer has arrived; settling alone does not
  // move the manual clock this far.
  f.driver.advance(0.4);
  // Calls the view's callback with the question's key and the option, standing in for a tap on an
  // answer.
  s.home->questionView()->didSelectedAnswer("age", "1");
  f.settle();
  f.driver.advance(0.4);
  s.home->questionView()->didSelectedAnswer("english", "2");
  f.settle();
  f.driver.advance(0.4);
  ASSERT_TRUE(f.driver.visibleAlert());
  EXPECT_EQ(f.driver.visibleAlert()->title(), "适合宝宝的学习阶段为");
  EXPECT_EQ(f.driver.visibleAlert()->message(), "启蒙绘本");
  // Has to come before the confirmation, which sends the load. With the old answer still in place
  // the home would offer the test again.
  s.answerCourses(homeCourses());
  EXPECT_TRUE(f.driver.answerAlert("确定"));
  f.settle();
  ASSERT_TRUE(s.home->course());
  // One load when the home was shown and one after the stage was confirmed; the questions in
  // between cause none.
  EXPECT_EQ(f.count("GET", "/syw/v2/babies/1/courses"), 2u);
}

// The two failures have different messages: a question that cannot be fetched gives kServiceError,
// an answer that cannot be sent gives kServerBusy. The courses load normally, so no offer is in
// the way and the questionnaire is started by hand.
TEST(ClassroomHome, QuestionnaireFailuresSayWhatWentWrong) {
  ClassroomFixture f;
  ClassroomFixture::storeBabies(1, 0);
  f.service.on("GET", "/syw/v2/babies/1/courses", FakeAnswer::json(homeCourses()));
  f.service.on("GET", "/account/v1/user/babies/1/questionnaire", FakeAnswer::json({}, 500));
  f.service.on("PUT", "/account/v1/user/babies/1/questionnaire/age", FakeAnswer::json({}, 500));
  HomeScreen s(f);
  s.home->loadBabyQuestion();
  f.settle();
  f.driver.advance(0.1);
  EXPECT_TRUE(f.shownMessage(Home::kServiceError));
  // An answer is sent only for a question on screen.
  f.service.on("GET", "/account/v1/user/babies/1/questionnaire",
               FakeAnswer::json({{"qst_key", "age"},
                                 {"question", "几岁？"},
                                 {"need_qstnaire", "1"},
                                 {"answers", {{{"option", "1"}, {"desc", "3岁以下"}}}}}));
  // Fetches the question a second time, now with success, because the commit below needs one on
  // screen before it sends its request.
  s.home->loadBabyQuestion();
  f.settle();
  f.driver.advance(0.4);
  s.home->commitBabyQuestionWithAnswerKey("age", "1");
  f.settle();
  f.driver.advance(0.1);
  EXPECT_TRUE(f.shownMessage(Home::kServerBusy));
}

TEST(ClassroomHome, ComingCoursesOpenOnlyOnceTheCurrentOneIsStartedAndTheyAreOpen) {
  struct Case {
    int currentCompleted, interval;
    const char* alert;
  };
  // Nothing completed in the current course stops the next one whatever its interval. With 2 of 3
  // completed it counts as started, and then 3600 left on the interval stops it while 0 lets it
  // open. The current course need not be finished.
  for (const Case& c : {Case{0, 0, Home::kUnfinishedCourse}, Case{2, 3600, Home::kNotOpenCourse},
                        Case{2, 0, nullptr}}) {
    SCOPED_TRACE(std::to_string(c.currentCompleted) + "/" + std::to_string(c.interval));
    ClassroomFixture f;
    ClassroomFixture::storeBabies(1, 0);
    f.service.on("GET", "/syw/v2/babies/1/courses",
                 FakeAnswer::json(homeCourses(c.currentCompleted, c.interval)));
    HomeScreen s(f);
    // Calls the carousel's delegate method directly, with the section name that marks the course
    // as a coming one.
    s.home->classroomCourseCoverFlowViewDidSelectedCourse(
        *s.home->courseView(), s.home->course()->next_course,
        YQClassroomCourseCoverFlowView::kNextCourses);
    f.driver.settle();
    if (c.alert) {
      ASSERT_TRUE(f.driver.visibleAlert());
      EXPECT_EQ(f.driver.visibleAlert()->message(), c.alert);
      // A refused course leaves the home on top, so the alert comes instead of the push and not
      // together with it.
      EXPECT_EQ(s.nav()->topViewController(), s.home);
    } else {
      EXPECT_FALSE(f.driver.visibleAlert());
      EXPECT_TRUE(std::dynamic_pointer_cast<YQClassroomCoursePageViewController>(
          s.nav()->topViewController()));
    }
  }
}

TEST(ClassroomHome, PreviousAndCurrentCoursesAlwaysOpenWithTheBackgroundPicture) {
  ClassroomFixture f;
  ClassroomFixture::storeBabies(1, 0);
  // Nothing is completed in the current course, which would stop a coming one. A previous course
  // opens all the same.
  f.service.on("GET", "/syw/v2/babies/1/courses", FakeAnswer::json(homeCourses(0)));
  HomeScreen s(f);
  s.home->classroomCourseCoverFlowViewDidSelectedCourse(
      *s.home->courseView(), s.home->course()->pre_courses[0],
      YQClassroomCourseCoverFlowView::kPreCourses);
  f.driver.settle();
  EXPECT_FALSE(f.driver.visibleAlert());
  auto page =
      std::dynamic_pointer_cast<YQClassroomCoursePageViewController>(s.nav()->topViewController());
  ASSERT_TRUE(page);
  // Taken from the record's list, where index 0 is the oldest course. In the carousel the first
  // item of that section would be 102.
  EXPECT_EQ(page->offerCourse()->course_id, "101");
  EXPECT_EQ(page->backgroudImage(), s.home->backgroundView()->image());
  EXPECT_TRUE(page->hidesBottomBarWhenPushed());
}

// A report leads to a load if its course is among those shown and its count differs from the one
// held. Ids and counts may be text or numbers, so "1" equals 1 and 103 equals "103".
TEST(ClassroomHome, ProgressReportsReloadOnlyForAShownCourseWithAnotherCount) {
  ClassroomFixture f;
  ClassroomFixture::storeBabies(1, 0);
  f.service.on("GET", "/syw/v2/babies/1/courses", FakeAnswer::json(homeCourses(1)));
  HomeScreen s(f);
  // Returns the total of loads so far, which starts at 1 from showing the home. The service keeps
  // giving the same answer, so each report is compared with the counts of homeCourses(1), whatever
  // earlier reports said.
  auto post = [&](const json& info) {
    platform::NotificationCenter::defaultCenter().post(Home::kProgressNotification, info);
    f.settle();
    return f.count("GET", "/syw/v2/babies/1/courses");
  };
  // Traced: 999 is not shown, and 103 already has 1, so the total stays at 1. 103 with 2 makes it
  // 2, 101 with its known 3 changes nothing, 101 with 4 makes it 3, and 104 going from 0 to 1
  // makes it 4.
  EXPECT_EQ(post({{"course_id", "999"}, {"completed_content_count", 5}}), 1u);
  EXPECT_EQ(post({{"course_id", "103"}, {"completed_content_count", "1"}}), 1u);
  EXPECT_EQ(post({{"course_id", 103}, {"completed_content_count", 2}}), 2u);
  EXPECT_EQ(post({{"course_id", "101"}, {"completed_content_count", 3}}), 2u);
  EXPECT_EQ(post({{"course_id", "101"}, {"completed_content_count", 4}}), 3u);
  EXPECT_EQ(post({{"course_id", "104"}, {"completed_content_count", 1}}), 4u);
}

// The cursor is text: "0" asks for the first page, the answer's "next" replaces it, and "-1" means
// that no page follows. The steps take it from "0" to "7", back to "0" by a failure, on to "-1",
// and to "0" again by a refresh.
TEST(ClassroomHome, HistoryPagesFollowTheirCursor) {
  ClassroomFixture f;
  ClassroomFixture::storeBabies(1, 0);
  f.service.on("GET", "/syw/v2/babies/1/courses", FakeAnswer::json(homeCourses()));
  f.service.on("GET", "/syw/v2/babies/1/courses/history",
               FakeAnswer::json({{"pre_courses", {offerCourse("90", 3)}}, {"next", 7}}));
  HomeScreen s(f);
  auto& carousel = *s.home->courseView();
  s.home->classroomCourseCoverFlowViewScrollToLeftSide(carousel, true);
  f.settle();
  EXPECT_EQ(f.service.requests("GET", "/syw/v2/babies/1/courses/history").back().target,
            "/syw/v2/babies/1/courses/history?offset=0");
  EXPECT_EQ(s.home->historyCourseIndex(), "7");
  EXPECT_EQ(s.home->historyCourses().size(), 1u);
  // The two previous courses of the main answer plus the one from history.
  EXPECT_EQ(carousel.pre_courses().size(), 3u);
  // A failed page starts the history over.
  f.service.on("GET", "/syw/v2/babies/1/courses/history", FakeAnswer::json({}, 500));
  s.home->loadHistoryCourse();
  f.settle();
  // A failure resets the cursor but keeps the courses already fetched, so the carousel does not
  // lose what it shows.
  EXPECT_EQ(s.home->historyCourseIndex(), "0");
  EXPECT_EQ(s.home->historyCourses().size(), 1u);
  // No page follows: no request.
  f.service.on("GET", "/syw/v2/babies/1/courses/history",
               FakeAnswer::json({{"pre_courses", {offerCourse("91", 3)}}, {"next", -1}}));
  // The cursor is "0" again, so this page replaces the history instead of adding to it. Appending
  // would leave courses 90 and 91 and a size of 2.
  s.home->loadHistoryCourse();
  f.settle();
  EXPECT_EQ(s.home->historyCourseIndex(), "-1");
  EXPECT_EQ(s.home->historyCourses().size(), 1u);  // the first page started over
  // The total is taken after the last page so that the next call can be shown to add nothing to
  // it.
  const auto asked = f.count("GET", "/syw/v2/babies/1/courses/history");
  s.home->loadHistoryCourse();
  f.settle();
  EXPECT_EQ(f.count("GET", "/syw/v2/babies/1/courses/history"), asked);
  // A refresh starts over at "0".
  s.home->refreshAction();
  f.settle();
  EXPECT_EQ(s.home->historyCourseIndex(), "0");
}

TEST(ClassroomHome, TheChildListSwitchesToAnotherChildOnly) {
  ClassroomFixture f;
  auto babies = ClassroomFixture::storeBabies(2, 0);
  f.service.on("GET", "/syw/v2/babies/1/courses", FakeAnswer::json(homeCourses()));
  f.service.on("PUT", "/account/v1/user/babies/2",
               FakeAnswer::json({{"baby_id", "2"}, {"name", "baby2"}}));
  HomeScreen s(f);
  EXPECT_TRUE(f.driver.tapName("classroom-baby-avatar"));
  f.driver.settle();
  auto list =
      std::dynamic_pointer_cast<YQClassroomSelectBabyViewController>(s.nav()->topViewController());
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->hidesBottomBarWhenPushed());
  // Choosing the child who is already current, or none, must not send an update. The pattern below
  // matches any path, so an update to a wrong address would be caught too.
  s.home->classroomSelectBabyViewControllerDidSelectedBaby(*list, babies[0]);
  s.home->classroomSelectBabyViewControllerDidSelectedBaby(*list, nullptr);
  f.settle();
  EXPECT_EQ(f.service.requests("PUT", ".*").size(), 0u);
  s.home->classroomSelectBabyViewControllerDidSelectedBaby(*list, babies[1]);
  f.settle();
  EXPECT_EQ(YQGlobalConfig::getCurrentBaby()->baby_id, "2");
  // The child list still covers the home, so the new child's courses are marked as due and not
  // fetched here.
  EXPECT_TRUE(s.home->shouldReloadCourse());
}

TEST(ClassroomHome, TheWriteButtonPrimesTheComposerWithTheCurrentBook) {
  ClassroomFixture f;
  ClassroomFixture::storeBabies(1, 0);
  f.service.on("GET", "/syw/v2/babies/1/courses", FakeAnswer::json(homeCourses()));
  HomeScreen s(f);
  EXPECT_TRUE(f.driver.tap(f.driver.findImage("navigation-write-white")));
  ASSERT_TRUE(s.home->writeRecordView());
  // The values come from course 103, the current one, not from the previous or next courses in the
  // same answer.
  EXPECT_EQ(s.home->writeRecordView()->isbn_id, "isbn103");
  EXPECT_EQ(s.home->writeRecordView()->bookname, "book 103");
  EXPECT_TRUE(s.home->writeRecordView()->window()) << "the menu rises";
  // A shown menu and its window hold each other until the menu is dismissed.
  s.home->writeRecordView()->dismiss();
  f.driver.advance(1);
}

namespace {
// Holds service answers until released, so that a test decides the order in which they arrive.
struct AnswerGate {
  std::mutex mutex;
  std::condition_variable opened;
  bool released = false;

  // The tests declare the gate after the fixture, so it is destroyed first. That lets a held
  // answer go when a failed assertion ends a test early, before the fixture's destructor waits for
  // outstanding answers.
  ~AnswerGate() { release(); }
  // Blocks the service's side of the request, not the test. The condition is checked on each
  // wake-up and before the first wait, so a call made after the release returns at once.
  FakeAnswer held(const json& answer, int status = 200) {
    std::unique_lock lock(mutex);
    opened.wait(lock, [this] { return released; });
    return FakeAnswer::json(answer, status);
  }
  void release() {
    std::lock_guard lock(mutex);
    // The gate does not close again: later requests to the same address are answered without
    // waiting. Setting the flag under the mutex keeps a waiter from missing it between its check
    // and its wait.
    released = true;
    opened.notify_all();
  }
};

// Runs the main queue until `done` holds or ten seconds of real time have passed: for answers
// that are on their way while another one is held.
bool runUntil(ClassroomFixture& f, const std::function<bool()>& done) {
  // Real time, since the fixture's clock stands still unless a test advances it and would not end
  // this loop.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    // The driver's settle runs what has arrived so far. The fixture's would also wait for the
    // answer being held, which the caller releases later.
    f.driver.settle();
    if (done()) return true;
    // Gives the service a moment to answer instead of spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Time ran out. Callers wrap the call in ASSERT_TRUE so that a missing answer ends the step here
  // and not in a confusing check further on.
  return false;
}

json coursesOfChannel(const std::string& channel) {
  json courses = homeCourses();
  // The channel's name is the one difference between the children's answers, so it tells whose
  // courses the home is showing.
  courses["baby_channel"]["channel_name"] = channel;
  return courses;
}

constexpr const char* kChannelLessAnswer = R"({"code": "EmptyBabyChannel", "message": "x"})";

// The home of the first of two children, whose courses answer `first`; the first load is out.
struct TwoChildrenHome {
  ClassroomFixture& f;
  std::shared_ptr<Home> home = std::make_shared<Home>();

  TwoChildrenHome(ClassroomFixture& fixture, AnswerGate& gate, const json& first, int status)
      : f(fixture) {
    ClassroomFixture::storeBabies(2, 0);
    // The gate is captured by reference and must outlive the request. The answer is copied,
    // because the argument may be a temporary that is gone once the constructor returns.
    f.service.on("GET", "/syw/v2/babies/1/courses",
                 [&gate, first, status](const platform::testing::RecordedRequest&) {
                   return gate.held(first, status);
                 });
    f.service.on("GET", "/syw/v2/babies/2/courses",
                 FakeAnswer::json(coursesOfChannel("Leo's channel")));
    // Shown without f.settle(), which would wait for the answer held above.
    f.showInTabs(home, true);
  }
  // The second child becomes current elsewhere and the home loads again, before the first
  // child's answer arrives.
  void switchToSecondChild(AnswerGate& gate) {
    // Replaces the stored list with the second child marked. The home learns of it through the
    // reload that follows.
    ClassroomFixture::storeBabies(2, 1);
    home->reloadBabyCourse();
    // The first child's answer is still held, so a course can only have come from the second
    // child. A failure here leaves this helper, not the test that called it.
    ASSERT_TRUE(runUntil(f, [&] { return home->course() != nullptr; }));
    // Released after the second child's courses are in place, which makes the first child's answer
    // the late one. After that the full settle can be used again.
    gate.release();
    f.settle();
    f.driver.advance(0.4);
  }
};
}  // namespace

TEST(ClassroomHome, AnEarlierChildsCoursesArrivingLateAreDropped) {
  ClassroomFixture f;
  AnswerGate gate;
  TwoChildrenHome s(f, gate, coursesOfChannel("Mia's channel"), 200);
  s.switchToSecondChild(gate);
  // The first child's load did go out, so the checks below show an answer that was dropped and not
  // a request that was missing.
  EXPECT_EQ(f.count("GET", "/syw/v2/babies/1/courses"), 1u);
  EXPECT_EQ(s.home->babyName()->text(), "baby2");
  ASSERT_TRUE(s.home->course());
  EXPECT_EQ(s.home->course()->channel_name, "Leo's channel");
  EXPECT_TRUE(f.driver.findText("Leo's channel"));
  EXPECT_FALSE(f.driver.findText("Mia's channel"));
}

TEST(ClassroomHome, AnEarlierChildsOfferOfTheTestArrivingLateIsDropped) {
  ClassroomFixture f;
  AnswerGate gate;
  TwoChildrenHome s(f, gate, json::parse(kChannelLessAnswer), 400);
  s.switchToSecondChild(gate);
  // The late answer is the one that would offer the test. No alert may appear and, as checked
  // below, no question may be requested for either child.
  EXPECT_FALSE(f.driver.visibleAlert());
  ASSERT_TRUE(s.home->course());
  EXPECT_EQ(s.home->course()->channel_name, "Leo's channel");
  EXPECT_TRUE(f.service.requests("GET", ".*/questionnaire").empty());
}

// The first child's offer of the test, or its stage, is on screen before the second child's
// load is issued (the order a person meets): the switch takes it down.
TEST(ClassroomHome, TheAlertsOfTheChildBeforeGoWhenAnotherIsChosen) {
  // Each title gets its own fixture, so the second round starts with nothing left over from the
  // first.
  for (const std::string shown : {"宝宝需要完成测试才能开始学习", "适合宝宝的学习阶段为"}) {
    ClassroomFixture f;
    ClassroomFixture::storeBabies(2, 0);
    f.service.on("GET", "/syw/v2/babies/1/courses",
                 FakeAnswer::json(json::parse(kChannelLessAnswer), 400));
    f.service.on("GET", "/syw/v2/babies/2/courses",
                 FakeAnswer::json(coursesOfChannel("Leo's channel")));
    f.service.on("GET", "/account/v1/user/babies/1/questionnaire",
                 FakeAnswer::json({{"qst_key", "age"},
                                   {"question", "几岁？"},
                                   {"need_qstnaire", "1"},
                                   {"answers", {{{"option", "1"}, {"desc", "3岁以下"}}}}}));
    // This one answer already ends the test with "0", so a single reply leads from the question to
    // the stage.
    f.service.on("PUT", "/account/v1/user/babies/1/questionnaire/age",
                 FakeAnswer::json({{"need_qstnaire", "0"}, {"channel_name", "启蒙绘本"}}));
    HomeScreen s(f);
    // The offer comes up by itself with the first load. The stage has to be reached by accepting
    // the offer and answering the question.
    if (shown == "适合宝宝的学习阶段为") {
      ASSERT_TRUE(f.driver.answerAlert("立即测试"));
      f.settle();
      f.driver.advance(0.4);
      s.home->questionView()->didSelectedAnswer("age", "1");
      f.settle();
      f.driver.advance(0.4);
    }
    ASSERT_TRUE(f.driver.visibleAlert());
    EXPECT_EQ(f.driver.visibleAlert()->title(), shown);
    ClassroomFixture::storeBabies(2, 1);
    s.home->reloadBabyCourse();
    ASSERT_TRUE(runUntil(f, [&] { return s.home->course() != nullptr; }));
    // Time for the alert to leave the screen before its absence is checked.
    f.driver.advance(0.4);
    EXPECT_FALSE(f.driver.visibleAlert()) << shown;
    EXPECT_FALSE(f.driver.findText(shown)) << shown;
    EXPECT_TRUE(f.driver.findText("Leo's channel")) << shown;
    // The alert is taken down, not answered: confirming the stage would have loaded the first
    // child's courses a second time.
    EXPECT_EQ(f.count("GET", "/syw/v2/babies/1/courses"), 1u) << shown;
  }
}

TEST(ClassroomHome, AnEarlierChildsQuestionnaireAnswersAreDropped) {
  ClassroomFixture f;
  AnswerGate gate;
  ClassroomFixture::storeBabies(2, 0);
  f.service.on("GET", "/syw/v2/babies/1/courses",
               FakeAnswer::json(json::parse(kChannelLessAnswer), 400));
  f.service.on("GET", "/syw/v2/babies/2/courses",
               FakeAnswer::json(coursesOfChannel("Leo's channel")));
  // The first child's question fails, but only after the second child has been chosen.
  f.service.on("GET", "/account/v1/user/babies/1/questionnaire",
               [&gate](const platform::testing::RecordedRequest&) {
                 return gate.held(json::object(), 500);
               });
  HomeScreen s(f);
  ASSERT_TRUE(f.driver.answerAlert("立即测试"));
  // Waits until the question's request has reached the service. Without this the switch could come
  // first, and there would be no earlier answer to drop.
  ASSERT_TRUE(
      runUntil(f, [&] { return f.count("GET", "/account/v1/user/babies/1/questionnaire") == 1; }));
  ClassroomFixture::storeBabies(2, 1);
  s.home->reloadBabyCourse();
  ASSERT_TRUE(runUntil(f, [&] { return s.home->course() != nullptr; }));
  gate.release();
  f.settle();
  f.driver.advance(0.4);
  // A failure that belongs to the first child is not reported over the second child's home.
  EXPECT_FALSE(f.shownMessage(Home::kServiceError));
  EXPECT_FALSE(s.home->questionView()->window());
  // The question is not asked again on behalf of the child who is current now.
  EXPECT_TRUE(f.service.requests("GET", "/account/v1/user/babies/2/questionnaire").empty());
}

TEST(ClassroomHome, AnAnswerGoesToTheChildItsQuestionWasAskedForAndItsReplyOnlyToThatChild) {
  ClassroomFixture f;
  ClassroomFixture::storeBabies(2, 0);
  f.service.on("GET", "/syw/v2/babies/1/courses",
               FakeAnswer::json(json::parse(kChannelLessAnswer), 400));
  f.service.on("GET", "/syw/v2/babies/2/courses",
               FakeAnswer::json(coursesOfChannel("Leo's channel")));
  f.service.on("GET", "/account/v1/user/babies/1/questionnaire",
               FakeAnswer::json({{"qst_key", "age"},
                                 {"question", "几岁？"},
                                 {"need_qstnaire", "1"},
                                 {"answers", {{{"option", "1"}, {"desc", "3岁以下"}}}}}));
  const json stage = {{"need_qstnaire", "0"}, {"channel_name", "启蒙绘本"}};
  f.service.on("PUT", "/account/v1/user/babies/1/questionnaire/age", FakeAnswer::json(stage));
  // The second child's address is given an answer as well, so an answer sent to the wrong child
  // would be accepted and show up in the counts below.
  f.service.on("PUT", "/account/v1/user/babies/2/questionnaire/age", FakeAnswer::json(stage));
  HomeScreen s(f);
  ASSERT_TRUE(f.driver.answerAlert("立即测试"));
  f.settle();
  f.driver.advance(0.4);
  auto question = s.home->questionView();
  ASSERT_TRUE(question->showInWindow());
  // The second child is chosen while the first child's question is on screen.
  ClassroomFixture::storeBabies(2, 1);
  s.home->reloadBabyCourse();
  f.settle();
  // The question was fetched for the first child, and its answer has to go to that child even
  // though the second is current by now. The view is kept in a local so that the same question is
  // answered after the switch.
  question->didSelectedAnswer("age", "1");
  f.settle();
  f.driver.advance(0.4);
  EXPECT_EQ(f.count("PUT", "/account/v1/user/babies/1/questionnaire/age"), 1u);
  EXPECT_EQ(f.count("PUT", "/account/v1/user/babies/2/questionnaire/age"), 0u);
  // The first child's stage is not announced over the second child's home.
  EXPECT_FALSE(f.driver.visibleAlert());
  EXPECT_FALSE(question->window());
  // The one load comes from the switch. The first child's reply must not set off another for the
  // second.
  EXPECT_EQ(f.count("GET", "/syw/v2/babies/2/courses"), 1u);
}
