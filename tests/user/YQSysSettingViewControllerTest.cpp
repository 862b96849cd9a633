/*
 * Runs the settings screen against a signed-in test user, real files in the temporary and image
 * cache folders, and the upload queue with its database table. Rows are found and tapped by their
 * titles, and the detail text beside a title shows the state that the screen has read. That state
 * is read again when the screen reappears, so tests change a value, visit another page and come
 * back. The later tests follow clearing the cache and signing out into shared managers that
 * outlive the screen, which is why these are reset or released at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "UserTestWorld.h"
#include "account/YQBindMobileViewController.h"
#include "account/YQChangePasswodViewController.h"
#include "account/YQLogin_RegisterViewController.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQTool.h"
#include "platform/base/Folders.h"
#include "platform/base/TemporaryFiles.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "publish/YQUploadManager.h"
#include "publish/YQUploadTask.h"
#include "user/YQFeedbackViewController.h"
#include "user/YQSysLogoutCell.h"
#include "user/YQSysSettingCell.h"
#include "user/YQSysSettingViewController.h"

namespace fs = std::filesystem;
using usertest::UserWorld;

namespace {

// Creates the parent folders as needed. The stream is a temporary that closes at the end of the
// statement, so the file has its full size before the next line runs.
void writeBytes(const fs::path& file, std::size_t bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << std::string(bytes, 'x');
}

class SettingsTest : public ::testing::Test {
 protected:
  void open() {
    world.show(std::make_shared<platform::ViewController>());
    settings = std::make_shared<YQSysSettingViewController>();
    world.push(settings);
    world.driver.advance(1);
  }
  // Climbs from the label with the title to the cell around it and returns that cell's detail. The
  // two texts in brackets keep a missing row or cell apart from a detail that is rightly empty,
  // which several tests expect as "".
  std::string detail(const std::string& title) {
    auto label = world.driver.findText(title);
    if (!label) return "(no row)";
    for (auto view = label->superview(); view; view = view->superview()) {
      if (auto cell = std::dynamic_pointer_cast<platform::TableViewCell>(view)) {
        return cell->detailTextLabel()->text();
      }
    }
    return "(no cell)";
  }
  // A failed ASSERT in here leaves this helper but not the test that called it, so the lines after
  // the call still run.
  void back() {
    ASSERT_TRUE(world.driver.goBack());
    world.driver.advance(1);
  }

  UserWorld world;
  std::shared_ptr<YQSysSettingViewController> settings;
};

TEST_F(SettingsTest, RowsSectionsAndCells) {
  open();
  EXPECT_EQ(settings->title(), "设置");
  EXPECT_EQ(
      settings->keysArray(),
      (std::vector<std::vector<std::string>>{
          {"手机号", "修改密码", "清除缓存"}, {"关于我们", "意见反馈", "去评分"}, {"退出登录"}}));
  auto logout = world.driver.findClass<YQSysLogoutCell>();
  ASSERT_TRUE(logout);
  EXPECT_EQ(logout->textLabel()->text(), "退出登录");
  auto cell = world.driver.findClass<YQSysSettingCell>();
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->style(), platform::TableViewCellStyle::Value1);
}

TEST_F(SettingsTest, OnlyTheMobileAndCacheRowsShowADetailAlsoInReusedCells) {
  open();
  // Coming back reloads the table, which hands the rows reused cells.
  for (int visit = 0; visit < 3; ++visit) {
    for (const auto& title : {"修改密码", "关于我们", "意见反馈", "去评分"}) {
      EXPECT_EQ(detail(title), "") << title << " on visit " << visit;
    }
    EXPECT_EQ(detail("手机号"), "138****0000(已绑定)");
    EXPECT_EQ(detail("清除缓存"), "0.00M");
    // The trip to the password page serves just to make the table reload on return.
    ASSERT_TRUE(world.driver.tap("修改密码"));
    world.driver.advance(1);
    back();
  }
}

TEST_F(SettingsTest, MobileRowShowsTheBoundNumberOrOpensTheBinding) {
  open();
  EXPECT_EQ(detail("手机号"), "138****0000(已绑定)");
  // With a number bound the row leads nowhere, so the settings screen must still be on top.
  ASSERT_TRUE(world.driver.tap("手机号"));
  world.driver.advance(1);
  EXPECT_EQ(world.top(), settings);
  // No number at all and a stored "12345" must both count as unbound: the row then offers the
  // binding instead of a masked number.
  for (const std::optional<std::string>& stored :
       {std::optional<std::string>(), std::optional<std::string>("12345")}) {
    auto user = YQGlobalConfig::user();
    user->mobile_phone = stored;
    YQGlobalConfig::saveUser(user);
    // The detail is read again when the screen shows again.
    ASSERT_TRUE(world.driver.tap("修改密码"));
    world.driver.advance(1);
    EXPECT_TRUE(world.topAs<YQChangePasswodViewController>());
    back();
    EXPECT_EQ(detail("手机号"), "去绑定");
    ASSERT_TRUE(world.driver.tap("手机号"));
    world.driver.advance(1);
    auto bind = world.topAs<YQBindMobileViewController>();
    ASSERT_TRUE(bind);
    EXPECT_EQ(bind->progress, 0);
    back();
  }
}

TEST_F(SettingsTest, CacheCountsImagesInWholeMegabytesAndClearingKeepsFilesInUse) {
  const auto& images = platform::ImageLoader::shared();
  // 1900 KB is about 1.86 MB, yet 1.00M is expected below: the image part is cut down to whole
  // megabytes, not rounded to 2.
  writeBytes(images.diskCachePath() / "a.png", 1900 * 1024);
  open();
  EXPECT_EQ(detail("清除缓存"), "1.00M");

  const fs::path temporary = platform::Folders::temporary();
  writeBytes(temporary / "done.tmp", 1024 * 1024);
  writeBytes(temporary / "downloading.tmp", 512 * 1024);
  // A held file counts as in use, and clearing passes over it. The hold lives in a shared object,
  // so the test gives it back at the end.
  platform::TemporaryFiles::shared().hold(temporary / "downloading.tmp");
  ASSERT_TRUE(world.driver.tap("清除缓存"));
  world.driver.settle();
  EXPECT_TRUE(world.showed("清除成功"));
  world.driver.advance(2);
  EXPECT_FALSE(fs::exists(temporary / "done.tmp"));
  EXPECT_TRUE(fs::exists(temporary / "downloading.tmp"));
  EXPECT_FALSE(fs::exists(images.diskCachePath() / "a.png"));
  // What is left is the held file alone: 512 KB of 1024 gives 0.50. Temporary files therefore
  // count with their fraction, unlike the images.
  EXPECT_EQ(detail("清除缓存"), "0.50M");
  platform::TemporaryFiles::shared().release(temporary / "downloading.tmp");
}

TEST_F(SettingsTest, ClearingReportsAFailedDeletion) {
  // Permission bits do not stop root, so the deletion would succeed and there would be no failure
  // to report.
  if (::geteuid() == 0) GTEST_SKIP() << "root removes anything";
  // Mode 0500 lets the folder be listed and entered but not changed, so the file inside cannot be
  // unlinked and clearing has to fail. Mode 0700 is put back at the end so that the folder can be
  // removed afterwards.
  const fs::path sealed = platform::Folders::temporary() / "sealed";
  writeBytes(sealed / "f", 10);
  ::chmod(sealed.c_str(), 0500);
  open();
  ASSERT_TRUE(world.driver.tap("清除缓存"));
  world.driver.settle();
  EXPECT_TRUE(world.showed("清除失败"));
  EXPECT_FALSE(world.showed("清除成功"));
  ::chmod(sealed.c_str(), 0700);
}

TEST_F(SettingsTest, AboutPageAndReviewPageTakeTheirHostsFromTheConfiguration) {
  // The test and production hosts differ, so the resulting address shows which of them was picked.
  // The app id 42 has to turn up again in the review link.
  platform::Config::shared().set("about.test", "http://about-test.example");
  platform::Config::shared().set("about.production", "https://about.example");
  platform::Config::shared().set("appStore.web", "https://store.example");
  platform::Config::shared().set("appStoreId", "42");
  EXPECT_EQ(YQSysSettingViewController::aboutURL(),
            "http://about-test.example/syw/about?v=" + YQGlobalConfig::currentVersion());
  YQGlobalConfig::setProductionMode(true);
  EXPECT_EQ(YQSysSettingViewController::aboutURL(),
            "https://about.example/syw/about?v=" + YQGlobalConfig::currentVersion());
  // The mode is shared by the whole process. Put back here, it also means that the page opened
  // below uses the test host.
  YQGlobalConfig::setProductionMode(false);

  open();
  ASSERT_TRUE(world.driver.tap("关于我们"));
  world.driver.advance(1);
  auto page = world.topAs<accounttest::FakeWebPage>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->url, YQSysSettingViewController::aboutURL());
  EXPECT_EQ(page->pageTitle, "关于我们");
  back();

  ASSERT_TRUE(world.driver.tap("去评分"));
  world.driver.settle();
  // The review link goes out through the application and pushes no screen, so the next row can be
  // tapped without going back first.
  ASSERT_FALSE(platform::Application::shared().openedURLs().empty());
  EXPECT_EQ(platform::Application::shared().openedURLs().back(),
            "https://store.example/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=42"
            "&pageNumber=0&sortOrdering=1&type=Purple+Software&mt=8");

  ASSERT_TRUE(world.driver.tap("意见反馈"));
  world.driver.advance(1);
  EXPECT_TRUE(world.topAs<YQFeedbackViewController>());
}

TEST_F(SettingsTest, SignOutForgetsTheUserEverywhereAndSurvivesARestart) {
  open();
  ASSERT_TRUE(world.driver.tap("退出登录"));
  world.driver.advance(1);
  EXPECT_EQ(world.driver.visibleAlert()->title(), "你确定要退出当前登录？");
  ASSERT_TRUE(world.driver.answerAlert("取消"));
  world.driver.advance(1);
  // Cancelling must leave the user signed in.
  EXPECT_EQ(YQGlobalConfig::userId(), "9");

  ASSERT_TRUE(world.driver.tap("退出登录"));
  world.driver.advance(1);
  ASSERT_TRUE(world.driver.answerAlert("退出"));
  world.driver.advance(1);
  // Signing out replaces the root of the window instead of pushing, so no settings screen is left
  // to go back to; the sign-in page is at the bottom of a new stack.
  auto root =
      std::dynamic_pointer_cast<platform::NavigationController>(world.window->rootViewController());
  ASSERT_TRUE(root);
  EXPECT_TRUE(
      std::dynamic_pointer_cast<YQLogin_RegisterViewController>(root->viewControllers()[0]));
  const auto& events = world.statistics->events();
  EXPECT_NE(std::find(events.begin(), events.end(), "signOff"), events.end());
  ASSERT_FALSE(world.pushClient->aliases().empty());
  // The last alias handed to the push client is empty, so the device is no longer registered under
  // the old user.
  EXPECT_FALSE(world.pushClient->aliases().back());

  // After a restart the values have to come from storage, so these checks fail if sign-out cleared
  // them in memory alone.
  world.home.restart();
  EXPECT_FALSE(YQGlobalConfig::userId());
  EXPECT_FALSE(YQGlobalConfig::user());
  EXPECT_FALSE(YQGlobalConfig::getbabies());
  EXPECT_FALSE(YQGlobalConfig::getCurrentBaby());
  EXPECT_FALSE(YQAccessToken::manager().accessToken());
}

TEST_F(SettingsTest, ClearingKeepsTheVideosWaitingForUploadBeforeTheQueueHasStarted) {
  YQUploadManager::resetForTesting();  // a fresh start: nothing has used the queue yet
  const auto video = platform::Folders::temporary() / "waiting.mp4";
  writeBytes(video, 1000);
  writeBytes(platform::Folders::temporary() / "old.tmp", 1000);
  auto task = std::make_shared<YQUploadTask>();
  task->setFileURL(video);
  // The task goes straight into the table of user 9, past the manager. When the cache is cleared,
  // the queue has not yet been asked for its tasks, and the video must be spared all the same.
  YQDBManager::manager().insertObject(task, task->fileName(), YQUploadManager::tableName("9"));
  open();
  ASSERT_TRUE(world.driver.tap("清除缓存"));
  world.driver.advance(3);
  EXPECT_TRUE(fs::exists(video));
  // Shows that the clearing really ran; otherwise the surviving video would prove nothing.
  EXPECT_FALSE(fs::exists(platform::Folders::temporary() / "old.tmp"));
  YQUploadManager::resetForTesting();
}

TEST_F(SettingsTest, SignOutStopsTheUploadQueueAndKeepsItsTaskForTheNextSignIn) {
  YQUploadManager::resetForTesting();
  const auto video = platform::Folders::temporary() / "pending.mp4";
  writeBytes(video, 1000);
  auto task = std::make_shared<YQUploadTask>();
  task->setFileURL(video);
  task->objectType = "1";
  YQDBManager::manager().insertObject(task, task->fileName(), YQUploadManager::tableName("9"));
  // The first use of the manager after the reset loads the table of the signed-in user, which is
  // how the row inserted above gets into the queue.
  ASSERT_EQ(YQUploadManager::manager().uploadTasks().size(), 1u) << "the queue holds it";

  open();
  ASSERT_TRUE(world.driver.tap("退出登录"));
  world.driver.advance(1);
  ASSERT_TRUE(world.driver.answerAlert("退出"));
  world.driver.advance(1);
  // Sign-out detaches the queue in memory from its user, while the row in the table of user 9
  // stays for a later sign-in.
  EXPECT_FALSE(YQUploadManager::manager().userId());
  EXPECT_TRUE(YQUploadManager::manager().uploadTasks().empty());
  EXPECT_EQ(YQDBManager::manager().objectsAtTable(YQUploadManager::tableName("9")).value().size(),
            1u);
  // Now there is neither a user nor a running queue to name the file, yet clearing must pass over
  // it. Skipping it also does not count as a failure, as the result is still true.
  EXPECT_TRUE(YQTool::clearCacheWithFilePath(platform::Folders::temporary()));
  EXPECT_TRUE(fs::exists(video)) << "the video waits for the next sign-in";
  YQUploadManager::resetForTesting();
}

}  // namespace
