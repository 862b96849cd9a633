/*
 * Runs the child picker on a navigation stack against faked lists of children and checks its rows,
 * its mark and what its delegate hears. ListScreen pushes the picker and waits for the load, so
 * the answer must be registered before a ListScreen is built. PickedBabies keeps the reports in
 * order; they come from a tapped row or from the back action, which reports the current child.
 */
#include <gtest/gtest.h>

#include "ClassroomFixture.h"
#include "account/YQBabyEditViewController.h"
#include "classroom/YQClassroomChangeBabyCell.h"
#include "classroom/YQClassroomSelectBabyViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "records/YQBabyModel.h"

using nlohmann::json;

namespace {
struct PickedBabies : YQClassroomSelectBabyViewControllerDelegate {
  std::vector<std::string> picked;  // "none" for no child
  void classroomSelectBabyViewControllerDidSelectedBaby(
      YQClassroomSelectBabyViewController&, const std::shared_ptr<YQBabyModel>& baby) override {
    // A child without an id is kept as an empty string, which stays distinct from "none".
    picked.push_back(baby ? baby->baby_id.value_or("") : "none");
  }
};

// The selected value is sent as the string "0" or "1", and the children keep the order given,
// which is also their row order.
json childrenAnswer(std::initializer_list<std::pair<const char*, const char*>> children) {
  json list = json::array();
  for (const auto& [id, selected] : children) {
    list.push_back({{"baby_id", id},
                    {"name", std::string("child ") + id},
                    {"avatar", std::string("https://img.example/") + id + ".png"},
                    {"is_selected", selected}});
  }
  return list;
}

struct ListScreen {
  std::shared_ptr<YQClassroomSelectBabyViewController> list =
      std::make_shared<YQClassroomSelectBabyViewController>();
  std::shared_ptr<PickedBabies> picked = std::make_shared<PickedBabies>();
  std::shared_ptr<platform::NavigationController> nav;

  explicit ListScreen(ClassroomFixture& f) {
    list->delegate = picked;
    // A plain controller lies at the root, so the picker has a screen to go back to.
    nav = platform::NavigationController::make(std::make_shared<platform::ViewController>());
    f.show(nav);
    nav->pushViewController(list, false);
    f.settle();
  }
  std::shared_ptr<YQClassroomChangeBabyCell> row(int index) const {
    return std::dynamic_pointer_cast<YQClassroomChangeBabyCell>(
        list->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(index, 0)));
  }
};
}  // namespace

TEST(SelectBaby, ListsTheChildrenMarksTheCurrentOneAndReportsThePick) {
  ClassroomFixture f;
  f.service.on("GET", "/account/v1/user/babies",
               platform::testing::FakeAnswer::json(childrenAnswer({{"1", "0"}, {"2", "1"}})));
  ListScreen s(f);
  EXPECT_EQ(s.list->title(), "切换宝宝");
  // Two children and the row for adding one, which comes last and is never marked.
  ASSERT_EQ(s.list->tableView()->numberOfRowsInSection(0), 3);
  EXPECT_FALSE(s.row(0)->selectedBaby());
  EXPECT_TRUE(s.row(1)->selectedBaby());
  EXPECT_EQ(s.row(1)->avatarView()->layer().borderWidth(), 2);
  EXPECT_EQ(s.row(2)->nameLabel()->text(), "添加宝宝");
  EXPECT_FALSE(s.row(2)->selectedBaby());
  // The answer replaced the stored children.
  EXPECT_EQ(YQGlobalConfig::getCurrentBaby()->baby_id, "2");
  // The pick may differ from the marked child: tapping child 1 reports it and takes the picker off
  // the top of the stack.
  EXPECT_TRUE(f.driver.tapName("baby-1"));
  f.driver.settle();
  EXPECT_EQ(s.picked->picked, (std::vector<std::string>{"1"}));
  EXPECT_NE(s.nav->topViewController(), s.list);
}

TEST(SelectBaby, WithoutAMarkTheFirstChildIsMarkedAndReportedByTheBackItem) {
  ClassroomFixture f;
  f.service.on("GET", "/account/v1/user/babies",
               platform::testing::FakeAnswer::json(childrenAnswer({{"4", "0"}, {"5", "0"}})));
  ListScreen s(f);
  EXPECT_TRUE(s.row(0)->selectedBaby());
  // No row was tapped, so the report can only come from the child marked by default, the first of
  // the two.
  s.list->backAction();
  EXPECT_EQ(s.picked->picked, (std::vector<std::string>{"4"}));
}

TEST(SelectBaby, AFailedLoadKeepsTheStoredChildrenAndShowsOnlyTheAddRow) {
  ClassroomFixture f;
  ClassroomFixture::storeBabies(2, 1);
  f.service.on("GET", "/account/v1/user/babies",
               platform::testing::FakeAnswer::json({{"code", "ServerError"}}, 500));
  ListScreen s(f);
  // The stored children are not listed after the failure, yet the back action below still reports
  // the stored current one.
  EXPECT_EQ(s.list->tableView()->numberOfRowsInSection(0), 1);
  EXPECT_EQ(YQGlobalConfig::getbabies()->size(), 2u);
  s.list->backAction();
  EXPECT_EQ(s.picked->picked, (std::vector<std::string>{"2"}));
}

TEST(SelectBaby, NoChildrenReportNoChildAndAnAddedChildAppearsOnReload) {
  ClassroomFixture f;
  f.service.on("GET", "/account/v1/user/babies",
               platform::testing::FakeAnswer::json(json::array()));
  ListScreen s(f);
  EXPECT_EQ(s.list->tableView()->numberOfRowsInSection(0), 1);
  EXPECT_TRUE(f.driver.tapName("baby-add"));
  f.driver.settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<YQBabyEditViewController>(s.nav->topViewController()));
  s.nav->popViewController(false);
  // The new answer has to be in place before the notification is posted, since the reload it sets
  // off fetches the list again.
  f.service.on("GET", "/account/v1/user/babies",
               platform::testing::FakeAnswer::json(childrenAnswer({{"9", "1"}})));
  platform::NotificationCenter::defaultCenter().post(YQBabyEditViewController::kAddNotification);
  f.settle();
  // Child 9 and the add row; being marked, child 9 is also what the back action now reports
  // instead of "none".
  EXPECT_EQ(s.list->tableView()->numberOfRowsInSection(0), 2);
  s.list->backAction();
  EXPECT_EQ(s.picked->picked, (std::vector<std::string>{"9"}));
}
