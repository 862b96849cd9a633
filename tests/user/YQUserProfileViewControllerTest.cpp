/*
 * Drives the profile screen through its five rows: it checks what they show and what happens when
 * the name, role, place or avatar is changed. A test builds a ProfileScreenWorld, taps a row,
 * makes its choice on the sheet, card or screen that opens, and lets the world settle. It then
 * compares the requests sent, the messages shown, the rows and the number of announced changes.
 * The rule running through the tests is that a failed save leaves the row as it was and announces
 * nothing.
 */
#include <gtest/gtest.h>

#include "ProfileWorld.h"
#include "platform/base/Permissions.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Display.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "user/YQAddressViewController.h"
#include "user/YQUserProfileAvatarCell.h"
#include "user/YQUserProfileViewController.h"
#include "user/YQUserSelectRoleView.h"
#include "user/YQUserTextViewController.h"

using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {

// Adds the pushed screen and its standard answers to ProfileWorld. It sets no answer here for
// saving the user's data, so a test that saves has to register one first.
struct ProfileScreenWorld : ProfileWorld {
  std::shared_ptr<YQUserProfileViewController> screen;

  // The answers are registered before the screen is pushed, so none of its requests can arrive too
  // early. The one province has id 3, which is also part of the path for its cities.
  ProfileScreenWorld() {
    service.on("GET", "/account/v1/provinces",
               FakeAnswer::json(json::array({{{"province_id", 3}, {"province_name", "浙江"}}})));
    service.on("GET", "/account/v1/provinces/3/cities",
               FakeAnswer::json(json::array({{{"city_id", 302}, {"city_name", "宁波"}}})));
    service.on("POST", "/account/v1/users/avatars",
               FakeAnswer::json({{"avatar", "http://127.0.0.1:9/new.png"}}));
    screen = std::make_shared<YQUserProfileViewController>();
    push(screen);
  }

  // Finds a row by its title and gives its detail text. An unknown title gives "?" and a row
  // without a cell gives "not shown", so neither is mistaken for an empty text.
  std::string detail(const std::string& title) {
    for (const auto& [section, row] : rows()) {
      if (YQUserProfileViewController::keysArray()[section][row] != title) continue;
      // The row as shown, not as the data source would make it now.
      auto cell =
          screen->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(row, section));
      if (!cell) return "not shown";
      return cell->detailTextLabel() ? cell->detailTextLabel()->text() : "";
    }
    return "?";
  }

  // Asks the screen to build the cell anew from its present data, whereas detail() reads the cell
  // that is already on the table.
  platform::TableViewCellPtr cellAt(int section, int row) {
    return screen->cellForRowAtIndexPath(*screen->tableView(),
                                         platform::IndexPath::forRow(row, section));
  }

  // Section 0 has four rows and section 1 has one; detail() walks them in this order.
  static std::vector<std::pair<int, int>> rows() {
    return {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}};
  }

  // Calls the selection method directly instead of touching the screen, then waits until the work
  // it started is done.
  void tapRow(int section, int row) {
    screen->didSelectRowAtIndexPath(*screen->tableView(),
                                    platform::IndexPath::forRow(row, section));
    settle();
  }

  // Picks a library photo through the sheet.
  void pickFromLibrary(int width, int height) {
    // Row 0 of section 0 is the avatar, and tapping it brings up the sheet. The picker must be
    // there and its animation over before a photo is handed to it. A failed assertion in this
    // helper ends the helper alone, not the calling test.
    tapRow(0, 0);
    ASSERT_TRUE(driver.answerAlert("从相册选择"));
    ASSERT_TRUE(waitFor([&] { return picker() != nullptr; }));
    driver.advance(1);
    ASSERT_TRUE(driver.pickImage(photo(width, height)));
    driver.advance(1);
    settle();
  }
};

// Checks the rows against the user stored by ProfileWorld before anything has been edited.
TEST(YQUserProfileViewController, ShowsTheFiveRowsOfTheStoredUser) {
  ProfileScreenWorld world;
  auto& screen = *world.screen;
  auto table = screen.tableView();
  EXPECT_EQ(screen.title(), "个人资料");
  ASSERT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(table->numberOfRowsInSection(0), 4);
  EXPECT_EQ(table->numberOfRowsInSection(1), 1);
  // The avatar row is taller than the others: 80 against 50.
  EXPECT_EQ(screen.heightForRowAtIndexPath(*table, platform::IndexPath::forRow(0, 0)), 80);
  EXPECT_EQ(screen.heightForRowAtIndexPath(*table, platform::IndexPath::forRow(3, 0)), 50);
  EXPECT_EQ(screen.heightForHeaderInSection(*table, 1), 10);
  EXPECT_EQ(world.detail("用户名"), "sample");
  EXPECT_EQ(world.detail("我是"), "妈妈");
  // Province and city are joined by two spaces, here and in the later place checks.
  EXPECT_EQ(world.detail("所在地"), "浙江  杭州");
  EXPECT_EQ(world.detail("个性签名"), "hello");
  auto avatar = std::dynamic_pointer_cast<YQUserProfileAvatarCell>(world.cellAt(0, 0));
  ASSERT_TRUE(avatar);
  EXPECT_EQ(avatar->accessoryType(), platform::TableViewCellAccessoryType::None);
  EXPECT_EQ(avatar->avatarView()->image()->name(), "user-default-avatar") << "until it loads";
  auto name = world.cellAt(0, 1);
  EXPECT_EQ(name->accessoryType(), platform::TableViewCellAccessoryType::DisclosureIndicator);
}

// Roles may be stored as numbers or as names. 1, 2 and 3 turn into 妈妈, 爸爸 and 老师, a name stays as
// it is, and a number without a name, such as 7, is shown as itself. The stored order is kept.
TEST(YQUserProfileViewController, RolesShowAsNamesWhetherKeptAsNumbersOrNames) {
  const std::vector<std::pair<json, std::string>> cases = {
      {json::array({1, 2, 3}), "妈妈,爸爸,老师"},
      {json::array({"老师", 2}), "老师,爸爸"},
      {json::array({7}), "7"},
      {json::array(), ""},
  };
  for (const auto& [roles, text] : cases) {
    auto user = YQUserModel::fromJSON({{"role", roles}});
    EXPECT_EQ(YQUserProfileViewController::roleText(*user), text) << roles.dump();
  }
  EXPECT_EQ(YQUserProfileViewController::placeText(*YQUserModel::fromJSON(json::object())), "");
  // Without a province the two separating spaces still stand before the city; only when both are
  // missing is the text empty.
  EXPECT_EQ(YQUserProfileViewController::placeText(*YQUserModel::fromJSON({{"city", "宁波"}})),
            "  宁波");
}

// Checks both directions: the row hands its key and value to the editor, and the editor's report
// changes the row.
TEST(YQUserProfileViewController, TheNameRowOpensTheEditorWhichReportsBack) {
  ProfileScreenWorld world;
  world.tapRow(0, 1);
  auto editor = std::dynamic_pointer_cast<YQUserTextViewController>(world.nav->topViewController());
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->key(), "用户名");
  EXPECT_EQ(editor->textView()->text(), "sample");
  EXPECT_EQ(editor->delegate(), world.screen);
  // The report is made by hand, without a save, so the row can only have taken "Ann" from the
  // arguments.
  world.screen->didUserTextViewControllerEndEditingWithKey("用户名", "Ann");
  EXPECT_EQ(world.detail("用户名"), "Ann");
}

TEST(YQUserProfileViewController, ARoleChoiceIsSavedAndAFailureLeavesTheRowAsItWas) {
  ProfileScreenWorld world;
  // Opens the card from the role row, taps the given card rows in order and confirms. The last
  // advance lets the card slide away before the next round. The card's rows are 0 爸爸, 1 妈妈 and 2
  // 老师.
  auto choose = [&](const std::vector<int>& rows) {
    world.tapRow(0, 2);
    auto card = world.driver.findClass<YQUserSelectRoleView>();
    ASSERT_TRUE(card);
    for (int row : rows) {
      card->didSelectRowAtIndexPath(*card->tableView(), platform::IndexPath::forRow(row, 0));
    }
    card->doneAction();
    world.settle();
    world.driver.advance(0.3);
  };
  // Nothing chosen: nothing sent, nothing changed.
  choose({});
  EXPECT_TRUE(world.updates().empty());
  EXPECT_EQ(world.detail("我是"), "妈妈");
  EXPECT_TRUE(world.messages().empty());

  world.answerUpdate({{"role", {1, 3}}});
  // The taps run 爸爸, 妈妈, 老师. Choosing 妈妈 removes 爸爸, so 妈妈 and 老师 remain and are sent as 1 and 3.
  choose({0, 1, 2});
  EXPECT_EQ(world.updates().back(), (json{{"role", {1, 3}}}));
  EXPECT_EQ(world.detail("我是"), "妈妈,老师");
  EXPECT_EQ(world.changes, 1);
  // The shared stored user must be updated as well as the row, and it keeps the roles as numbers.
  EXPECT_EQ(YQGlobalConfig::user()->role, (records::JsonList{1, 3}));

  world.answerUpdate({}, 500);
  // The save of 爸爸 alone is refused, so the row still shows the earlier pair and the change count
  // stays at 1.
  choose({0});
  EXPECT_EQ(world.messages(), std::vector<std::string>({"保存失败"}));
  EXPECT_EQ(world.detail("我是"), "妈妈,老师");
  EXPECT_EQ(world.changes, 1);
}

// The row must follow the server's reply and not the tap, so the reply is delayed to make the time
// in between visible.
TEST(YQUserProfileViewController, APickedPlaceSendsTheIdsAndShowsTheReplyOnlyWhenItComes) {
  ProfileScreenWorld world;
  world.service.on("PUT", "/account/v1/userinfo",
                   FakeAnswer::json([] {
                     // The reply is the stored user with another city. The province is left alone,
                     // which is why the row later reads "浙江  宁波".
                     json user = ProfileWorld::storedUser();
                     user["city"] = "宁波";
                     return user;
                   }())
                       .after(0.3));
  world.tapRow(0, 3);
  ASSERT_TRUE(world.driver.tap("浙江"));
  world.settle();
  ASSERT_TRUE(world.driver.tap("宁波"));
  world.driver.settle();
  EXPECT_EQ(world.nav->topViewController(), world.screen);
  // Runs the queue until the service has received the request, for at most 5 seconds. The reply is
  // still held back at that moment, so the row must show the old city.
  platform::MainQueue::shared().runUntil([&] { return !world.updates().empty(); }, 5);
  EXPECT_EQ(world.detail("所在地"), "浙江  杭州") << "not before the reply";
  world.settle();
  // The lists deliver the ids as the numbers 3 and 302, but the save sends them as strings, and it
  // sends ids rather than names.
  EXPECT_EQ(world.updates(), std::vector<json>({{{"province", "3"}, {"city", "302"}}}));
  EXPECT_EQ(world.detail("所在地"), "浙江  宁波");
  EXPECT_EQ(world.changes, 1);

  // A refused place leaves the row and the copy as they were.
  world.service.on("PUT", "/account/v1/userinfo",
                   FakeAnswer::json({{"code", "ValidationError"}}, 400));
  world.tapRow(0, 3);
  ASSERT_TRUE(world.driver.tap("浙江"));
  world.settle();
  ASSERT_TRUE(world.driver.tap("宁波"));
  world.settle();
  EXPECT_EQ(world.messages().back(), "保存失败");
  // The screen's own copy is checked as well as the row, since a changed copy would show up the
  // next time the row is drawn.
  EXPECT_EQ(world.screen->user()->city, "宁波");
  EXPECT_EQ(world.detail("所在地"), "浙江  宁波");
}

// Saving an avatar takes two requests: the photo is uploaded first, then the address from that
// reply is saved with the user's data.
TEST(YQUserProfileViewController, APickedPhotoIsScaledUploadedAndItsAddressSaved) {
  ProfileScreenWorld world;
  world.answerUpdate({{"avatar", "http://127.0.0.1:9/new.png"}});
  world.pickFromLibrary(300, 200);
  EXPECT_FALSE(world.picker());
  auto uploads = world.service.requests("POST", "/account/v1/users/avatars");
  ASSERT_EQ(uploads.size(), 1u);
  ASSERT_EQ(uploads[0].parts.size(), 1u);
  auto sent = YQPixelImage::fromData(uploads[0].parts[0].content);
  ASSERT_TRUE(sent);
  const double scale = platform::Display::main().scale();
  // The 300 × 200 photo is cropped to a square and scaled to 90 points. On a display with scale 2
  // that makes 180 pixels a side.
  EXPECT_EQ(sent->pixelWidth(), 90 * scale) << "the square crop, scaled to 90 pt";
  EXPECT_EQ(sent->pixelHeight(), 90 * scale);
  EXPECT_EQ(world.updates(), std::vector<json>({{{"avatar", "http://127.0.0.1:9/new.png"}}}));
  ASSERT_TRUE(world.screen->avatarImage());
  auto avatar = std::dynamic_pointer_cast<YQUserProfileAvatarCell>(world.cellAt(0, 0));
  // Compares the image objects, so the row shows the picked photo itself and does not wait for the
  // new address to load.
  EXPECT_EQ(avatar->avatarView()->image(), world.screen->avatarImage());
  EXPECT_EQ(world.changes, 1);

  // A narrow photo goes as it is.
  world.pickFromLibrary(60, 60);
  uploads = world.service.requests("POST", "/account/v1/users/avatars");
  // The list now holds the uploads of both photos, so the last one is read. Its width is still 60
  // pixels: small photos are not enlarged.
  EXPECT_EQ(YQPixelImage::fromData(uploads.back().parts[0].content)->pixelWidth(), 60);
}

// A large photo (8192 × 8192 held the main queue 5.1 s) is decoded and scaled off the main
// queue: the pick returns before the picture is read, and what arrives is the avatar's size.
TEST(YQUserProfileViewController, APickedPhotoIsDecodedOffTheMainQueue) {
  ProfileScreenWorld world;
  world.answerUpdate({{"avatar", "http://127.0.0.1:9/new.png"}});
  // The photo is made before the sheet opens, which leaves nothing but the pick itself between
  // handing it over and the checks below.
  const auto photo = world.photo(2400, 1800);
  world.tapRow(0, 0);
  ASSERT_TRUE(world.driver.answerAlert("从相册选择"));
  ASSERT_TRUE(world.waitFor([&] { return world.picker() != nullptr; }));
  world.driver.advance(1);
  ASSERT_TRUE(world.driver.pickImage(photo));
  // This and the next check must come straight after the pick. Once the queue has run again, the
  // finished image could have arrived and they would prove nothing.
  EXPECT_FALSE(world.screen->avatarImage()) << "decoded on the main queue, within the pick";
  EXPECT_TRUE(world.service.requests("POST", "/account/v1/users/avatars").empty());
  world.driver.advance(1);
  world.settle();
  ASSERT_TRUE(world.screen->avatarImage());
  const double scale = platform::Display::main().scale();
  // The image measures 90 in points, while the uploaded file is measured in pixels, hence the
  // factor of the display scale further down.
  EXPECT_EQ(world.screen->avatarImage()->size().width, 90);
  const auto uploads = world.service.requests("POST", "/account/v1/users/avatars");
  ASSERT_EQ(uploads.size(), 1u);
  auto sent = YQPixelImage::fromData(uploads[0].parts[0].content);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->pixelWidth(), 90 * scale);
}

// Runs the two ways a change of avatar can fail: in the upload itself, or in saving the address
// after a good upload. They differ in their message but must leave the same state behind.
TEST(YQUserProfileViewController, AFailedUploadOrAddressSaveShowsTheSavedAvatarAgain) {
  struct Case {
    FakeAnswer upload;
    int saveStatus;
    std::string message;
  };
  const std::vector<Case> cases = {
      {FakeAnswer::empty(500), 200, "头像保存失败"},
      {FakeAnswer::json({{"avatar", "http://127.0.0.1:9/new.png"}}), 500, "保存失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ProfileScreenWorld world;
    world.service.on("POST", "/account/v1/users/avatars", c.upload);
    // In the first case a save would succeed, so the unchanged address and the change count of 0
    // also show that a failed upload is not followed by a successful save.
    world.answerUpdate({}, c.saveStatus);
    world.pickFromLibrary(120, 120);
    ASSERT_FALSE(world.messages().empty());
    EXPECT_EQ(world.messages().back(), c.message);
    // The picked photo is dropped, so the row falls back to the saved address. That picture has
    // not loaded, and the default avatar is shown in its place.
    EXPECT_FALSE(world.screen->avatarImage());
    EXPECT_EQ(world.screen->user()->avatar, "http://127.0.0.1:9/avatar.png");
    auto avatar = std::dynamic_pointer_cast<YQUserProfileAvatarCell>(world.cellAt(0, 0));
    EXPECT_EQ(avatar->avatarView()->image()->name(), "user-default-avatar");
    EXPECT_EQ(world.changes, 0);
  }
}

// Checks for each permission state whether the camera opens, an alert explains the refusal, or
// nothing happens.
TEST(YQUserProfileViewController, TheCameraFollowsItsPermission) {
  using Status = platform::AuthorizationStatus;
  // The field grant is the user's answer should the system ask, available tells whether there is a
  // camera, and opens and alerts are the expected results. Denied leads to the alert, while
  // restricted and a fresh refusal stay silent.
  struct Case {
    const char* name;
    Status status;
    bool grant;
    bool available;
    bool opens;
    bool alerts;
  };
  const std::vector<Case> cases = {
      {"never asked, granted", Status::NotDetermined, true, true, true, false},
      {"never asked, refused", Status::NotDetermined, false, true, false, false},
      {"authorized", Status::Authorized, true, true, true, false},
      {"denied", Status::Denied, true, true, false, true},
      {"restricted", Status::Restricted, true, true, false, false},
      {"no camera", Status::Authorized, true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileScreenWorld world;
    auto& permissions = platform::Permissions::shared();
    // The permissions are shared by the whole process, so they are reset before each case and
    // again after it.
    permissions.reset();
    permissions.setCamera(c.status);
    permissions.setUserAllows(c.grant);
    platform::ImagePickerController::setSourceTypeAvailable(platform::ImagePickerSource::Camera,
                                                            c.available);
    world.tapRow(0, 0);
    auto sheet = world.driver.visibleAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->preferredStyle(), platform::AlertControllerStyle::ActionSheet);
    ASSERT_TRUE(world.driver.answerAlert("拍照"));
    if (c.opens) {
      ASSERT_TRUE(world.waitFor([&] { return world.picker() != nullptr; }));
      EXPECT_EQ(world.picker()->sourceType(), platform::ImagePickerSource::Camera);
      EXPECT_TRUE(world.picker()->allowsEditing());
    } else {
      // Nothing should open here, so there is no event to wait for. The condition never holds and
      // the queue simply runs for 0.1 seconds, long enough for a wrongly opened picker to show.
      platform::MainQueue::shared().runUntil([] { return false; }, 0.1);
    }
    world.driver.advance(1);
    EXPECT_EQ(world.picker() != nullptr, c.opens);
    auto alert = world.driver.visibleAlert();
    EXPECT_EQ(alert != nullptr, c.alerts);
    if (alert) {
      EXPECT_EQ(alert->title(), "请到“设置-隐私-相机”选项中，允许书芽屋访问你的相机。");
      // The list of opened addresses belongs to the shared application and may hold earlier
      // entries, so the growth by one is checked and not the total.
      const auto opened = platform::Application::shared().openedURLs().size();
      ASSERT_TRUE(world.driver.answerAlert("设置"));
      EXPECT_EQ(platform::Application::shared().openedURLs().size(), opened + 1);
    }
    // A picker that is still open is closed before this case's world goes away.
    if (world.nav->presentedViewController()) world.nav->dismiss(false);
    world.settle();
    permissions.reset();
  }
}

}  // namespace
