/*
 * Runs the course map screen against a local service and checks what it loads, shows and keeps for
 * the current child. A test stores children, registers the service's answers, then calls launch()
 * and reload(); the reload is what starts the fetch, so answers have to be in place before it.
 * Results are read from the controller's map record, its cells and overlay, the alerts, and the
 * service's list of requests. Time moves only when a test advances the manual clock, so delayed
 * answers and animations need an explicit wait. Later tests switch the current child in the middle
 * of the questionnaire and check that nothing crosses over to the other child.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "CourseMapFixture.h"
#include "account/YQBabyEditViewController.h"
#include "coursemapviews/YQBabyQuestionView.h"
#include "coursemapviews/YQClassroomAddBabyOverlayView.h"
#include "coursemapviews/YQClassroomCourseMapAvatarView.h"
#include "coursemapviews/YQClassroomCourseMapCell.h"
#include "coursemapviews/YQClassroomCourseMapFooterView.h"
#include "coursemapviews/YQClassroomCourseMapGuideView.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "records/YQBabyModel.h"
#include "records/YQCourseMapCourseModel.h"
#include "records/YQCourseMapModel.h"

namespace {
using nlohmann::json;
using platform::testing::FakeAnswer;

// Reads the ids in the order the map record holds them, which is top to bottom on screen. It
// dereferences both the map and each id, so use it only after a map from the service has arrived:
// the demonstration courses have no id.
std::vector<std::string> shownCourseIds(CourseMapFixture& f) {
  std::vector<std::string> ids;
  for (const auto& course : f.map->courseMap()->courses) ids.push_back(*course->course_id);
  return ids;
}

// Runs once for each of two screen sizes, because the item heights and the overlay's position are
// derived from the screen.
TEST(CourseMapLoading, WithoutChildrenADemonstrationMapUnderTheAddChildOverlay) {
  for (auto size : {platform::Size{375, 667}, platform::Size{320, 568}}) {
    CourseMapFixture f(size);
    f.launch();
    EXPECT_FALSE(f.map->courseMap()) << "loading the view loads nothing";
    f.reload();
    ASSERT_TRUE(f.map->courseMap());
    // The demonstration map is built in code, so a map is present although the service has not
    // been asked for anything.
    EXPECT_EQ(f.service.requestCount(), 0u);
    auto collection = f.map->collectionView();
    // Two demonstration courses plus the theory node, which takes the last item; the loop below
    // therefore looks at items 0 and 1 only.
    ASSERT_EQ(collection->numberOfItemsInSection(0), 3);
    for (int i = 0; i < 2; ++i) {
      auto cell = f.cellAt(i);
      ASSERT_TRUE(cell);
      EXPECT_TRUE(cell->isFake);
      // Height follows the picture's proportions at the screen's width: 375 * 450 / 750 = 225 and
      // 320 * 450 / 750 = 192.
      EXPECT_EQ(cell->frame().size, (platform::Size{size.width, size.width * 450 / 750}));
    }
    EXPECT_EQ(f.cellAt(0)->courseNameLabel()->text(), "萌宠驾到");
    EXPECT_EQ(f.cellAt(0)->iconView()->image()->name(), "classroom-course-map-fake-course2");
    EXPECT_EQ(f.cellAt(1)->numLabel()->text(), "1");
    EXPECT_EQ(f.map->courseMap()->channel_theory_name, "欢乐的巴士之旅");
    // The overlay over the map, the marker hidden, items not selectable.
    ASSERT_TRUE(f.map->addBabyView()->superview());
    EXPECT_EQ(f.map->maskView()->frame(), f.map->view()->bounds());
    const double tabBar = f.tabs->tabBar()->frame().height();
    // The overlay is centred in the height left above the tab bar, not in the whole screen. With a
    // bar 49 high, for instance, the top would be (667 - 49 - 192) / 2 = 213.
    EXPECT_EQ(f.map->addBabyView()->frame(),
              (platform::Rect{0, (size.height - tabBar - 192) / 2, size.width, 192}));
    EXPECT_TRUE(f.map->avatarView()->isHidden());
    EXPECT_FALSE(collection->allowsSelection());
    ASSERT_TRUE(f.driver.tap(f.map->addBabyView()->button()));
    // Gives the push time to finish on the manual clock before the top controller is read.
    f.driver.advance(1);
    auto form = std::dynamic_pointer_cast<YQBabyEditViewController>(f.nav->topViewController());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), "添加宝贝");
    EXPECT_TRUE(form->hidesBottomBarWhenPushed());
  }
}

// The same controller passes from the demonstration map to a real one, so everything the overlay
// state changed has to be put back: the marker, selection and the cells' fake flag.
TEST(CourseMapLoading, AChildAddedLaterTakesTheOverlayAwayAndLoadsItsMap) {
  CourseMapFixture f;
  f.launch();
  f.reload();
  ASSERT_TRUE(f.map->addBabyView()->superview());
  // Storing a child does not touch the screen; the map looks at the stored children again on the
  // next reload.
  CourseMapFixture::storeBabies(1, 0);
  f.answerMap("1", courseMapAnswer({mapCourse("11", 3, 0)}, "11", "12"));
  f.reload();
  EXPECT_FALSE(f.map->addBabyView()->superview());
  EXPECT_FALSE(f.map->avatarView()->isHidden());
  EXPECT_TRUE(f.map->collectionView()->allowsSelection());
  ASSERT_TRUE(f.map->courseMap());
  EXPECT_EQ(shownCourseIds(f), (std::vector<std::string>{"11"}));
  EXPECT_FALSE(f.cellAt(0)->isFake);
}

// Covers the path where children exist but none is marked: the first is sent to the service as
// selected, the reply is stored and announced, and the map itself is fetched by a later reload.
TEST(CourseMapLoading, WithoutACurrentChildTheFirstIsMadeCurrentThroughTheService) {
  CourseMapFixture f;
  // Index -1 matches no child, so both are stored with is_selected "0".
  CourseMapFixture::storeBabies(2, -1);
  int posted = 0;
  platform::NotificationCenter::defaultCenter().addObserver("com.syw.babyDefaultChangeNotification",
                                                            [&](const auto&) { ++posted; });
  // The reply carries a new avatar address, which lets the test tell the service's record from the
  // one stored beforehand.
  f.service.on("PUT", "/account/v1/user/babies/1",
               FakeAnswer::json({{"baby_id", "1"},
                                 {"name", "baby1"},
                                 {"is_selected", "1"},
                                 {"avatar_thumb", "https://img.example/new1.png"}}));
  f.launch();
  f.reload();
  auto put = f.service.requests("PUT", "/account/v1/user/babies/1");
  ASSERT_EQ(put.size(), 1u);
  EXPECT_EQ(put[0].json()["is_selected"], "1");
  EXPECT_EQ(posted, 1);
  auto stored = YQGlobalConfig::getbabies();
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)[0]->is_selected, "1");
  EXPECT_EQ((*stored)[1]->is_selected, "0");
  // The marker already shows the address from the reply, before a map has been requested.
  EXPECT_EQ(f.map->avatarView()->avatarUrl(), "https://img.example/new1.png");
  // The map waits for the reload that the notification brings.
  EXPECT_EQ(f.service.requests("GET", ".*coursemap").size(), 0u);
  // Plays the part of the main tab screen, which reloads the map in response to the notification.
  // With a current child now stored, this reload goes straight to the map request.
  f.answerMap("1", courseMapAnswer({mapCourse("11", 3, 0)}, "11", "12"));
  f.reload();
  EXPECT_EQ(f.service.requests("GET", "/syw/v2/babies/1/coursemap").size(), 1u);
  EXPECT_TRUE(f.map->courseMap());
}

// A failed ASSERT leaves only this helper, not the calling test; here it keeps the loop from
// dereferencing a missing list.
void expectNoneSelected() {
  const auto stored = YQGlobalConfig::getbabies();
  ASSERT_TRUE(stored);
  for (const auto& baby : *stored) EXPECT_EQ(baby->is_selected, "0");
}

// A reply with status 200 is not enough: its baby_id must be that of the child that was sent.
// Otherwise child "2" would be taken for the current one after an update of child "1".
TEST(CourseMapLoading, AChildUpdateCountsOnlyForTheChosenChild) {
  CourseMapFixture f;
  CourseMapFixture::storeBabies(2, -1);
  int posted = 0;
  platform::NotificationCenter::defaultCenter().addObserver("com.syw.babyDefaultChangeNotification",
                                                            [&](const auto&) { ++posted; });
  // Another child, or an error body, answers the update.
  f.service.on("PUT", "/account/v1/user/babies/1",
               FakeAnswer::json({{"baby_id", "2"}, {"name", "baby2"}, {"is_selected", "1"}}));
  f.launch();
  f.reload();
  EXPECT_TRUE(f.driver.findText("服务异常，请稍后尝试"));
  EXPECT_EQ(posted, 0);
  expectNoneSelected();
  f.service.on("PUT", "/account/v1/user/babies/1",
               FakeAnswer::json({{"code", "ValidationError"}, {"message", "bad"}}, 400));
  // No child has become current, so the reload meets the same situation again, this time with an
  // error status.
  f.reload();
  EXPECT_EQ(posted, 0);
  expectNoneSelected();
}

// Checks the layout from top to bottom: courses reversed from the service's order, then the theory
// node, then the footer.
TEST(CourseMapLoading, CoursesShowLatestOnTopThenTheoryAndFooter) {
  CourseMapFixture f;
  CourseMapFixture::storeBabies(1, 0);
  f.answerMap(
      "1", courseMapAnswer({mapCourse("1", 3, 3), mapCourse("2", 3, 3), mapCourse("3", 3, 1)}, "3",
                           "4"));
  f.launch();
  f.reload();
  EXPECT_EQ(shownCourseIds(f), (std::vector<std::string>{"3", "2", "1"}));
  auto collection = f.map->collectionView();
  // Three courses and the theory node; the footer is a supplementary view and does not count as an
  // item.
  ASSERT_EQ(collection->numberOfItemsInSection(0), 4);
  EXPECT_EQ(collection->contentOffset().y, 0);
  // Each item is as high as its picture at the screen's width.
  EXPECT_EQ(f.cellAt(0)->frame(), (platform::Rect{0, 0, 375, 250}));
  EXPECT_EQ(f.cellAt(1)->frame().minY(), 250);
  // The z-index equals the item's index, so where neighbours overlap the lower item is drawn over
  // the one above it.
  EXPECT_EQ(f.cellAt(0)->layoutAttributes().zIndex, 0);
  EXPECT_EQ(f.cellAt(1)->layoutAttributes().zIndex, 1);
  auto request = f.service.requests("GET", "/syw/v2/babies/1/coursemap");
  ASSERT_EQ(request.size(), 1u);
  EXPECT_TRUE(request[0].header("Authorization"));
  // Theory node and footer at the bottom.
  collection->setContentOffset({0, collection->contentSize().height - 667});
  // Cells exist only for what is laid out on screen. With three courses 250 high the theory node
  // starts at y 750, below the first 667 points, so the map is scrolled to its end and laid out
  // before cellAt(3) is asked for.
  f.driver.layout();
  auto theory = f.cellAt(3);
  ASSERT_TRUE(theory);
  EXPECT_TRUE(theory->isChannel);
  EXPECT_EQ(theory->courseNameLabel()->text(), "Theory of nine");
  // The theory node takes its height from its own picture: 375 * 600 / 750 = 300.
  EXPECT_EQ(theory->frame().height(), 375.0 * 600 / 750);
  auto footer = std::dynamic_pointer_cast<YQClassroomCourseMapFooterView>(
      collection->supplementaryViewForElementKind(
          platform::CollectionView::kElementKindSectionFooter, {0, 0}));
  ASSERT_TRUE(footer);
  EXPECT_EQ(footer->channelLabel()->text(), "Channel nine");
  EXPECT_EQ(footer->channelIconUrl(), "https://img.example/channel.png");
  EXPECT_EQ(footer->frame().height(), 100);
  EXPECT_EQ(footer->frame().minY(), collection->contentSize().height - 100);
}

// The rule goes by item index, not by whether the item is visible: items 0 to 2 leave the map at
// the top, and from item 3 on the current course is centred.
TEST(CourseMapLoading, TheCurrentCourseIsCentredFromTheFourthItemOn) {
  CourseMapFixture f;
  CourseMapFixture::storeBabies(1, 0);
  std::vector<json> courses;
  for (int i = 1; i <= 6; ++i) courses.push_back(mapCourse(std::to_string(i), 3, 0));
  // Reversed: "6" "5" "4" "3" ...: course "4" is item 2, course "3" item 3.
  f.answerMap("1", courseMapAnswer(courses, "4", "5"));
  f.launch();
  f.reload();
  // With items 250 high, item 2 has its middle at 625, and centring it would give 625 - 333.5 =
  // 291.5. The offset of 0 shows that it is deliberately left alone.
  EXPECT_EQ(f.map->collectionView()->contentOffset().y, 0);
  f.answerMap("1", courseMapAnswer(courses, "3", "4"));
  f.reload();
  auto item = f.map->collectionView()->layoutAttributesForItemAtIndexPath({0, 3});
  ASSERT_TRUE(item);
  // In the same measure item 3 has its middle at 875, so the offset is 875 - 333.5 = 541.5.
  EXPECT_DOUBLE_EQ(f.map->collectionView()->contentOffset().y, item->frame.midY() - 667.0 / 2);
}

// A plain failure ends in the placeholder alone, without an alert; only the answer that the child
// has no channel raises one.
TEST(CourseMapLoading, FailedFetchShowsTheEmptyStateWhoseTapLoadsAgain) {
  CourseMapFixture f;
  CourseMapFixture::storeBabies(1, 0);
  f.answerMap("1", json{{"code", "NotFound"}}, 404);
  f.launch();
  f.reload();
  EXPECT_FALSE(f.map->courseMap());
  auto collection = f.map->collectionView();
  EXPECT_EQ(collection->numberOfItemsInSection(0), 0);
  ASSERT_TRUE(collection->isEmptyDataSetVisible());
  auto placeholder = collection->emptyDataSetView();
  EXPECT_EQ(placeholder->imageView()->image()->name(), "classroom-course-map-emptyData");
  EXPECT_EQ(placeholder->detailLabel()->attributedText()->string(), "点击屏幕，重新加载");
  EXPECT_FALSE(f.driver.visibleAlert());
  // Replaces the failing answer before the tap, because the tap itself sends the request.
  f.answerMap("1", courseMapAnswer({mapCourse("1", 3, 0)}, "1", "2"));
  ASSERT_TRUE(f.driver.tap(placeholder));
  // The fetch was started by the placeholder and not by the fixture's reload(), so the test has to
  // wait for the answer itself.
  f.waitForAnswers();
  f.driver.settle();
  // One failed request from the reload and one from the tap.
  EXPECT_EQ(f.service.requests("GET", ".*coursemap").size(), 2u);
  ASSERT_TRUE(f.map->courseMap());
  EXPECT_FALSE(collection->isEmptyDataSetVisible());
}

// An object where the list belongs is read as no courses. The rest of the map stays usable, so the
// single item is the theory node.
TEST(CourseMapLoading, CoursesThatAreNoListLeaveTheTheoryNodeAlone) {
  CourseMapFixture f;
  CourseMapFixture::storeBabies(1, 0);
  auto answer = courseMapAnswer({}, "1", "2");
  answer["courses"] = json::object();
  f.answerMap("1", answer);
  f.launch();
  f.reload();
  ASSERT_TRUE(f.map->courseMap());
  EXPECT_EQ(f.map->collectionView()->numberOfItemsInSection(0), 1);
  ASSERT_TRUE(f.cellAt(0));
  EXPECT_TRUE(f.cellAt(0)->isChannel);
}

// Damage is contained at two levels: a course with a field of the wrong type is left out whole,
// while a wrong field of the map itself is only left empty.
TEST(CourseMapLoading, ADamagedCourseOrChannelNameCostsOnlyItself) {
  CourseMapFixture f;
  CourseMapFixture::storeBabies(1, 0);
  auto answer = courseMapAnswer(
      {mapCourse("1", 3, 3), mapCourse("2", 3, 3), mapCourse("3", 3, 1), mapCourse("4", 3, 0)}, "3",
      "4");
  answer["courses"][1]["section_count"] = json::array({1, 2});  // an array where a count belongs
  answer["courses"][3]["course_name"] = 42;                     // a number as the course's name
  answer["channel_name"] = 9;
  f.answerMap("1", answer);
  f.launch();
  f.reload();
  // Indexes 1 and 3 of the service's list are courses "2" and "4". Without them "1" and "3"
  // remain, shown in reverse.
  EXPECT_EQ(shownCourseIds(f), (std::vector<std::string>{"3", "1"}));
  ASSERT_TRUE(f.map->courseMap());
  EXPECT_FALSE(f.map->courseMap()->channel_name) << "the damaged field alone is left empty";
  EXPECT_EQ(f.map->courseMap()->channel_id, "9");
}

// Two loads overlap and the older one answers last. Only the newest load may change the screen,
// whether its rival brings a map or an error.
TEST(CourseMapLoading, AnEarlierLoadsAnswerIsDropped) {
  CourseMapFixture f;
  CourseMapFixture::storeBabies(1, 0);
  // Counted inside the service's handler and read by the test, so the count must not depend on
  // both running on the same thread.
  std::atomic<int> calls = 0;
  // The first answer arrives after the second and names another channel.
  f.service.on("GET", "/syw/v2/babies/1/coursemap", [&](const auto&) {
    // If it were not dropped, this late answer would raise the offer of the questionnaire over the
    // map that has already loaded.
    if (++calls == 1) {
      return FakeAnswer::json({{"code", "EmptyBabyChannel"}}, 403).after(0.5);
    }
    return FakeAnswer::json(courseMapAnswer({mapCourse("2", 3, 0)}, "2", "3"));
  });
  f.launch();
  // Called directly so that the test can go on while the first answer is still outstanding.
  f.map->reloadBabyCourse();
  // The second load starts only once the service holds the first, so the two reach it in order.
  ASSERT_TRUE(
      platform::MainQueue::shared().runUntil([&] { return f.service.requestCount() >= 1; }, 10));
  f.map->reloadBabyCourse();
  f.waitForAnswers();
  f.driver.settle();
  // Both requests did reach the service, so the result below comes from dropping an answer and not
  // from skipping a load.
  EXPECT_EQ(calls, 2);
  ASSERT_TRUE(f.map->courseMap());
  EXPECT_EQ(shownCourseIds(f), (std::vector<std::string>{"2"}));
  EXPECT_FALSE(f.driver.visibleAlert()) << "the dropped answer's alert is dropped too";
}

// Follows the questionnaire from end to end: offer, first question, failed commit, second try,
// next question, final stage, and the map. Each commit's reply decides what follows: need_qstnaire
// "1" brings another question in qa, "0" ends the series and names the channel.
TEST(CourseMapLoading, AChildWithoutAChannelAnswersTheQuestionnaire) {
  CourseMapFixture f;
  CourseMapFixture::storeBabies(1, 0);
  f.answerMap("1", json{{"code", "EmptyBabyChannel"}}, 403);
  f.service.on(
      "GET", "/account/v1/user/babies/1/questionnaire",
      FakeAnswer::json(
          {{"baby_id", 1},
           {"need_qstnaire", "1"},
           {"qa",
            {{"question", "How old is your child?"},
             {"qst_key", "age"},
             {"answers",
              {{{"option", "A"}, {"desc", "two"}}, {{"option", "B"}, {"desc", "four"}}}}}}}));
  // The answers are used in turn: the first commit fails and the repeated one gets the next
  // question. The question's qst_key is the last part of the address, so the second question is
  // committed under "alone".
  f.service.on("PUT", "/account/v1/user/babies/1/questionnaire/age",
               std::vector<FakeAnswer>{
                   FakeAnswer::json({{"code", "Busy"}}, 500),
                   FakeAnswer::json({{"need_qstnaire", "1"},
                                     {"qa",
                                      {{"question", "Reads alone?"},
                                       {"qst_key", "alone"},
                                       {"answers", {{{"option", "Y"}, {"desc", "yes"}}}}}}})});
  f.service.on("PUT", "/account/v1/user/babies/1/questionnaire/alone",
               FakeAnswer::json({{"need_qstnaire", "0"}, {"channel_name", "Stage two"}}));
  f.launch();
  f.reload();
  auto alert = f.driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "宝宝需要完成测试才能开始学习");
  EXPECT_FALSE(alert->message());
  EXPECT_TRUE(f.map->collectionView()->isEmptyDataSetVisible());
  // Accepting the offer is what requests the questionnaire; until then only the map has been asked
  // for.
  ASSERT_TRUE(f.driver.answerAlert("立即测试"));
  f.waitForAnswers();
  f.driver.advance(0.3);
  auto question = f.map->questionView();
  ASSERT_TRUE(question->showInWindow());
  EXPECT_EQ(question->titleLabel()->text(), "How old is your child?");
  // A row's text is the option and its description joined by a colon.
  ASSERT_TRUE(f.driver.tap("B:four"));
  ASSERT_TRUE(f.driver.tap(question->nextButton()));
  // A second submit while the first is on its way sends nothing.
  ASSERT_TRUE(f.driver.tap(question->nextButton()));
  f.waitForAnswers();
  f.driver.settle();
  auto commits = f.service.requests("PUT", "/account/v1/user/babies/1/questionnaire/age");
  // Two taps on the button, one request: the view ignores a submit while another is under way,
  // which keeps an answer from being counted twice.
  ASSERT_EQ(commits.size(), 1u);
  // The body holds the option's letter, not the text shown beside it.
  EXPECT_EQ(commits[0].json(), (json{{"answer", "B"}}));
  // The failed commit leaves question and choice for another try.
  EXPECT_TRUE(f.driver.findText("额，服务器忙，请稍后再试！"));
  EXPECT_TRUE(question->showInWindow());
  // Rows count from 0, so "B" is row 1.
  EXPECT_EQ(question->selectedRow(), 1);
  // Submits again without choosing anew, which works only because the failed commit kept the
  // choice.
  ASSERT_TRUE(f.driver.tap(question->nextButton()));
  f.waitForAnswers();
  f.driver.settle();
  EXPECT_EQ(question->titleLabel()->text(), "Reads alone?");
  // A new question must start without a choice, or the row picked for the last one would be sent
  // as its answer.
  EXPECT_EQ(question->selectedRow(), YQBabyQuestionView::kNotFound);
  ASSERT_TRUE(f.driver.tap("Y:yes"));
  ASSERT_TRUE(f.driver.tap(question->nextButton()));
  f.waitForAnswers();
  f.driver.advance(0.3);
  EXPECT_FALSE(question->window());
  alert = f.driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "适合宝宝的学习阶段为");
  EXPECT_EQ(alert->message(), "Stage two");
  // Has to be registered before the alert is confirmed, since confirming loads the map again.
  f.answerMap("1", courseMapAnswer({mapCourse("1", 3, 0)}, "1", "2"));
  ASSERT_TRUE(f.driver.answerAlert("确定"));
  f.waitForAnswers();
  f.driver.settle();
  EXPECT_TRUE(f.map->courseMap());
  // The first request was refused for want of a channel, the second follows the confirmation. The
  // questionnaire itself causes no map request.
  EXPECT_EQ(f.service.requests("GET", ".*coursemap").size(), 2u);
}

// Starts with the guide unseen. Two reloads in a row would each have reason to show it, yet only
// one popup window may exist.
TEST(CourseMapLoading, OneGuideStandsAtATime) {
  CourseMapFixture f({375, 667}, /*guideSeen=*/false);
  CourseMapFixture::storeBabies(1, 0);
  f.answerMap("1", courseMapAnswer({mapCourse("1", 3, 0)}, "1", "2"));
  f.launch();
  f.reload();
  f.reload();
  ASSERT_EQ(f.popupWindows().size(), 1u);
  auto guide = f.driver.findClass<YQClassroomCourseMapGuideView>();
  ASSERT_TRUE(guide);
  // Five taps walk through the first section; after a second for the change, two more finish the
  // second section and close the window.
  for (int tap = 0; tap < 5; ++tap) ASSERT_TRUE(f.driver.tap(guide->firstSectionImageView()));
  f.driver.advance(1);
  for (int tap = 0; tap < 2; ++tap) ASSERT_TRUE(f.driver.tap(guide->secondSectionImageView()));
  EXPECT_TRUE(f.popupWindows().empty());
  EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("didShowCourseMapGuideView"));
  // The stored flag, not the guide object, now keeps the guide away on further reloads.
  f.reload();
  EXPECT_TRUE(f.popupWindows().empty());
}

// Writes the map with one controller and reads it with another, so nothing can come from memory
// they share.
TEST(CourseMapLoading, TheMapCanBeKeptLocallyAndReadBack) {
  CourseMapFixture f;
  CourseMapFixture::storeBabies(1, 0);
  f.answerMap("1", courseMapAnswer({mapCourse("1", 3, 0), mapCourse("2", 3, 0)}, "1", "2"));
  f.launch();
  f.reload();
  f.map->saveCourseMapToLocal();
  auto other = std::make_shared<YQClassroomCourseMapViewController>();
  // Loading the view fetches nothing, and this controller gets no reload, so its map can come only
  // from the local copy.
  other->view();
  other->loadCourseMapFromLocal();
  ASSERT_TRUE(other->courseMap());
  EXPECT_EQ(other->courseMap()->courses.size(), 2u);
  // The copy is kept in display order. Reversing it again on reading, as is done with the
  // service's list, would put "1" first.
  EXPECT_EQ(other->courseMap()->courses[0]->course_id, "2");
}

}  // namespace

namespace {
// The picture fields hold local images, so text under the same key in the service's JSON must not
// end up in them.
TEST(CourseMapRecords, LocalPicturesAreSetInCodeAndNeverMapped) {
  platform::testing::TestHome home;
  auto course = YQCourseMapCourseModel::fromJSON(
      {{"course_id", 1}, {"background_image", "x.png"}, {"course_icon_image", "y.png"}});
  ASSERT_TRUE(course);
  EXPECT_FALSE(course->background_image);
  EXPECT_FALSE(course->course_icon_image);
  auto map = YQCourseMapModel::fromJSON(
      {{"channel_id", 1}, {"background_image", "x.png"}, {"channel_theory_icon_image", "z"}});
  ASSERT_TRUE(map);
  EXPECT_FALSE(map->background_image);
  EXPECT_FALSE(map->channel_theory_icon_image);
  // The demonstration map holds its pictures; copies keep them.
  auto fake = YQClassroomCourseMapViewController::fakeCourseMap();
  ASSERT_EQ(fake->courses.size(), 2u);
  EXPECT_EQ(fake->courses[1]->course_name, "迷路的小鸭子");
  EXPECT_EQ(fake->courses[1]->icon_coordinate, (records::Point{360, 390}));
  EXPECT_EQ(fake->courses[0]->copy()->background_image->name(), "classroom-course-map-fake-bg3");
  EXPECT_EQ(fake->channel_theory_icon_image->name(), "classroom-course-map-fake-course1");
  EXPECT_EQ(fake->background_image->name(), "classroom-course-map-fake-bg1");
  EXPECT_EQ(fake->icon_coordinate, (records::Point{445, 390}));
  // Without an id a demonstration course cannot be taken for one of the service's courses.
  EXPECT_FALSE(fake->courses[0]->course_id);
}
}  // namespace

namespace {
// The first question of the questionnaire for child `babyId`.
nlohmann::json firstQuestion(const std::string& babyId) {
  // The title names the child while qst_key is the same for all, so a test can tell whose question
  // is shown and which child's address an answer went to.
  return {{"baby_id", babyId},
          {"need_qstnaire", "1"},
          {"qa",
           {{"question", "Question for " + babyId},
            {"qst_key", "age"},
            {"answers", {{{"option", "A"}, {"desc", "two"}}}}}}};
}

// The switch happens between the request for a question and its reply; the reply then belongs to a
// child who is no longer current and must be dropped.
TEST(CourseMapLoading, AQuestionForAChildNoLongerCurrentIsNotShown) {
  CourseMapFixture f;
  CourseMapFixture::storeBabies(2, 0);
  f.answerMap("1", json{{"code", "EmptyBabyChannel"}}, 403);
  f.answerMap("2", courseMapAnswer({mapCourse("1", 3, 0)}, "1", "2"));
  f.service.on("GET", "/account/v1/user/babies/1/questionnaire",
               FakeAnswer::json(firstQuestion("1")).after(0.3));
  f.launch();
  f.reload();
  ASSERT_TRUE(f.driver.answerAlert("立即测试"));
  // The parent switches to the second child while the first child's question loads.
  CourseMapFixture::storeBabies(2, 1);
  f.reload();
  f.waitForAnswers();
  f.driver.advance(1);
  // The question was requested, so its absence below means the reply was dropped.
  EXPECT_EQ(f.service.requests("GET", "/account/v1/user/babies/1/questionnaire").size(), 1u);
  EXPECT_FALSE(f.map->questionView()->window());
  EXPECT_FALSE(f.map->questionView()->showInWindow());
}

// Here the switch comes later, with the question already on screen. The view has to remember the
// child it asked for instead of looking up the current one when the answer is sent.
TEST(CourseMapLoading, AnAnswerGoesToTheChildItsQuestionWasAskedFor) {
  CourseMapFixture f;
  CourseMapFixture::storeBabies(2, 0);
  f.answerMap("1", json{{"code", "EmptyBabyChannel"}}, 403);
  f.answerMap("2", courseMapAnswer({mapCourse("1", 3, 0)}, "1", "2"));
  f.service.on("GET", "/account/v1/user/babies/1/questionnaire",
               FakeAnswer::json(firstQuestion("1")));
  f.service.on("PUT", "/account/v1/user/babies/1/questionnaire/age",
               FakeAnswer::json({{"need_qstnaire", "0"}, {"channel_name", "Stage one"}}));
  // Registered although it should stay unused: an answer sent to the wrong child would succeed and
  // be caught by the request count.
  f.service.on("PUT", "/account/v1/user/babies/2/questionnaire/age",
               FakeAnswer::json({{"need_qstnaire", "0"}, {"channel_name", "Stage two"}}));
  f.launch();
  f.reload();
  ASSERT_TRUE(f.driver.answerAlert("立即测试"));
  f.waitForAnswers();
  f.driver.advance(0.3);
  auto question = f.map->questionView();
  ASSERT_TRUE(question->showInWindow());
  EXPECT_EQ(question->titleLabel()->text(), "Question for 1");
  CourseMapFixture::storeBabies(2, 1);
  f.reload();
  // The reload for the second child leaves the open question in place, so it can still be
  // answered.
  ASSERT_TRUE(f.driver.tap("A:two"));
  ASSERT_TRUE(f.driver.tap(question->nextButton()));
  f.waitForAnswers();
  f.driver.advance(0.3);
  EXPECT_EQ(f.service.requests("PUT", "/account/v1/user/babies/1/questionnaire/age").size(), 1u);
  EXPECT_TRUE(f.service.requests("PUT", "/account/v1/user/babies/2/questionnaire/age").empty());
  // The reply is the first child's: it is not shown over the second child's map.
  EXPECT_FALSE(f.driver.visibleAlert());
  EXPECT_FALSE(question->window());
}

// The earliest of the three switches: the offer is still standing when the child changes.
// Accepting it then must ask for neither child's questionnaire, since the second already has a
// channel and the first is no longer current.
TEST(CourseMapLoading, AnEarlierChildsOfferOfTheTestIsAnsweredForThatChildOnly) {
  CourseMapFixture f;
  CourseMapFixture::storeBabies(2, 0);
  f.answerMap("1", json{{"code", "EmptyBabyChannel"}}, 403);
  f.answerMap("2", courseMapAnswer({mapCourse("1", 3, 0)}, "1", "2"));
  f.launch();
  f.reload();
  ASSERT_TRUE(f.driver.visibleAlert());
  // The second child is chosen under the offer made for the first.
  CourseMapFixture::storeBabies(2, 1);
  f.reload();
  ASSERT_TRUE(f.driver.answerAlert("立即测试"));
  f.waitForAnswers();
  f.driver.advance(1);
  EXPECT_TRUE(f.service.requests("GET", "/account/v1/user/babies/2/questionnaire").empty());
  EXPECT_TRUE(f.service.requests("GET", "/account/v1/user/babies/1/questionnaire").empty());
  EXPECT_FALSE(f.map->questionView()->window());
}

}  // namespace
