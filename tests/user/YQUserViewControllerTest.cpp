/*
 * Drives the user screen on a simulated display against a scripted service, and checks what it
 * shows, which screens it opens and what it sends. The fixture holds a world with a stored user
 * and children, the screen itself and a counter for one notification. A test first stores records
 * or registers answers, then calls open(), acts on the screen, lets time pass and reads labels,
 * the navigation stack or the recorded requests. The stored records are shared state: tests
 * replace them behind the screen's back and then make it reload.
 */
#include <gtest/gtest.h>

#include "UserTestWorld.h"
#include "account/YQBabyEditViewController.h"
#include "account/YQBabyProfileViewController.h"
#include "community/YQUserFollowMainViewController.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "service/YQRequest.h"
#include "share/YQShareAppView.h"
#include "store/YQUserOfflineViewController.h"
#include "user/YQSysSettingViewController.h"
#include "user/YQUserArticleViewController.h"
#include "user/YQUserBabyAvatar.h"
#include "user/YQUserBabyBarView.h"
#include "user/YQUserDiaryViewController.h"
#include "user/YQUserFavoriteViewController.h"
#include "user/YQUserProfileViewController.h"
#include "user/YQUserViewController.h"

using nlohmann::json;
using platform::testing::FakeAnswer;
using usertest::childJSON;
using usertest::UserWorld;

namespace {

// A pattern that ends in a wildcard, so one entry answers and counts requests for whichever child
// is addressed. The exact id in the path is therefore checked on the request itself.
constexpr const char* kChild = "/account/v1/user/babies/.*";
constexpr const char* kAppShare = "/syw/v2/sharing/app";
constexpr const char* kOwnProfile = "/account/v1/userinfo";

// The world is declared first, so it exists before the screen is made and outlives the fixture's
// pointer to it. The screen is not created in a set-up step, because several tests must change the
// stored records or build the screen themselves first.
class UserCentreTest : public ::testing::Test {
 protected:
  void open() {
    user = std::make_shared<YQUserViewController>(YQTableViewStyle::Grouped);
    world.show(user);
  }
  // One flag per entry of the bar, in display order. The bar holds one entry more than there are
  // stored children, so two children give three flags.
  std::vector<bool> marks() {
    std::vector<bool> out;
    for (const auto& item : user->babyView()->babies()) out.push_back(item->isHighlighted());
    return out;
  }
  // Titles of the visible sheet in order. With no sheet on screen the list is empty, so a
  // comparison fails with a readable difference instead of a crash.
  std::vector<std::string> sheetActions() {
    std::vector<std::string> out;
    if (auto sheet = world.driver.visibleAlert()) {
      for (const auto& action : sheet->actions()) out.push_back(action->title());
    }
    return out;
  }
  int changes() { return changeNotifications; }

  UserWorld world;
  std::shared_ptr<YQUserViewController> user;
  int changeNotifications = 0;
  // Registered after the counter is set to 0, since members are initialised in declaration order
  // and the block writes to the counter.
  platform::NotificationCenter::ObserverId observer =
      platform::NotificationCenter::defaultCenter().addObserver(
          YQUserViewController::kBabyDefaultChangeNotification,
          [this](const platform::Notification&) { ++changeNotifications; });
};

TEST_F(UserCentreTest, HeaderShowsTheStoredUserAndChildren) {
  open();
  EXPECT_TRUE(world.driver.findText("sample"));
  EXPECT_TRUE(world.driver.findText("和孩子一起读绘本"));
  EXPECT_TRUE(world.driver.findName("头像"));
  EXPECT_TRUE(world.driver.findText("Tom"));
  EXPECT_TRUE(world.driver.findText("Mia"));
  // The two children of the world give three flags: Tom is current, Mia is not, and the extra
  // entry stays unmarked.
  EXPECT_EQ(marks(), (std::vector<bool>{true, false, false}));
  EXPECT_DOUBLE_EQ(user->tableHeaderView()->frame().height(), YQUserViewController::kHeaderHeight);
  // A negative position keeps the header behind sibling layers, which sit at 0 by default.
  EXPECT_DOUBLE_EQ(user->tableHeaderView()->layer().zPosition(), -100);
  EXPECT_TRUE(world.nav->isNavigationBarHidden());
  EXPECT_EQ(platform::Application::shared().statusBarStyle(),
            platform::StatusBarStyle::LightContent);
  for (const char* row : {"个人资料", "日记", "收藏", "离线", "关注", "分享", "设置"}) {
    EXPECT_TRUE(world.driver.findText(row)) << row;
  }
}

// A user without a signature gets a single blank in that label, which keeps the height of a line
// where an empty text would have none. When neither child is marked as current, the bar must not
// fall back to the first one.
TEST_F(UserCentreTest, BlankSignatureKeepsALineAndNoCurrentChildMarksNone) {
  UserWorld::storeUser({{"user_id", "9"}, {"user_name", "sample"}});
  UserWorld::storeChildren({childJSON("21", "Tom", "0"), childJSON("22", "Mia", "0")});
  open();
  EXPECT_EQ(user->twitterLabel()->text(), " ");
  EXPECT_EQ(marks(), (std::vector<bool>{false, false, false}));
}

TEST_F(UserCentreTest, ChildrenReloadedBeforeAndAfterTheViewLoads) {
  user = std::make_shared<YQUserViewController>(YQTableViewStyle::Grouped);
  UserWorld::storeChildren({childJSON("22", "Mia", "1")});
  // Called before the view exists. The reload must cope with that and must not load the view as a
  // side effect, which the next check proves.
  user->reloadBabyData();
  EXPECT_FALSE(user->isViewLoaded());
  world.show(user);
  // The single stored child is current and comes first. The reload below puts Tom in front of it,
  // so the mark must move to the second entry along with Mia.
  EXPECT_EQ(marks(), (std::vector<bool>{true, false}));
  UserWorld::storeChildren({childJSON("21", "Tom", "0"), childJSON("22", "Mia", "1")});
  user->reloadBabyData();
  world.driver.settle();
  EXPECT_EQ(marks(), (std::vector<bool>{false, true, false}));
}

// The stored flag decides both the row's text and the screen it opens. Both halves tap the row, so
// a label that changes without its target, or the reverse, fails.
TEST_F(UserCentreTest, DiaryRowFollowsTheStoredColumnistFlag) {
  open();
  ASSERT_TRUE(world.driver.tap("日记"));
  world.driver.advance(1);
  EXPECT_TRUE(world.topAs<YQUserDiaryViewController>());
  ASSERT_TRUE(world.driver.goBack());
  world.driver.advance(1);
  UserWorld::storeUser({{"user_id", "9"}, {"user_name", "lily"}, {"is_columnist", "1"}});
  // The rows are built again from the stored user, so a change in the columnist flag needs a table
  // reload to show.
  user->tableView()->reloadData();
  world.driver.settle();
  EXPECT_FALSE(world.driver.findText("日记"));
  ASSERT_TRUE(world.driver.tap("文章"));
  world.driver.advance(1);
  EXPECT_TRUE(world.topAs<YQUserArticleViewController>());
}

TEST_F(UserCentreTest, EachRowAndTheAvatarOpenTheirScreenOverTheTabBar) {
  struct Case {
    std::string tap;
    bool byName;
    std::function<bool(const std::shared_ptr<platform::ViewController>&)> is;
    // Set for a row that has to be scrolled into view before a tap can land on it.
    bool belowTheFold = false;
  };
  // The null pointer only carries a type: the pointer is stripped to get T, and the returned check
  // asks whether the screen on top is a T or derives from it.
  auto isA = [](auto* type) {
    using T = std::remove_pointer_t<decltype(type)>;
    return [](const std::shared_ptr<platform::ViewController>& screen) {
      return std::dynamic_pointer_cast<T>(screen) != nullptr;
    };
  };
  const std::vector<Case> cases = {
      {"个人资料", false, isA(static_cast<YQUserProfileViewController*>(nullptr))},
      {"头像", true, isA(static_cast<YQUserProfileViewController*>(nullptr))},
      {"收藏", false, isA(static_cast<YQUserFavoriteViewController*>(nullptr))},
      {"离线", false, isA(static_cast<YQUserOfflineViewController*>(nullptr))},
      {"关注", false, isA(static_cast<YQUserFollowMainViewController*>(nullptr))},
      {"设置", false, isA(static_cast<YQSysSettingViewController*>(nullptr)), true},
      {"添加宝宝", true, isA(static_cast<YQBabyEditViewController*>(nullptr))},
  };
  world.service.on("GET", "/syw/v2/user/collections", FakeAnswer::json({{"items", json::array()}}));
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tap);
    if (c.belowTheFold) world.driver.scroll(user->tableView(), {0, 200});
    // The avatar and the entry for adding a child show no text to search for, so they are found by
    // name.
    ASSERT_TRUE(c.byName ? world.driver.tapName(c.tap) : world.driver.tap(c.tap));
    world.driver.advance(1);
    ASSERT_TRUE(c.is(world.top()));
    // The flag must be set on every pushed screen, and the navigation bar, hidden on the user
    // screen, must be back.
    EXPECT_TRUE(world.top()->hidesBottomBarWhenPushed());
    EXPECT_FALSE(world.nav->isNavigationBarHidden());
    // Returning to the root gives the next case the same start. It also checks that the bar is
    // hidden on each return and not just the first time the screen appears.
    world.nav->popToRootViewController(false);
    world.driver.advance(1);
    EXPECT_TRUE(world.nav->isNavigationBarHidden());
  }
}

// Child 21 is the current one, so its sheet has no action to make it current, while child 22 gets
// three actions. The first sheet is cancelled before the second avatar is tapped.
TEST_F(UserCentreTest, ChildSheetOffersTheChangeOnlyForAnotherChild) {
  open();
  ASSERT_TRUE(world.driver.tapName("宝宝头像21"));
  world.driver.advance(1);
  EXPECT_EQ(sheetActions(), (std::vector<std::string>{"查看信息", "取消"}));
  ASSERT_TRUE(world.driver.answerAlert("取消"));
  world.driver.advance(1);

  // Each child's "查看信息" opens that child.
  ASSERT_TRUE(world.driver.tapName("宝宝头像22"));
  world.driver.advance(1);
  EXPECT_EQ(world.driver.visibleAlert()->title(), "Mia");
  EXPECT_EQ(sheetActions(), (std::vector<std::string>{"查看信息", "设为当前宝宝", "取消"}));
  ASSERT_TRUE(world.driver.answerAlert("查看信息"));
  world.driver.advance(1);
  auto profile = world.topAs<YQBabyProfileViewController>();
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->babyModel()->baby_id, "22");
  EXPECT_TRUE(profile->hidesBottomBarWhenPushed());
}

// A status of success is not enough: the answer must name the child that was chosen. Choosing 22
// and getting 21 back is handled like a 500, with a message and no notification.
TEST_F(UserCentreTest, CurrentChildChangeCountsOnlyForTheChosenChild) {
  struct Case {
    std::string name;
    FakeAnswer answer;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"accepted", FakeAnswer::json(childJSON("22", "Mia", "1")), true},
      {"another child", FakeAnswer::json(childJSON("21", "Tom", "1")), false},
      {"error status", FakeAnswer::json({{"code", "x"}}, 500), false},
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.service.on("PUT", kChild, c.answer);
    // The three cases share one screen, so messages are cleared and the counts are compared with
    // those taken here. Otherwise an earlier case could satisfy a later check.
    world.driver.messages().clear();
    const int before = changes();
    const auto sent = world.service.requests("PUT", kChild).size();
    ASSERT_TRUE(world.driver.tapName("宝宝头像22"));
    world.driver.advance(1);
    ASSERT_TRUE(world.driver.answerAlert("设为当前宝宝"));
    // This returns once the request has been sent, before its answer is handled. The pause and the
    // advance below give the answer time to arrive and take effect.
    ASSERT_TRUE(world.waitForRequests("PUT", kChild, sent + 1));
    const auto request = world.service.requests("PUT", kChild).back();
    EXPECT_EQ(request.path, "/account/v1/user/babies/22");
    EXPECT_EQ(request.json()["is_selected"], "1");
    world.pause(0.3);
    world.driver.advance(0.1);
    EXPECT_EQ(changes(), before + (c.accepted ? 1 : 0));
    // The message must appear exactly when the change is refused, so an accepted change that also
    // shows it fails.
    EXPECT_EQ(world.showed("额，服务器忙~~"), !c.accepted);
    // The shown record changes only with the next load of the children.
    EXPECT_EQ(user->babies()[1]->is_selected, "0");
    world.driver.advance(2);
  }
}

// Three taps lead to two requests: the first fails with 500, the second fetches and opens the
// panel, and the third opens it from what was kept.
TEST_F(UserCentreTest, ShareInfoIsFetchedOnceAndAFailureAsksAgain) {
  world.service.on(
      "GET", kAppShare,
      std::vector<FakeAnswer>{FakeAnswer::json({{"code", "x"}}, 500),
                              FakeAnswer::json({{"share_url", "http://s.example/a?x=1"},
                                                {"message", "读绘本"},
                                                {"title", "书芽屋"},
                                                {"share_img", "http://s.example/i.png"}})});
  open();
  ASSERT_TRUE(world.driver.tap("分享"));
  ASSERT_TRUE(world.waitFor([&] { return world.showed("额，服务器忙~~"); }));
  // A failure leaves the address unset, and that is what makes the next tap ask again.
  EXPECT_FALSE(user->shareAppUrl());
  world.driver.advance(2);

  for (int tap = 0; tap < 2; ++tap) {
    ASSERT_TRUE(world.driver.tap("分享"));
    ASSERT_TRUE(world.waitFor([&] { return world.driver.findClass<YQShareAppView>() != nullptr; }));
    auto panel = world.driver.findClass<YQShareAppView>();
    // The address already carries a query, so the encoded app address is joined with an ampersand
    // and not a question mark.
    EXPECT_EQ(panel->shareUrl, "http://s.example/a?x=1&appurl=" +
                                   *YQRequest::encodeUrlString(std::string("syw://yw/main/")));
    EXPECT_EQ(panel->shareTitle, "书芽屋");
    EXPECT_EQ(panel->shareText, "读绘本");
    // Closed before the next round, so that the search there cannot find this panel again.
    panel->dismiss();
    world.driver.advance(1);
  }
  EXPECT_EQ(world.service.requests("GET", kAppShare).size(), 2u);
}

// A pull makes the offset negative, so staying within the limit means being greater than or equal
// to it. Once the drag is over the same table accepts -300, which lies beyond the limits tested
// for the various widths below.
TEST_F(UserCentreTest, PullIsHeldAtItsLimitOnlyWhileDragging) {
  open();
  auto table = user->tableView();
  world.driver.pan(table, {0, 400});
  EXPECT_GE(table->contentOffset().y, YQUserViewController::pullLimit());
  table->setContentOffset({0, -300});
  EXPECT_DOUBLE_EQ(table->contentOffset().y, -300);
}

// The limit is a static function of the screen, so no user screen is needed, just a driver for
// each width. 320 and 375 share -154 while 414 gives -174: the limit moves in steps and is not
// proportional to the width.
TEST(UserCentrePullLimitTest, DependsOnTheScreenWidth) {
  platform::testing::TestHome home;
  for (const auto& [width, limit] :
       std::vector<std::pair<double, double>>{{320, -154}, {375, -154}, {414, -174}}) {
    platform::testing::ScreenDriver driver({width, 700});
    EXPECT_DOUBLE_EQ(YQUserViewController::pullLimit(), limit) << width;
  }
}

TEST_F(UserCentreTest, PullToRefreshAsksForChildrenAndProfile) {
  world.service.on("GET", kOwnProfile,
                   FakeAnswer::json({{"userInfo", {{"user_id", "9"}, {"user_name", "新名字"}}}}));
  open();
  user->refreshControl()->beginRefreshing();
  // Starting the control from code does not fire its event, so the event is sent by hand as a real
  // pull would.
  user->refreshControl()->sendActions(platform::ControlEventValueChanged);
  // Checked before any time passes: the notification must go out while the event is handled,
  // without waiting for the profile.
  EXPECT_EQ(changes(), 1);
  ASSERT_TRUE(world.waitFor([&] { return world.driver.findText("新名字") != nullptr; }));
  EXPECT_EQ(YQGlobalConfig::user()->user_name, "新名字");
  EXPECT_FALSE(user->refreshControl()->isRefreshing());
}

// The answer is held back for 0.3 seconds and the user is removed meanwhile. Storing it on arrival
// would sign the user in again, so it has to be dropped.
TEST_F(UserCentreTest, ProfileAnswerAfterSignOutIsNotKept) {
  world.service.on(
      "GET", kOwnProfile,
      FakeAnswer::json({{"userInfo", {{"user_id", "9"}, {"user_name", "新名字"}}}}).after(0.3));
  open();
  user->loadUserInfo();
  YQGlobalConfig::removeUser();
  ASSERT_TRUE(world.waitForRequests("GET", kOwnProfile, 1));
  // Longer than the delay of the answer, so the checks run after it has come in and not merely
  // before.
  world.pause(0.8);
  EXPECT_FALSE(YQGlobalConfig::user());
  EXPECT_FALSE(YQGlobalConfig::userId());
}

// The notification is posted without a record, so the header has to read the stored user again.
// The store must therefore be updated before the post.
TEST_F(UserCentreTest, UserInfoNotificationRedrawsTheHeader) {
  open();
  UserWorld::storeUser({{"user_id", "9"}, {"user_name", "改名了"}, {"signature", "新签名"}});
  platform::NotificationCenter::defaultCenter().post(
      YQUserViewController::kUserInfoChangeNotification);
  world.driver.settle();
  EXPECT_TRUE(world.driver.findText("改名了"));
  EXPECT_TRUE(world.driver.findText("新签名"));
}

}  // namespace
