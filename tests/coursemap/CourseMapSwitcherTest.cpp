/*
 * Changes the current child from the course map screen, using stored children and a fake service.
 * A tap on the marker opens the list and a tap on a child's row sends a PUT; a good answer updates
 * the stored marks and the marker picture and posts a notification, while a failed one leaves them
 * alone. The add entry, with the id -1, opens the child form and sends no PUT. Children and the
 * map answer are set up before launch and reload, and the list is opened after them.
 */
#include <gtest/gtest.h>

#include "CourseMapFixture.h"
#include "account/YQBabyEditViewController.h"
#include "coursemapviews/YQClassroomCourseMapAvatarView.h"
#include "coursemapviews/YQClassroomCourseMapChangeBabyView.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/CollectionView.h"
#include "records/YQBabyModel.h"

namespace {
using nlohmann::json;
using platform::testing::FakeAnswer;

struct Switcher : CourseMapFixture {
  // Counts the notifications, so a test can tell one post from none or several.
  int posted = 0;
  Switcher() {
    platform::NotificationCenter::defaultCenter().addObserver(
        "com.syw.babyDefaultChangeNotification", [this](const auto&) { ++posted; });
  }
  // Taps the marker and lets the 0.3 s animation run. The same tap closes an open list, so this
  // works as a toggle. A failed ASSERT_TRUE leaves only this helper, not the calling test.
  void openList() {
    ASSERT_TRUE(driver.tap(driver.findName(YQClassroomCourseMapAvatarView::kAvatarName)));
    driver.advance(0.3);
  }
  // The answer has to arrive before the 1 s advance, which then runs whatever the answer started.
  // The tap's result is returned so that the caller can assert the row was hit.
  platform::TouchResult choose(const std::string& babyId) {
    auto result = driver.tap(driver.findName(YQClassroomCourseMapChangeBabyView::rowName(babyId)));
    waitForAnswers();
    driver.advance(1);
    return result;
  }
};

TEST(CourseMapSwitcher, TheMarkerOpensTheOtherChildrenAndTheAddEntry) {
  Switcher f;
  // The second argument counts from zero: of three children the second is current, so the map
  // answer is set for child 2.
  Switcher::storeBabies(3, 1);
  f.answerMap("2", courseMapAnswer({mapCourse("1", 3, 0)}, "1", "2"));
  f.launch();
  f.reload();
  auto list = f.map->babyView();
  EXPECT_TRUE(list->isHidden());
  EXPECT_DOUBLE_EQ(list->frame().height(), 0);
  EXPECT_EQ(f.map->avatarView()->avatarUrl(), "https://img.example/baby2.png");
  EXPECT_EQ(f.map->avatarView()->frame(), (platform::Rect{320, 90, 55, 43}));
  f.openList();
  EXPECT_TRUE(list->isShow());
  // Two other children and the add entry make three entries: 57.5 * (3 + 1) = 230.
  EXPECT_DOUBLE_EQ(list->frame().height(), 230);
  // The top edge lies 10 pt above the marker's middle: 90 + 21.5 - 10 = 101.5.
  EXPECT_DOUBLE_EQ(list->frame().minY(), 90 + 43.0 / 2 - 10);
  EXPECT_EQ(list->frame().minX(), 320);
  for (const char* id : {"1", "3", "-1"}) {
    EXPECT_TRUE(f.driver.findName(YQClassroomCourseMapChangeBabyView::rowName(id))) << id;
  }
  EXPECT_FALSE(f.driver.findName(YQClassroomCourseMapChangeBabyView::rowName("2")));
  // The last open or close decides the height, whatever later layouts do.
  f.map->view()->setNeedsLayout();
  f.driver.layout();
  EXPECT_DOUBLE_EQ(list->frame().height(), 230);
  f.openList();  // a second tap closes it
  EXPECT_FALSE(list->isShow());
  f.map->view()->setNeedsLayout();
  f.driver.layout();
  EXPECT_DOUBLE_EQ(list->frame().height(), 0);
  EXPECT_TRUE(list->isHidden());
}

TEST(CourseMapSwitcher, ChoosingAnotherChildMakesItCurrentThroughTheService) {
  Switcher f;
  Switcher::storeBabies(2, 0);
  f.answerMap("1", courseMapAnswer({mapCourse("1", 3, 0)}, "1", "2"));
  f.service.on("PUT", "/account/v1/user/babies/2",
               FakeAnswer::json({{"baby_id", "2"},
                                 {"name", "baby2"},
                                 {"is_selected", "1"},
                                 {"avatar_thumb", "https://img.example/b2.png"}}));
  f.launch();
  f.reload();
  f.openList();
  // 115 is the height for the add entry alone, and child 2 adds 57.5.
  EXPECT_DOUBLE_EQ(f.map->babyView()->frame().height(), 115 + 57.5);
  ASSERT_TRUE(f.choose("2"));
  auto put = f.service.requests("PUT", "/account/v1/user/babies/2");
  ASSERT_EQ(put.size(), 1u);
  EXPECT_EQ(put[0].json()["is_selected"], "1");
  EXPECT_EQ(f.posted, 1);
  auto stored = YQGlobalConfig::getbabies();
  ASSERT_TRUE(stored);
  // The old mark has to go when the new one is set, or two children would count as current.
  EXPECT_EQ((*stored)[0]->is_selected, "0");
  EXPECT_EQ((*stored)[1]->is_selected, "1");
  // The stored picture was baby2.png, so b2.png shows that the marker took the one from the
  // answer.
  EXPECT_EQ(f.map->avatarView()->avatarUrl(), "https://img.example/b2.png");
  EXPECT_FALSE(f.map->babyView()->isShow());
  // The map follows the main tab screen's reload.
  f.answerMap("2", courseMapAnswer({mapCourse("5", 3, 0)}, "5", "6"));
  f.reload();
  EXPECT_EQ(f.service.requests("GET", "/syw/v2/babies/2/coursemap").size(), 1u);
  EXPECT_EQ(f.map->currentBaby()->baby_id, "2");
  // The current child again: nothing.
  f.openList();
  EXPECT_FALSE(f.driver.findName(YQClassroomCourseMapChangeBabyView::rowName("2")));
}

TEST(CourseMapSwitcher, AFailedUpdateChangesNothing) {
  Switcher f;
  Switcher::storeBabies(2, 0);
  f.answerMap("1", courseMapAnswer({mapCourse("1", 3, 0)}, "1", "2"));
  // The status 500 makes the update fail, so the checks below expect the state that storeBabies
  // left, with child 1 current.
  f.service.on("PUT", "/account/v1/user/babies/2", FakeAnswer::json({{"code", "Oops"}}, 500));
  f.launch();
  f.reload();
  f.openList();
  ASSERT_TRUE(f.choose("2"));
  EXPECT_EQ(f.posted, 0);
  EXPECT_TRUE(f.driver.findText("服务异常，请稍后尝试"));
  auto stored = YQGlobalConfig::getbabies();
  EXPECT_EQ((*stored)[0]->is_selected, "1");
  EXPECT_EQ((*stored)[1]->is_selected, "0");
  EXPECT_EQ(f.map->avatarView()->avatarUrl(), "https://img.example/baby1.png");
}

TEST(CourseMapSwitcher, TheAddEntryOpensTheChildForm) {
  Switcher f;
  Switcher::storeBabies(1, 0);
  f.answerMap("1", courseMapAnswer({mapCourse("1", 3, 0)}, "1", "2"));
  f.launch();
  f.reload();
  f.openList();
  EXPECT_DOUBLE_EQ(f.map->babyView()->frame().height(), 115);
  // The add entry is found and tapped like a child's row; only its id tells it apart.
  ASSERT_TRUE(f.choose("-1"));
  auto form = std::dynamic_pointer_cast<YQBabyEditViewController>(f.nav->topViewController());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->title(), "添加宝贝");
  EXPECT_TRUE(form->hidesBottomBarWhenPushed());
  EXPECT_EQ(f.service.requests("PUT", ".*").size(), 0u);
}

}  // namespace
