/*
 * Drives the baby profile screen against a fake service and checks what it shows, which requests
 * it sends and how it leaves the screen. The fixture answers the child request, and a test that
 * loads data registers its other answers before calling open(), because pushing the profile starts
 * the loads. From there the tests work through the controller's own methods or through taps on its
 * views. They let answers arrive with waitFor or pause, and step timed changes such as the sheet's
 * with driver.advance. Checks that something did not happen come after such a pause, or they would
 * pass too early.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "BabyTestSupport.h"
#include "account/YQBabyAvatarCell.h"
#include "account/YQBabyEditCell.h"
#include "account/YQBabyEditViewController.h"
#include "account/YQBabyMoreHandlerView.h"
#include "account/YQBabyProfileViewController.h"
#include "account/YQBabyReadcountCell.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTheme.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "records/YQBabyModel.h"
#include "records/YQUserArticleModel.h"
#include "service/YQRequest.h"
#include "share/YQShareAppView.h"
#include "usercells/YQUserDiaryMediaCell.h"
#include "usercells/YQUserDiaryTextCell.h"

using babytest::babyJSON;
using babytest::BabyWorld;
using nlohmann::json;
using platform::testing::FakeAnswer;
using platform::testing::RecordedRequest;

namespace {

// These are paths without a query. The service looks requests up by path, while the recorded
// target keeps its query, which is why tests can search a target for the offset or the baby_id.
constexpr const char* kChild = "/account/v1/user/babies/12";
constexpr const char* kRecords = "/syw/v2/user/babies/12/contents";
constexpr const char* kShare = "/syw/v2/sharing/user";

// Title and summary carry the same text built from the id, so record "2" is recognisable on screen
// as "记录2". The type is a string here and decides both the cell class and the detail screen.
json record(const std::string& id, const std::string& type) {
  return {
      {"content_id", id}, {"content_type", type}, {"title", "记录" + id}, {"summary", "记录" + id}};
}

// Pages by offset: "0" → records 1, 2 and next "5"; "5" → record 3 and next "-1".
FakeAnswer pages(const RecordedRequest& request) {
  // Only a target containing "offset=5" gets the last page; any other request, including one with
  // no offset, gets the first. A new page needs its own branch before the fallback.
  if (request.target.find("offset=5") != std::string::npos) {
    return FakeAnswer::json({{"items", json::array({record("3", "5")})}, {"next", -1}});
  }
  return FakeAnswer::json(
      {{"items", json::array({record("1", "2"), record("2", "5")})}, {"next", 5}});
}

class BabyProfileTest : public ::testing::Test {
 protected:
  // The served name "朵朵" differs from the "朵" that open() hands over, so a test can tell the
  // loaded child from the one passed in.
  void SetUp() override {
    json full = babyJSON("12", "朵朵", "2022-01-10");
    full["read_rank"] = "60%";
    world.service.on("GET", kChild, FakeAnswer::json(full));
  }
  // The plain controller shown first lies under the profile, giving the delete test something to
  // pop back to. The child is set before the push, so the screen has an id to load with.
  void open(const std::shared_ptr<YQBabyModel>& baby = nullptr) {
    world.show(std::make_shared<platform::ViewController>());
    profile = std::make_shared<YQBabyProfileViewController>();
    profile->setBabyModel(baby ? baby : YQBabyModel::fromJSON(babyJSON("12", "朵", "2022-01-10")));
    world.push(profile);
  }
  // Child and records arrive through separate requests, so both must be checked. It fits only
  // answers that yield exactly two records, such as those from pages().
  void waitForFirstLoads() {
    ASSERT_TRUE(world.waitFor([&] {
      return profile->babyModel()->name == "朵朵" && profile->babyRecords().size() == 2;
    }));
  }
  std::string rowText(int row) {
    auto cell = std::dynamic_pointer_cast<YQBabyEditCell>(
        profile->tableView()->cellForRowAtIndexPath({1, row}));
    // A marker text keeps a missing row, or one of another cell class, from passing for a row that
    // is merely blank.
    return cell ? cell->textField()->text() : "(no cell)";
  }
  // Calls the action directly instead of tapping the bar button, then advances 0.4 so the sheet
  // has settled before a test taps its buttons. Returns null when no sheet is up.
  std::shared_ptr<YQBabyMoreHandlerView> openSheet() {
    profile->moreAction(*profile->moreItem());
    world.driver.advance(0.4);
    return world.driver.findClass<YQBabyMoreHandlerView>();
  }

  // Members are destroyed in reverse order, so the fixture gives up its hold on the profile before
  // the world goes away.
  BabyWorld world;
  std::shared_ptr<YQBabyProfileViewController> profile;
};

TEST_F(BabyProfileTest, ShowsTheChildAndPagesItsRecordsToTheEnd) {
  world.service.on("GET", kRecords, pages);
  open();
  waitForFirstLoads();
  EXPECT_EQ(profile->title(), "宝宝信息");
  const auto& events = world.statistics->events();
  EXPECT_NE(std::find(events.begin(), events.end(), "begin baby.profile"), events.end());
  EXPECT_EQ(profile->tableView()->style(), platform::TableViewStyle::Grouped);
  EXPECT_TRUE(profile->navigationItem()->rightBarButtonItem());
  EXPECT_EQ(rowText(0), "朵朵");
  EXPECT_EQ(rowText(1), "2022-01-10");
  EXPECT_EQ(rowText(2), "女");
  // The profile shares its cell class with the edit form, but its fields must not accept typing.
  EXPECT_FALSE(
      std::dynamic_pointer_cast<YQBabyEditCell>(profile->tableView()->cellForRowAtIndexPath({1, 0}))
          ->textField()
          ->isEnabled());
  auto ring = std::dynamic_pointer_cast<YQBabyReadcountCell>(
      profile->tableView()->cellForRowAtIndexPath({1, 3}));
  ASSERT_TRUE(ring);
  // The fixture's read_rank of "60%" becomes a fraction: 60 / 100 = 0.6 of the ring.
  EXPECT_NEAR(ring->rankLayer().coveredFraction(), 0.6, 1e-9);
  EXPECT_TRUE(world.driver.findText("宝宝学习记录"));
  auto& table = *profile->tableView();
  // Record 1 has type "2" and gets the media cell; record 2 has type "5" and gets the text cell.
  // The cells are requested from the controller itself, not looked up in the table.
  EXPECT_TRUE(std::dynamic_pointer_cast<YQUserDiaryMediaCell>(
      profile->cellForRowAtIndexPath(table, {2, 0})));
  auto textRow =
      std::dynamic_pointer_cast<YQUserDiaryTextCell>(profile->cellForRowAtIndexPath(table, {2, 1}));
  ASSERT_TRUE(textRow);
  EXPECT_EQ(textRow->detailLabel()->text(), "记录2");
  // The profile paints the rows on its own background; the card stays white.
  EXPECT_EQ(textRow->contentView()->backgroundColor(), yq_backgroundColor());
  EXPECT_EQ(textRow->container()->backgroundColor(), platform::Color::white());
  EXPECT_EQ(profile->heightForRowAtIndexPath(table, {2, 1}), 99);
  // The numeric next value 5 of the first page is kept as the string "5", the offset for the
  // following request.
  EXPECT_EQ(profile->currentIndex(), "5");

  profile->loadMoreFooter()->beginRefreshing();
  ASSERT_TRUE(world.waitFor([&] { return profile->babyRecords().size() == 3; }));
  // The last page's next of -1 is stored like any other index and marks the end of the list.
  EXPECT_EQ(profile->currentIndex(), "-1");
  // At the end the footer stops at once and nothing is asked.
  const auto asked = world.service.requests("GET", kRecords).size();
  profile->loadMoreFooter()->beginRefreshing();
  // Gives an unwanted request time to reach the service before the count is compared.
  world.pause(0.1);
  EXPECT_FALSE(profile->loadMoreFooter()->isRefreshing());
  EXPECT_EQ(world.service.requests("GET", kRecords).size(), asked);
}

TEST_F(BabyProfileTest, EmptyValuesShowThePlaceholders) {
  // Takes the place of the answer registered in SetUp, so it has to come before open(). It leaves
  // out the birthday and sends sex "0", which the screen shows as no value.
  world.service.on("GET", kChild,
                   FakeAnswer::json({{"baby_id", "12"}, {"name", "朵朵"}, {"sex", "0"}}));
  world.service.on("GET", kRecords, FakeAnswer::json({{"items", json::array()}, {"next", -1}}));
  open();
  // waitForFirstLoads() would never succeed here, since it expects two records and this list has
  // none.
  ASSERT_TRUE(world.waitFor([&] { return profile->babyModel()->name == "朵朵"; }));
  EXPECT_EQ(rowText(1), "");
  EXPECT_EQ(rowText(2), "");
  EXPECT_TRUE(world.driver.findText("宝宝生日"));
  EXPECT_TRUE(world.driver.findText("宝宝性别"));
  EXPECT_TRUE(world.driver.findText("添加萌宝照片"));
}

TEST_F(BabyProfileTest, FailedPagesAndAFailedChildReload) {
  // Counts record requests across the whole test: 1 is the first page, 2 the failing later page, 3
  // its retry, 4 the failing refresh. An extra record request anywhere would shift the failures to
  // the wrong step.
  int recordCalls = 0;
  world.service.on("GET", kRecords, [&](const RecordedRequest& request) {
    ++recordCalls;
    if (recordCalls == 2 || recordCalls == 4) return FakeAnswer::json({{"code", "Busy"}}, 500);
    return pages(request);
  });
  open();
  waitForFirstLoads();

  // A later page that fails keeps the list and asks for the same page next time.
  profile->loadMoreFooter()->beginRefreshing();
  ASSERT_TRUE(world.waitFor([&] { return recordCalls == 2; }));
  // The counter rises when the request is answered, before the controller has necessarily handled
  // the failure, so the state is checked only after a pause.
  world.pause(0.1);
  EXPECT_EQ(profile->babyRecords().size(), 2u);
  EXPECT_EQ(profile->currentIndex(), "5");
  EXPECT_FALSE(profile->loadMoreFooter()->isRefreshing());
  profile->loadMoreFooter()->beginRefreshing();
  ASSERT_TRUE(world.waitFor([&] { return profile->babyRecords().size() == 3; }));
  // Looks at the newest request: the retry must carry offset 5 again, not restart from the first
  // page or skip ahead.
  EXPECT_NE(world.service.requests("GET", kRecords).back().target.find("offset=5"),
            std::string::npos);

  // A refresh whose first page fails empties the records, silently; the child reload fails
  // with a message and keeps the child.
  world.service.on("GET", kChild, FakeAnswer::json({{"code", "Gone"}}, 404));
  // The control is set spinning first so that the final isRefreshing() check proves the reload
  // stops it, even though both requests fail.
  profile->refreshControl()->beginRefreshing();
  profile->refreshAll();
  ASSERT_TRUE(world.waitForMessage("获取宝宝信息失败"));
  ASSERT_TRUE(world.waitFor([&] { return recordCalls == 4; }));
  world.pause(0.1);
  EXPECT_TRUE(profile->babyRecords().empty());
  EXPECT_EQ(profile->babyModel()->name, "朵朵");
  EXPECT_FALSE(profile->refreshControl()->isRefreshing());
}

TEST_F(BabyProfileTest, ARecordOpensTheContentDetailByItsType) {
  world.service.on("GET", kRecords, pages);
  open();
  waitForFirstLoads();
  // The content subsystem's detail screen, through the maker the shell hands out.
  std::vector<std::pair<int, std::string>> asked;
  auto shown = std::make_shared<platform::ViewController>();
  // The maker is shared beyond this test and the lambda refers to local variables, so it is
  // cleared once the push is done.
  YQScreenMakers::contentDetail() = [&](int type, const std::string& contentId) {
    asked.emplace_back(type, contentId);
    return shown;
  };
  ASSERT_TRUE(world.driver.tap(profile->tableView()->cellForRowAtIndexPath({2, 0})));
  world.driver.advance(1);
  YQScreenMakers::contentDetail() = nullptr;
  EXPECT_EQ(world.top(), shown);
  ASSERT_EQ(asked.size(), 1u);
  // The record's own type "2" is not passed through; it is mapped to 4 for the detail screen.
  EXPECT_EQ(asked[0].first, 4) << "video records open the general detail screen";
  EXPECT_EQ(asked[0].second, "1");
}

TEST_F(BabyProfileTest, SheetClosesOnTheDimmedAreaAndRunsAButtonFirst) {
  world.service.on("GET", kRecords, pages);
  open();
  waitForFirstLoads();
  auto sheet = openSheet();
  ASSERT_TRUE(sheet);
  // The sheet sits at the bottom, its top edge 139 above the lower end of the screen.
  EXPECT_EQ(sheet->frame().origin.y, platform::Display::main().size().height - 139);
  EXPECT_TRUE(world.driver.findText("删除宝贝"));
  EXPECT_TRUE(world.driver.findText("修改信息"));
  EXPECT_TRUE(world.driver.findText("分享"));
  // Tapping the dimmed area only closes the sheet: no alert may appear, so no action ran.
  ASSERT_TRUE(world.driver.tap(sheet->backgroundView()));
  world.driver.advance(0.4);
  EXPECT_FALSE(world.driver.findClass<YQBabyMoreHandlerView>());
  EXPECT_FALSE(world.driver.visibleAlert());

  // Edit pushes the form on this child, in edit mode.
  sheet = openSheet();
  // The touch result is kept so that a failed tap can print its reason.
  auto touch = world.driver.tap(sheet->editButton());
  ASSERT_TRUE(touch) << touch.reason;
  world.driver.advance(1);
  // By now the sheet must be gone as well as the form pushed, hence the longer advance before
  // this.
  auto form = world.topAs<YQBabyEditViewController>();
  ASSERT_TRUE(form);
  EXPECT_FALSE(form->addBaby());
  EXPECT_EQ(form->babyModel()->baby_id, "12");
  EXPECT_FALSE(world.driver.findClass<YQBabyMoreHandlerView>());
}

TEST_F(BabyProfileTest, ShareFetchesOnceAndKeepsTheEncodedLinkAcrossARefresh) {
  world.service.on("GET", kRecords, pages);
  world.service.on("GET", kShare,
                   FakeAnswer::json({{"share_url", "http://web.syw.example/s?id=1"},
                                     {"message", "来看看"},
                                     {"share_img", "http://web.syw.example/i.png"},
                                     {"title", ""}}));
  open();
  waitForFirstLoads();
  ASSERT_TRUE(world.driver.tap(openSheet()->shareButton()));
  ASSERT_TRUE(world.waitFor([&] { return profile->shareView()->window() != nullptr; }));
  // Remembered so the second share can be shown to use a different window.
  const auto firstWindow = profile->shareView()->window();
  // The served link already has a query, so the app link is appended with "&appurl=". It is
  // encoded because its own "?" and "&" would otherwise mix with the outer query.
  const std::string expected =
      "http://web.syw.example/s?id=1&appurl=" +
      *YQRequest::encodeUrlString(std::string("syw://yw/user/profile?user_id=9&baby_id=12"));
  EXPECT_EQ(profile->shareUrl(), expected);
  EXPECT_EQ(expected.find("syw://"), std::string::npos) << "the link goes encoded";
  auto panel = profile->shareView();
  EXPECT_EQ(panel->shareUrl, expected);
  EXPECT_EQ(panel->shareText, "来看看");
  EXPECT_EQ(panel->shareImageUrl, "http://web.syw.example/i.png");
  EXPECT_EQ(panel->shareTitle, "阅读分享");
  EXPECT_EQ(world.service.requests("GET", kShare)[0].target, std::string(kShare) + "?baby_id=12");

  // Reloads child and records; the share data fetched earlier must survive this, as the request
  // count of 1 below confirms.
  profile->refreshAll();
  world.pause(0.2);
  world.driver.advance(0.4);
  // No wait follows this tap, unlike the first one: the link is already held, so the panel appears
  // without a request.
  ASSERT_TRUE(world.driver.tap(openSheet()->shareButton()));
  // Shown again in a fresh window; the first one is gone.
  ASSERT_TRUE(panel->window());
  EXPECT_NE(panel->window(), firstWindow);
  EXPECT_FALSE(firstWindow->isVisible());
  EXPECT_EQ(world.service.requests("GET", kShare).size(), 1u);
  EXPECT_EQ(panel->shareUrl, expected);
  world.driver.advance(0.4);
  EXPECT_FALSE(world.driver.findClass<YQBabyMoreHandlerView>());
}

TEST_F(BabyProfileTest, ShareWithoutALinkShowsAMessage) {
  world.service.on("GET", kRecords, pages);
  // The answer succeeds but has no share_url, which must end in a message instead of an open
  // panel.
  world.service.on("GET", kShare, FakeAnswer::json({{"message", "来看看"}}));
  open();
  waitForFirstLoads();
  ASSERT_TRUE(world.driver.tap(openSheet()->shareButton()));
  ASSERT_TRUE(world.waitForMessage("服务异常，请稍后尝试"));
  EXPECT_FALSE(profile->shareView()->window());
  world.driver.advance(2);
}

TEST_F(BabyProfileTest, DeleteConfirmsThenTellsShowsAndPopsInThatOrder) {
  world.service.on("GET", kRecords, pages);
  // The answers are used in order: the first DELETE fails with 500, the second succeeds with 204.
  // Cancelling sends nothing and so uses up neither.
  world.service.on(
      "DELETE", kChild,
      std::vector<FakeAnswer>{FakeAnswer::json({{"code", "Busy"}}, 500), FakeAnswer::empty(204)});
  open();
  waitForFirstLoads();
  ASSERT_TRUE(world.driver.tap(openSheet()->deleteButton()));
  world.driver.advance(0.4);
  auto alert = world.driver.visibleAlert();
  ASSERT_TRUE(alert);
  // The question names the loaded child "朵朵", not the "朵" the screen was opened with.
  EXPECT_EQ(alert->title(), "确定要删除朵朵的信息吗？");
  ASSERT_TRUE(world.driver.answerAlert("取消"));
  world.pause(0.1);
  EXPECT_TRUE(world.service.requests("DELETE", kChild).empty());

  ASSERT_TRUE(world.driver.tap(openSheet()->deleteButton()));
  world.driver.advance(0.4);
  ASSERT_TRUE(world.driver.answerAlert("删除"));
  ASSERT_TRUE(world.waitForMessage("删除失败"));
  world.driver.advance(2);
  // A failed delete leaves the profile on top, so the user can try again from the same screen.
  EXPECT_EQ(world.top(), profile);

  ASSERT_TRUE(world.driver.tap(openSheet()->deleteButton()));
  world.driver.advance(0.4);
  ASSERT_TRUE(world.driver.answerAlert("删除"));
  ASSERT_TRUE(world.waitForMessage("已删除宝宝信息"));
  EXPECT_EQ(world.count("com.syw.babyDeleteBabyNotification"), 0) << "not before the message";
  EXPECT_EQ(world.top(), profile);
  // The notification and the pop wait until the message has had its time; the further advance of 1
  // lets the pop finish. Shortening either step would check too early.
  world.driver.advance(1.6);
  world.driver.advance(1);
  EXPECT_EQ(world.count("com.syw.babyDeleteBabyNotification"), 1);
  EXPECT_NE(world.top(), profile);
}

TEST_F(BabyProfileTest, InfoChangeReloadsOnlyTheChildOneTurnLater) {
  world.service.on("GET", kRecords, pages);
  open();
  waitForFirstLoads();
  // Both counts are taken after the first loads, so only requests caused by the notification make
  // a difference.
  const auto children = world.service.requests("GET", kChild).size();
  const auto records = world.service.requests("GET", kRecords).size();
  platform::NotificationCenter::defaultCenter().post("com.syw.babyInfoChangeNotification");
  EXPECT_EQ(world.service.requests("GET", kChild).size(), children) << "not in the same turn";
  ASSERT_TRUE(world.waitForRequests("GET", kChild, children + 1));
  // The child request has arrived by now; the pause gives a records request the chance to show up
  // too before its count is compared.
  world.pause(0.1);
  EXPECT_EQ(world.service.requests("GET", kRecords).size(), records);
}

// Sets the screen up by hand because open() always supplies a child. With none set, the table must
// report no sections at all, not blank rows.
TEST_F(BabyProfileTest, WithoutAChildTheTableIsEmpty) {
  world.show(std::make_shared<platform::ViewController>());
  profile = std::make_shared<YQBabyProfileViewController>();
  world.push(profile);
  EXPECT_EQ(profile->tableView()->numberOfSections(), 0);
}

}  // namespace
