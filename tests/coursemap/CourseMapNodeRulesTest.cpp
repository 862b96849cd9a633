/*
 * Checks what each node of the course map shows and what a tap on it does. The outcome depends on
 * whether the course is the current one, the next one or another, on its section counts and open
 * flag, and on an enforced mission of the course below. Each case loads a small map through Rules,
 * taps a node by its course id, and then looks at the top controller or the card that appeared.
 * Courses are given oldest first and shown reversed, so with two courses "2" is item 0 and "1" is
 * item 1. Bounces run on the manual clock and are checked only after it has been advanced.
 */
#include <gtest/gtest.h>

#include "CourseMapFixture.h"
#include "course/YQClassroomCoursePageViewController.h"
#include "course/YQClassroomCourseTheroyViewController.h"
#include "coursemapviews/YQClassroomCourseLockedView.h"
#include "coursemapviews/YQClassroomCourseMapCell.h"
#include "coursemapviews/YQClassroomCourseMissionNotFinishedView.h"
#include "coursemapviews/YQClassroomCourseNotMadeView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "records/YQCourseMapModel.h"
#include "records/YQCourseMissionModel.h"

namespace {
using nlohmann::json;

// Adds the steps shared by these tests to the fixture. Cases in a loop each build their own Rules,
// so no card, page or scroll position carries over.
struct Rules : CourseMapFixture {
  // Courses in the service's order (oldest first); shown reversed.
  void load(const std::vector<json>& courses, const std::string& current, const std::string& next) {
    // The order matters: the child and the answer must be in place before the reload requests the
    // map for child "1".
    storeBabies(1, 0);
    answerMap("1", courseMapAnswer(courses, current, next));
    launch();
    reload();
  }
  // Finds the node by its name, "course-" plus the id, so "theory" and "(null)" work as well. The
  // second on the clock lets a pushed page or a card finish appearing; the value returned is that
  // of the tap itself.
  platform::TouchResult tapCourse(const std::string& id) {
    auto result = driver.tap(driver.findName("course-" + id));
    driver.advance(1);
    return result;
  }
  // Null when another screen is on top, so a false result means that no course page was opened.
  std::shared_ptr<YQClassroomCoursePageViewController> coursePage() {
    return std::dynamic_pointer_cast<YQClassroomCoursePageViewController>(nav->topViewController());
  }
  void closeCards() {
    for (const auto& w : popupWindows()) w->setHidden(true);
    driver.advance(1);
  }
};

// The next course does not open on a tap; it explains why. The reason depends on the course below
// it and on whether it has sections itself.
TEST(CourseMapNodeRules, NextCourseExplainsWhenItOpens) {
  struct Case {
    json below;  // the course beneath the next one
    int nextSections;
    const char* expectedTip;  // nullptr: nothing shown
    bool openDate;
  };
  // A course counts as finished when completed equals sections: 4 of 4 does, and so does 0 of 0,
  // while 2 of 4 does not. With no sections in the next course neither tip nor opening date
  // appears, even above a finished course.
  const std::vector<Case> cases = {
      {mapCourse("1", 4, 4), 3, "别急，明早再来学哦~", true},
      {mapCourse("1", 0, 0), 3, "别急，明早再来学哦~", true},
      {mapCourse("1", 4, 2), 3, "需要完成前面的课程才能解锁哦~", false},
      {mapCourse("1", 4, 4), 0, nullptr, false},
  };
  for (const auto& c : cases) {
    Rules f;
    f.load({c.below, mapCourse("2", c.nextSections, 0)}, "1", "2");
    auto next = f.cellAt(0);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->isShowOpenDate(), c.openDate);
    EXPECT_EQ(next->isShowNoCourseView(), c.nextSections == 0);
    EXPECT_EQ(!next->openDateLabel()->isHidden(), c.openDate);
    // The tap must land in each case, so a missing card is the map's decision and not a missed
    // node.
    ASSERT_TRUE(f.tapCourse("2"));
    auto locked = f.driver.findClass<YQClassroomCourseLockedView>();
    if (!c.expectedTip) {
      EXPECT_FALSE(locked);
      EXPECT_TRUE(f.popupWindows().empty());
      continue;
    }
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->descLabel()->text(), c.expectedTip);
    EXPECT_FALSE(f.coursePage());
  }
}

// An enforced, unfinished mission blocks the course above it only while that course has no
// completed section. With 0 of 4 a card appears, with 1 of 4 the page opens.
TEST(CourseMapNodeRules, CurrentCourseWaitsForTheEnforcedMissionBelowUntilASectionIsDone) {
  {
    Rules f;
    f.load({mapCourse("1", 3, 3, true, std::pair{true, false}), mapCourse("2", 4, 0)}, "2", "3");
    // The current course's cell gets nothing.
    EXPECT_FALSE(f.cellAt(0)->isShowMissionView());
    f.driver.advance(0.5);
    // A current course with nothing done would normally bounce to invite a tap; the pending
    // mission below suppresses that.
    EXPECT_TRUE(f.cellAt(0)->courseContentView()->layer().animationKeys().empty());
    ASSERT_TRUE(f.tapCourse("2"));
    EXPECT_FALSE(f.coursePage());
    auto card = f.driver.findClass<YQClassroomCourseMissionNotFinishedView>();
    ASSERT_TRUE(card);
    ASSERT_TRUE(f.driver.tap(card->okButton()));
    // The map moves to the course below and its bubble bounces.
    EXPECT_TRUE(f.cellAt(1)->missionView()->layer().animationForKey("mission.transform"));
    f.driver.advance(1);
    // The course below is brought to the middle, but not past the top. With items 250 high its
    // middle is at 375, so the offset is 375 - 333.5 = 41.5.
    auto below = f.map->collectionView()->layoutAttributesForItemAtIndexPath({0, 1});
    EXPECT_DOUBLE_EQ(f.map->collectionView()->contentOffset().y,
                     std::max(0.0, below->frame.midY() - 667.0 / 2));
  }
  {
    Rules f;
    f.load({mapCourse("1", 3, 3, true, std::pair{true, false}), mapCourse("2", 4, 1)}, "2", "3");
    ASSERT_TRUE(f.tapCourse("2"));
    ASSERT_TRUE(f.coursePage());
    // The mission belongs to course "1" and is not handed to the page of course "2".
    EXPECT_FALSE(f.coursePage()->mission);
  }
}

// Counterpart to the bounce in the test above: when the bubble was not visible at the moment of
// the tap, the map still moves to it but starts no animation.
TEST(CourseMapNodeRules, TheMissionCardBouncesOnlyABubbleThatWasOnScreen) {
  Rules f;
  auto current = mapCourse("2", 4, 0);
  // A tall picture: the course below starts off screen.
  current["background_img"] = "https://img.example/bg2.png?w=750&h=1400";
  // The picture is 1400 * 375 / 750 = 700 high on this screen, more than 667, which pushes the
  // course below out of view. The icon's point stays above that edge so that the node can be
  // tapped without scrolling.
  current["icon_coordinate"] = {375, 600};
  f.load({mapCourse("1", 3, 3, true, std::pair{true, false}), current}, "2", "3");
  ASSERT_TRUE(f.tapCourse("2"));
  auto card = f.driver.findClass<YQClassroomCourseMissionNotFinishedView>();
  ASSERT_TRUE(card);
  ASSERT_TRUE(f.driver.tap(card->okButton()));
  f.driver.advance(1);
  auto below = f.cellAt(1);
  ASSERT_TRUE(below);
  EXPECT_GT(f.map->collectionView()->contentOffset().y, 0) << "the map moved to it";
  EXPECT_TRUE(below->missionView()->layer().animationKeys().empty());
}

// Being current outranks the other rules: a closed course without sections would otherwise be
// locked or shown as not made.
TEST(CourseMapNodeRules, CurrentCourseOpensWhateverItsFlagsSay) {
  Rules f;
  f.load({mapCourse("1", 3, 3), mapCourse("2", 0, 0, /*open=*/false)}, "2", "3");
  EXPECT_FALSE(f.cellAt(0)->fadeMask());
  ASSERT_TRUE(f.tapCourse("2"));
  auto page = f.coursePage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->courseId(), "2");
  EXPECT_EQ(page->form(), 0);
  // The cast yields the controller's delegate base, the same type of pointer as the delegate
  // holds, so the two can be compared.
  EXPECT_EQ(page->courseDelegate.lock().get(),
            static_cast<YQClassroomCoursePageViewControllerDelegate*>(f.map.get()));
  EXPECT_EQ(page->backgroundColor, platform::Color::rgb(200, 170, 52));
  EXPECT_TRUE(page->hidesBottomBarWhenPushed());
  EXPECT_FALSE(page->mission);
}

// For a course that is neither current nor next, the open flag is decided first and the section
// count second: closed is locked, open without sections is not made, open with sections opens.
TEST(CourseMapNodeRules, OtherCoursesAreLockedNotMadeOrOpen) {
  struct Case {
    bool open;
    int sections;
    const char* outcome;
  };
  for (const auto& c :
       std::vector<Case>{{false, 3, "locked"}, {true, 0, "not made"}, {true, 3, "page"}}) {
    Rules f;
    // Course "1" is neither current nor next.
    f.load({mapCourse("1", c.sections, 0, c.open), mapCourse("2", 3, 0)}, "2", "3");
    // The fade follows the open flag alone; an open course without sections is not faded.
    EXPECT_EQ(static_cast<bool>(f.cellAt(1)->fadeMask()), !c.open);
    ASSERT_TRUE(f.tapCourse("1"));
    EXPECT_EQ(static_cast<bool>(f.driver.findClass<YQClassroomCourseLockedView>()),
              std::string(c.outcome) == "locked");
    EXPECT_EQ(static_cast<bool>(f.driver.findClass<YQClassroomCourseNotMadeView>()),
              std::string(c.outcome) == "not made");
    EXPECT_EQ(static_cast<bool>(f.coursePage()), std::string(c.outcome) == "page");
    if (auto locked = f.driver.findClass<YQClassroomCourseLockedView>()) {
      EXPECT_EQ(locked->descLabel()->text(), "需要完成前面的课程才能解锁哦~");
    }
  }
}

// A mission reaches the page only if it is enforced, not yet completed, and belongs to the course
// being opened. The first two blocks arrive by the bubble and by the node, the last tries missions
// that do not qualify.
TEST(CourseMapNodeRules, AFullyLearnedCourseOpensWithItsEnforcedMission) {
  {
    Rules f;
    f.load({mapCourse("1", 3, 3, true, std::pair{true, false}), mapCourse("2", 3, 0)}, "2", "3");
    // The mission card leads to the bubble of the course below: tap it.
    ASSERT_TRUE(f.tapCourse("2"));
    auto card = f.driver.findClass<YQClassroomCourseMissionNotFinishedView>();
    ASSERT_TRUE(card);
    ASSERT_TRUE(f.driver.tap(card->okButton()));
    f.driver.advance(1);
    ASSERT_TRUE(f.cellAt(1));
    ASSERT_TRUE(f.driver.tap(f.cellAt(1)->missionView()));
    f.driver.advance(1);
    ASSERT_TRUE(f.coursePage());
    EXPECT_EQ(f.coursePage()->courseId(), "1");
    ASSERT_TRUE(f.coursePage()->mission);
    EXPECT_EQ(f.coursePage()->mission->mission_id, "71");
  }
  {
    Rules f;
    // One completed section in course "2" keeps the mission card out of the way, so course "1" is
    // opened by a direct tap.
    f.load({mapCourse("1", 3, 3, true, std::pair{true, false}), mapCourse("2", 3, 1)}, "2", "3");
    ASSERT_TRUE(f.tapCourse("1"));
    ASSERT_TRUE(f.coursePage());
    ASSERT_TRUE(f.coursePage()->mission);
  }
  {
    // A mission that is not enforced, or already done, is not handed on.
    for (auto mission : {std::pair{false, false}, std::pair{true, true}}) {
      Rules f;
      f.load({mapCourse("1", 3, 3, true, mission), mapCourse("2", 3, 1)}, "2", "3");
      ASSERT_TRUE(f.tapCourse("1"));
      ASSERT_TRUE(f.coursePage());
      EXPECT_FALSE(f.coursePage()->mission);
    }
  }
}

// Course "1" has no mission, so only the current course's own progress counts. Begun but
// unfinished gives a bubble, not begun a bounce, finished a bubble only if an enforced mission is
// left.
TEST(CourseMapNodeRules, CurrentCourseStateByItsProgress) {
  struct Case {
    json current;
    bool bubble;
    bool bounce;
    const char* text;
  };
  const std::vector<Case> cases = {
      {mapCourse("2", 5, 2), true, false, "还未学完哦"},
      {mapCourse("2", 5, 0), false, true, nullptr},
      {mapCourse("2", 5, 5, true, std::pair{true, false}), true, false, "还有任务哦"},
      {mapCourse("2", 5, 5), false, false, nullptr},
  };
  for (const auto& c : cases) {
    Rules f;
    f.load({mapCourse("1", 3, 3), c.current}, "2", "3");
    auto cell = f.cellAt(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->isShowMissionView(), c.bubble) << c.current.dump();
    if (c.text) {
      EXPECT_EQ(cell->missionLabel()->text(), c.text);
    }
    // Past the refresh that follows the screen's appearance and the bounce's delay.
    // The refresh that follows the screen's appearance shows the item again; its bounce
    // follows 0.3 s after that.
    f.driver.advance(0.5);
    f.driver.advance(0.5);
    // Fetched again because the refresh may have put another cell in the item's place.
    cell = f.cellAt(0);
    EXPECT_EQ(
        static_cast<bool>(cell->courseContentView()->layer().animationForKey("course.transform")),
        c.bounce)
        << c.current.dump();
  }
}

// The bounce does not survive leaving the screen, so it has to be started anew. From the start of
// the way back: 0.35 s until the map is back, 0.3 s to the refresh, and 0.3 s more to the bounce,
// 0.95 s in all.
TEST(CourseMapNodeRules, TheBounceStartsAgainEachTimeTheMapReappears) {
  Rules f;
  f.load({mapCourse("1", 3, 3), mapCourse("2", 5, 0)}, "2", "3");
  f.driver.advance(0.3);
  ASSERT_TRUE(f.tapCourse("2"));
  ASSERT_TRUE(f.coursePage());
  EXPECT_TRUE(f.driver.goBack());
  // Back on screen (0.35), the current course's item is shown again 0.3 s later.
  f.driver.advance(0.35 + 0.3);
  auto cell = f.cellAt(0);
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->courseContentView()->layer().animationKeys().empty())
      << "the refreshed cell starts from rest";
  f.driver.advance(0.3);
  cell = f.cellAt(0);
  EXPECT_TRUE(cell->courseContentView()->layer().animationForKey("course.transform"));
}

TEST(CourseMapNodeRules, TheoryNodeOpensTheTheoryScreen) {
  Rules f;
  f.load({mapCourse("1", 3, 3)}, "1", "2");
  // The map has one course, so the theory node is item 1.
  auto theory = f.cellAt(1);
  ASSERT_TRUE(theory);
  EXPECT_TRUE(theory->isChannel);
  EXPECT_EQ(theory->courseLocation(), (platform::Point{100, 200}));
  ASSERT_TRUE(f.tapCourse("theory"));
  auto screen =
      std::dynamic_pointer_cast<YQClassroomCourseTheroyViewController>(f.nav->topViewController());
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->channel_id(), "9");
  EXPECT_EQ(screen->channel_theroy_name, "Theory of nine");
  EXPECT_EQ(screen->channel_course_stage, "3");
  EXPECT_EQ(screen->backgroundColor, platform::Color::rgb(121, 175, 66));
  EXPECT_EQ(screen->title(), "Theory of nine");
  EXPECT_TRUE(f.nav->isNavigationBarHidden()) << "the theory screen has its own back button";
  EXPECT_TRUE(f.popupWindows().empty());
  screen->backAction();
  f.driver.advance(1);
  EXPECT_TRUE(f.nav->isNavigationBarHidden()) << "the map has no bar";
}

// The test calls the delegate itself, as the course page does on a completed course. The new
// answer is registered first because the call fetches the map at once.
TEST(CourseMapNodeRules, ACompletionReportedByTheCoursePageReloadsTheMap) {
  Rules f;
  f.load({mapCourse("1", 3, 3), mapCourse("2", 5, 0)}, "2", "3");
  ASSERT_TRUE(f.tapCourse("2"));
  auto page = f.coursePage();
  ASSERT_TRUE(page);
  f.answerMap(
      "1", courseMapAnswer({mapCourse("1", 3, 3), mapCourse("2", 5, 5), mapCourse("3", 4, 0)}, "3",
                           "4"));
  page->courseDelegate.lock()->coursePageViewControllerDidCourseUpdate(*page);
  f.waitForAnswers();
  f.driver.settle();
  EXPECT_EQ(f.service.requests("GET", ".*coursemap").size(), 2u);
  EXPECT_EQ(f.map->courseMap()->current_course_id, "3");
  // The reload happens beneath the open page and must not pop or replace it.
  EXPECT_EQ(f.coursePage(), page) << "the page stays on top";
}

}  // namespace

namespace {
// If the stored text "(null)" were compared like a real id, a course without an id would equal the
// missing current id and open as the current course.
TEST(CourseMapNodeRules, MissingIdsMatchNothing) {
  Rules f;
  // A closed course without an id (null), on a map that names no current and no next course:
  // the records keep each missing id as "(null)".
  json lost = mapCourse("1", 3, 0, /*open=*/false);
  lost["course_id"] = nullptr;
  json map = courseMapAnswer({lost, mapCourse("2", 3, 0)}, "", "");
  map["current_course_id"] = nullptr;
  map["next_course_id"] = nullptr;
  CourseMapFixture::storeBabies(1, 0);
  f.answerMap("1", map);
  f.launch();
  f.reload();
  // The course without an id is the older of the two and therefore item 1.
  auto cell = f.cellAt(1);
  ASSERT_TRUE(cell);
  EXPECT_FALSE(cell->isCurrentCourse);
  EXPECT_TRUE(cell->fadeMask()) << "a closed course that is not current is faded";
  EXPECT_FALSE(cell->isShowNoCourseView());
  // The node's name is built from the stored id, hence "(null)". The locked card shows that the
  // course was treated as an ordinary closed one.
  ASSERT_TRUE(f.tapCourse("(null)"));
  EXPECT_FALSE(f.coursePage());
  EXPECT_TRUE(f.driver.findClass<YQClassroomCourseLockedView>());
}
}  // namespace
