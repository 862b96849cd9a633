/*
 * Runs the carousel in a fixture window and reads back its offset, cells and delegate calls. Each
 * test hands over course groups through the setters, calls reloadData and lets the driver settle;
 * only then are the cells and the offset worth reading. The expected offsets are multiples of
 * 329.5, the card width of 312 plus the 17.5 gap on a screen 375 wide.
 */
#include <gtest/gtest.h>

#include "ClassroomFixture.h"
#include "classroom/YQClassroomCourseCoverFlowLayout.h"
#include "classroom/YQClassroomCourseCoverFlowView.h"
#include "classroom/YQClassroomOfferCourseCell.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ViewController.h"
#include "records/YQOfferCourseModel.h"

using Carousel = YQClassroomCourseCoverFlowView;

namespace {
// Records what the carousel tells its delegate, in order of arrival. Taps are kept as id@group, so
// one string comparison checks both the course and the group it was shown in.
struct CarouselReports : YQClassroomCourseCoverFlowViewDelegate {
  std::vector<std::string> taps;
  std::vector<std::string> sections;
  int leftPulls = 0;
  void classroomCourseCoverFlowViewDidSelectedCourse(Carousel&,
                                                     const std::shared_ptr<YQOfferCourseModel>& c,
                                                     const std::string& source) override {
    taps.push_back(c->course_id.value_or("") + "@" + source);
  }
  void classroomCourseCoverFlowViewCurrentVisibleSection(Carousel&, int,
                                                         const std::string& source) override {
    sections.push_back(source);
  }
  void classroomCourseCoverFlowViewScrollToLeftSide(Carousel&, bool) override { ++leftPulls; }
};

// Builds one course per id, in the given order, each with 2 of 5 sections done. The interval stays
// 0 unless a test passes one, as the tests do for coming courses.
Carousel::Courses carouselCourses(std::initializer_list<const char*> ids, double interval = 0) {
  Carousel::Courses courses;
  for (const char* id : ids) {
    auto course = std::make_shared<YQOfferCourseModel>();
    course->course_id = id;
    course->course_name = std::string("course ") + id;
    course->completed_section_count = 2;
    course->section_count = 5;
    course->next_course_interval = interval;
    courses.push_back(course);
  }
  return courses;
}

struct CarouselScreen {
  std::shared_ptr<platform::ViewController> screen = std::make_shared<platform::ViewController>();
  std::shared_ptr<Carousel> carousel;
  // Held here as well as set on the carousel, so that the recorder lives as long as the screen
  // whatever kind of reference the delegate field keeps.
  std::shared_ptr<CarouselReports> reports = std::make_shared<CarouselReports>();

  explicit CarouselScreen(ClassroomFixture& f) {
    const double width = f.window->bounds().width();
    carousel = Carousel::make({0, 100, width, Carousel::calculateHeight()});
    carousel->delegate = reports;
    screen->view()->addSubview(carousel);
    f.show(screen);
  }
  double offset() const { return carousel->collectionView()->contentOffset().x; }
  // Gives null when the collection returns no cell or one of another class, so a test should
  // assert the card before it reads from it.
  std::shared_ptr<YQClassroomOfferCourseCell> card(int section, int item) const {
    return std::dynamic_pointer_cast<YQClassroomOfferCourseCell>(
        carousel->collectionView()->cellForItemAtIndexPath({section, item}));
  }
};
}  // namespace

TEST(CoverFlowView, PreviousCoursesShowNewestFirstAndTheCurrentCourseIsCentred) {
  ClassroomFixture f;
  CarouselScreen s(f);
  // The previous group is shown in reverse: A, B, C becomes C, B, A from left to right, and A lies
  // next to the current course.
  s.carousel->setPre_courses(carouselCourses({"A", "B", "C"}));
  s.carousel->setCurrent_courses(carouselCourses({"D"}));
  s.carousel->reloadData();
  f.driver.settle();
  EXPECT_EQ(s.carousel->sections(), (std::vector<std::string>{"pre_courses", "current_courses"}));
  EXPECT_EQ(s.carousel->courseModelAtIndexPath({0, 0})->course_id, "C");
  EXPECT_EQ(s.carousel->courseModelAtIndexPath({0, 2})->course_id, "A");
  // Card k is centred at k x (w + 17.5): the current course is the fourth card.
  EXPECT_DOUBLE_EQ(s.offset(), 3 * (312 + 17.5));
  // Unknown places give an empty course.
  EXPECT_FALSE(s.carousel->courseModelAtIndexPath({5, 0})->course_id);
}

TEST(CoverFlowView, OnlyACurrentCourseFillsTheCarouselExactly) {
  ClassroomFixture f;
  CarouselScreen s(f);
  s.carousel->setCurrent_courses(carouselCourses({"D"}));
  s.carousel->reloadData();
  f.driver.settle();
  // The insets and the card add up to the screen, 31.5 + 312 + 31.5 = 375, so there is nothing to
  // scroll and the card is centred at offset 0.
  EXPECT_DOUBLE_EQ(s.carousel->collectionView()->contentSize().width, 375);
  EXPECT_EQ(s.offset(), 0);
  ASSERT_TRUE(s.card(0, 0));
  EXPECT_DOUBLE_EQ(s.card(0, 0)->frame().midX(), 187.5);
}

TEST(CoverFlowView, APreviousAndAComingCourseCentreTheComingOne) {
  ClassroomFixture f;
  CarouselScreen s(f);
  s.carousel->setPre_courses(carouselCourses({"A"}));
  s.carousel->setNext_courses(carouselCourses({"E"}, 3600));
  s.carousel->reloadData();
  f.driver.settle();
  EXPECT_EQ(s.carousel->sections(), (std::vector<std::string>{"pre_courses", "next_courses"}));
  // With no current course the first coming one is centred. It is the second card in the row, one
  // step of 329.5 from the start.
  EXPECT_DOUBLE_EQ(s.offset(), 312 + 17.5);
}

TEST(CoverFlowView, NoCourseShowsThePlaceholderUntilACourseComes) {
  ClassroomFixture f;
  CarouselScreen s(f);
  s.carousel->reloadData();
  f.driver.settle();
  EXPECT_TRUE(f.driver.findText(Carousel::kEmptyTitle));
  EXPECT_TRUE(f.driver.findImage("classroom-course-no-course"));
  s.carousel->setCurrent_courses(carouselCourses({"D"}));
  s.carousel->reloadData();
  f.driver.settle();
  // The placeholder has to go with the reload that brings the first course, not just be covered by
  // the card.
  EXPECT_FALSE(f.driver.findText(Carousel::kEmptyTitle));
}

TEST(CoverFlowView, NeighboursAreShortenedAndLieBehindBeyondTheShortestPoint) {
  ClassroomFixture f;
  CarouselScreen s(f);
  s.carousel->setCurrent_courses(carouselCourses({"A", "B", "C"}));
  s.carousel->reloadData();
  f.driver.settle();
  auto middle = s.card(0, 0)->layer().transform3D();
  auto neighbour = s.card(0, 1)->layer().transform3D();
  EXPECT_DOUBLE_EQ(middle.m22, 1);
  // The neighbour rests 329.5 from the centre, past the shortest point at 312, so the scale
  // follows the second branch: 1 - 78 / 329.5, about 0.763.
  EXPECT_NEAR(neighbour.m22, 1 - 0.25 * 312 / 329.5, 1e-9);
  EXPECT_EQ(s.card(0, 1)->layoutAttributes().zIndex, -100);
  EXPECT_EQ(s.card(0, 0)->layoutAttributes().zIndex, 0);
}

TEST(CoverFlowView, AFlickComesToRestWithTheNearestCardCentred) {
  ClassroomFixture f;
  CarouselScreen s(f);
  s.carousel->setCurrent_courses(carouselCourses({"A", "B", "C"}));
  s.carousel->reloadData();
  f.driver.settle();
  // The drag alone leads to offset 200, where the screen's middle is at 387.5. The second card's
  // centre, 517, is nearer than the first's, 187.5, so the carousel rests at 329.5.
  s.carousel->collectionView()->drag({-200, 0}, {-1, 0});
  EXPECT_DOUBLE_EQ(s.offset(), 329.5);
  EXPECT_EQ(s.reports->sections, (std::vector<std::string>{"current_courses"}));
  // Dragging back by 100 puts the middle at 417, still nearest to 517, so the same card returns to
  // the centre.
  s.carousel->collectionView()->drag({100, 0}, {1, 0});
  EXPECT_DOUBLE_EQ(s.offset(), 329.5);
}

TEST(CoverFlowView, PullingPastTheLeftEndAsksForOlderCourses) {
  ClassroomFixture f;
  CarouselScreen s(f);
  s.carousel->setPre_courses(carouselCourses({"A"}));
  s.carousel->setCurrent_courses(carouselCourses({"B"}));
  s.carousel->reloadData();
  f.driver.settle();
  // The reload centred the current course at 329.5; the pull has to start from the left end to go
  // past it.
  s.carousel->collectionView()->setContentOffset({0, 0});
  auto& collection = *s.carousel->collectionView();
  // A finger past the end moves the content half as far.
  collection.drag({60, 0}, {1, 0});
  // The 60 point drag moves the content 30 and is not reported, the 70 point one moves it 35 and
  // is. The limit lies between the two, and one pull counts once.
  EXPECT_EQ(s.reports->leftPulls, 0);
  collection.drag({70, 0}, {1, 0});
  EXPECT_EQ(s.reports->leftPulls, 1);
}

TEST(CoverFlowView, HistoryPagesAddOlderCardsAndScrollToTheNewestOfThem) {
  ClassroomFixture f;
  CarouselScreen s(f);
  s.carousel->setPre_courses(carouselCourses({"C", "B", "A"}));
  s.carousel->setCurrent_courses(carouselCourses({"D"}));
  s.carousel->reloadData();
  f.driver.settle();
  // The list replaces the previous courses and must hold the old ones too. Five less the three
  // shown makes two new cards, Y and Z at the left, and the last of them, item 1, is centred.
  s.carousel->reloadHistoryCourses(carouselCourses({"C", "B", "A", "Z", "Y"}));
  f.driver.advance(1);
  EXPECT_EQ(s.carousel->pre_courses().size(), 5u);
  EXPECT_EQ(s.carousel->courseModelAtIndexPath({0, 0})->course_id, "Y");
  // Item 1 of the previous courses is centred.
  EXPECT_DOUBLE_EQ(s.offset(), 1 * (312 + 17.5));
  // Nothing changes for an empty list, or while no previous course is shown.
  s.carousel->reloadHistoryCourses({});
  EXPECT_EQ(s.carousel->pre_courses().size(), 5u);
  // Emptying the group first shows that history only extends previous courses that are there; it
  // does not start the group.
  s.carousel->setPre_courses({});
  s.carousel->reloadHistoryCourses(carouselCourses({"X"}));
  EXPECT_TRUE(s.carousel->pre_courses().empty());
}

TEST(CoverFlowView, TapsReportTheCourseAndItsGroup) {
  ClassroomFixture f;
  CarouselScreen s(f);
  s.carousel->setCurrent_courses(carouselCourses({"7"}));
  s.carousel->reloadData();
  f.driver.settle();
  EXPECT_TRUE(f.driver.tapName("course-7"));
  // The source string is the name of the section the card lies in, the same name that sections()
  // lists.
  EXPECT_EQ(s.reports->taps, (std::vector<std::string>{"7@current_courses"}));
}

TEST(CoverFlowView, ComingCardsShowTheirOpeningAndWhyTheyStayLocked) {
  ClassroomFixture f;
  CarouselScreen s(f);
  auto current = carouselCourses({"1"});
  // The lock text on the coming card depends on this content count of the current course. The
  // state label reads the section counts instead, so it shows 2/5 although no content is done.
  current[0]->completed_content_count = 0;
  auto coming = carouselCourses({"2"}, 3600);
  coming[0]->next_course_time = "明天 08:00";
  s.carousel->setCurrent_courses(current);
  s.carousel->setNext_courses(coming);
  s.carousel->reloadData();
  f.driver.settle();
  auto card = s.card(1, 0);
  ASSERT_TRUE(card);
  EXPECT_FALSE(card->maskView()->isHidden());
  EXPECT_TRUE(card->stateLabel()->isHidden());
  EXPECT_EQ(card->dateLabel()->text(), "明天 08:00");
  EXPECT_EQ(card->openLabel()->text(), YQClassroomOfferCourseCell::kLockedText);
  auto open = s.card(0, 0);
  EXPECT_TRUE(open->maskView()->isHidden());
  EXPECT_EQ(open->stateLabel()->text(), "2/5");

  // The carousel may hold this same course object, yet the test sets the group again and reloads
  // before it expects the cards to follow the change.
  current[0]->completed_content_count = 2;
  s.carousel->setCurrent_courses(current);
  s.carousel->reloadData();
  f.driver.settle();
  // With content of the current course completed the reason for the lock falls away, so the label
  // is empty.
  EXPECT_EQ(s.card(1, 0)->openLabel()->text(), "");
}
