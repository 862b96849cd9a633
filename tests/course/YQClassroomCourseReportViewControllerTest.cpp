/*
 * Covers the report screen of a course: the stars drawn for a score, the labels and rows filled
 * from the answer, sharing, and the growth of the page with a long list. Tests set the service's
 * answer first and then call present(), which returns once the screen has settled with that answer
 * or without one. The course handed over decides both the request and the shared texts, so a
 * report without a course asks nothing and shares nothing.
 */
#include <gtest/gtest.h>

#include "TheoryFixture.h"
#include "course/YQClassroomCourseReportCell.h"
#include "course/YQClassroomCourseReportDurationView.h"
#include "course/YQClassroomCourseReportViewController.h"
#include "platform/ui/Image.h"
#include "share/YQShareAppView.h"

using nlohmann::json;
using Report = YQClassroomCourseReportViewController;

namespace {
std::shared_ptr<YQOfferCourseModel> course() {
  auto record = std::make_shared<YQOfferCourseModel>();
  // The id is part of the path that answerReport serves, so the two have to change together.
  record->course_id = "77";
  record->course_name = "Hello course";
  record->course_img_thumb = "https://img.example/thumb.png";
  record->share_url = "https://web.example/course?id=77";
  record->introduce = "Learn hello";
  return record;
}

std::vector<std::string> starNames(double score) {
  std::vector<std::string> out;
  // One score gives one number of stars, and the image for each place from 1 to 5 is worked out
  // from that number.
  const double stars = Report::starsForScore(score);
  for (int i = 1; i <= 5; ++i) {
    auto name = Report::starImageName(stars, i);
    // Cuts off the common prefix to keep the table of cases short. A name shorter than the prefix
    // would make substr throw.
    out.push_back(name.substr(std::string("classroom-course-report-").size()));
  }
  return out;
}

// The report presented in a navigation controller over the fixture's screen.
std::shared_ptr<Report> present(TheoryFixture& f, std::shared_ptr<YQOfferCourseModel> relate) {
  auto report = std::make_shared<Report>();
  // Set before presenting, because the screen asks for the report of this course when it loads.
  report->relateCourse = std::move(relate);
  f.nav->present(platform::NavigationController::make(report), true);
  f.driver.settle();
  // The first settle finishes the presentation, which sends the request. After the answer has come
  // a second one lets the labels and the table take it in.
  f.waitForAnswers();
  f.driver.settle();
  return report;
}

void answerReport(TheoryFixture& f, const json& answer, int status = 200) {
  f.service.on("GET", "/syw/v2/courses/77/reports",
               platform::testing::FakeAnswer::json(answer, status));
}
}  // namespace

TEST(CourseReport, StarsFollowTheScoreInHalves) {
  const std::string F = "full-star", H = "half-star", E = "empty-star";
  struct Case {
    double score;
    std::vector<std::string> stars;
  };
  // From 10 up, each full ten gives half a star and one more half is added: 25 gives 1.5, 79.5
  // gives 4, 80 gives 4.5. That reaches five stars at 90, where it stops. Below 10 there is no
  // star, and negative scores are treated the same way.
  for (const auto& c : std::vector<Case>{{100, {F, F, F, F, F}},
                                         {90, {F, F, F, F, F}},
                                         {89, {F, F, F, F, H}},
                                         {80, {F, F, F, F, H}},
                                         {79.5, {F, F, F, F, E}},
                                         {25, {F, H, E, E, E}},
                                         {15, {F, E, E, E, E}},
                                         {10, {F, E, E, E, E}},
                                         {9, {E, E, E, E, E}},
                                         {0, {E, E, E, E, E}},
                                         {-20, {E, E, E, E, E}}}) {
    EXPECT_EQ(starNames(c.score), c.stars) << c.score;
  }
}

TEST(CourseReport, ShowsTheAnswerAndRowsFromSentences) {
  TheoryFixture f;
  answerReport(f, {{"score", 85},
                   {"audio_duration", "12分钟"},
                   {"video_duration", "8分钟"},
                   {"reports", {{{"sentence", "Hello!"}}, {{"other", "x"}}}},
                   {"is_completed", 1}});
  auto report = present(f, course());
  EXPECT_EQ(f.service.requests("GET", "/syw/v2/courses/77/reports").size(), 1u);
  ASSERT_TRUE(report->report());
  EXPECT_EQ(report->scoreLabel()->text(), "85分");
  EXPECT_EQ(report->audioDurationView()->label()->text(), "12分钟");
  EXPECT_EQ(report->videoDurationView()->label()->text(), "8分钟");
  // 85 lies in the eighties, which means four and a half stars, so the last image is the half one.
  EXPECT_EQ(report->starsView().back()->image()->name(), "classroom-course-report-half-star");
  auto& table = *report->tableView();
  // The second element has no sentence but still counts as a row, so the row numbers stay equal to
  // the places in the answer.
  ASSERT_EQ(report->numberOfRowsInSection(table, 0), 2);
  auto second = std::dynamic_pointer_cast<YQClassroomCourseReportCell>(
      report->cellForRowAtIndexPath(table, {0, 1}));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->label()->text(), "") << "an element without a sentence gives an empty row";
}

TEST(CourseReport, AFailedAnswerKeepsTheInitialScoreAndSharingStillWorks) {
  TheoryFixture f;
  // The failure leaves report() empty, so the screen keeps the score of 0 and the empty stars it
  // started with.
  answerReport(f, json::object(), 500);
  auto report = present(f, course());
  EXPECT_FALSE(report->report());
  EXPECT_EQ(report->scoreLabel()->text(), "0分");
  EXPECT_EQ(report->starsView().front()->image()->name(), "classroom-course-report-empty-star");
  report->shareAction();
  auto share = report->shareView();
  // Kept for comparison, because the second share replaces the window the sheet is in.
  const auto firstWindow = share->window();
  ASSERT_TRUE(firstWindow);
  report->shareAction();
  // Shown again: a fresh window takes the sheet, the first one goes.
  ASSERT_TRUE(share->window());
  EXPECT_NE(share->window(), firstWindow);
  EXPECT_TRUE(share->window()->isVisible());
  EXPECT_FALSE(firstWindow->isVisible());
  // The course's address already has a query, so the further values are joined with "&". The
  // application link is escaped so that its own "?" and "=" stay inside one value.
  EXPECT_EQ(share->shareUrl,
            "https://web.example/course?id=77&report=1&appurl="
            "syw%3A%2F%2Fyw%2Fcourse%3Fcourse_id%3D77");
  EXPECT_EQ(share->shareTitle, "Hello course");
  EXPECT_EQ(share->shareText, "Learn hello");
  EXPECT_EQ(share->shareImageUrl, "https://img.example/thumb.png");
}

TEST(CourseReport, ACourseWithoutIntroduceSharesTheDefaultText) {
  TheoryFixture f;
  answerReport(f, {{"score", 50}});
  auto relate = course();
  // Only the introduction is taken away, and the default text must step in for it when the share
  // sheet is filled.
  relate->introduce = std::nullopt;
  auto report = present(f, relate);
  EXPECT_EQ(report->scoreLabel()->text(), "50分");
  report->shareAction();
  EXPECT_EQ(report->shareView()->shareText, Report::kDefaultShareText);
}

TEST(CourseReport, WithoutACourseNothingIsAskedAndShareDoesNothing) {
  TheoryFixture f;
  // A null course is allowed: the screen opens with its initial score and sends no request.
  auto report = present(f, nullptr);
  EXPECT_EQ(f.service.requestCount(), 0u);
  EXPECT_EQ(report->scoreLabel()->text(), "0分");
  // Sharing is tried by a tap and by a direct call, so the check holds whether or not the button
  // accepts the tap.
  f.driver.tap(report->shareButton());
  report->shareAction();
  EXPECT_FALSE(report->shareView()->window());
}

TEST(CourseReport, ALongListLengthensThePageOnce) {
  TheoryFixture f;
  json sentences = json::array();
  // Forty rows are more than the screen can hold, which is what forces the page to grow.
  for (int i = 0; i < 40; ++i) sentences.push_back({{"sentence", "Sentence " + std::to_string(i)}});
  answerReport(f, {{"score", 95}, {"reports", sentences}});
  auto report = present(f, course());
  f.driver.settle();
  EXPECT_TRUE(report->tableViewLayoutFlag());
  // 667 - 75 - 30 - 20 leaves 542 points, and the content must be taller than that to count as
  // lengthened.
  EXPECT_GT(report->contentView()->frame().size.height, 667 - 75 - 30 - 20);
  EXPECT_EQ(report->contentView()->frame().size.width, 375) << "the page is as wide as the screen";
  // Asks the table for the cell it is showing, not the report's data source, so the frame below is
  // the one really laid out.
  auto shown = std::dynamic_pointer_cast<YQClassroomCourseReportCell>(
      report->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(shown);
  // The label keeps 5 points free above and below, so its height follows the row: a row of 44
  // would give a label of 34.
  EXPECT_EQ(shown->label()->frame(), (platform::Rect{0, 5, 295, shown->frame().height() - 10}));
}
