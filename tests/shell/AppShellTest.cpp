/*
 * Runs the application shell inside one process against a fake service and recording push and
 * share clients, from launch through guide, sign-in, tabs, background loads and links. Most tests
 * build a Shell, store what the launch will read (the build as already seen, a user id, loader
 * hooks), launch, and then check the screens, stored values and recorded requests. Service answers
 * arrive through the main queue, so a test runs the queue or advances the driver's time before it
 * checks. The application keeps much of its state in shared singletons, which is why the fixture
 * resets several of them before and after a test.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <functional>

#include "account/YQLogin_RegisterViewController.h"
#include "bookshelf/YQArticlesOfBookViewController.h"
#include "bookshelf/YQScanBookResultViewController.h"
#include "community/YQDiscoverViewController.h"
#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoDetailViewController.h"
#include "course/YQClassroomCoursePageViewController.h"
#include "coursemap/YQClassroomCourseMapViewController.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQDBObject.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQPixelImage.h"
#include "foundation/YQTheme.h"
#include "platform/base/Config.h"
#include "platform/base/Dates.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/TemporaryFiles.h"
#include "platform/base/UserDefaults.h"
#include "platform/services/PushClient.h"
#include "platform/services/RecordingPushClient.h"
#include "platform/services/RecordingSocialShareClient.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"
#include "publish/YQUploadManager.h"
#include "publish/YQUploadTask.h"
#include "records/YQBabyModel.h"
#include "records/YQUserModel.h"
#include "service/YQLogManager.h"
#include "shell/AppDelegate.h"
#include "shell/YQLanuchGuideViewController.h"
#include "shell/YQMainViewController.h"
#include "shell/YQVersionManager.h"
#include "shell/YQWebViewController.h"
#include "user/YQUserHomepageViewController.h"
#include "user/YQUserViewController.h"

namespace {
using platform::testing::ScreenDriver;

// Members are built in the order they stand and destroyed in reverse: the test home exists before
// the rest and outlives it, and the fake service is up before the constructor body reads its
// address.
struct Shell {
  platform::testing::TestHome home;
  // Every service call of the application reaches this one.
  platform::testing::FakeService service;
  ScreenDriver driver;
  // The test keeps its own pointer to the installed client, so it can read back what the
  // application started, which aliases it set and which payloads it passed on.
  std::shared_ptr<platform::RecordingPushClient> push =
      std::make_shared<platform::RecordingPushClient>();
  std::shared_ptr<platform::RecordingSocialShareClient> share =
      std::make_shared<platform::RecordingSocialShareClient>();
  // Created but not launched. Some tests call the delegate's methods directly and need no screen
  // at all.
  std::shared_ptr<AppDelegate> app = std::make_shared<AppDelegate>();

  Shell() {
    // Production and test addresses both lead to the fake, so requests land there whichever mode
    // the application is in.
    platform::Config::shared().set("service.production", service.baseURL());
    platform::Config::shared().set("service.test", service.baseURL());
    platform::PushClient::install(push);
    platform::SocialShareClient::install(share);
    // Starts with an empty table of loaders. A test fills single entries with lambdas that answer
    // at once, or assigns serviceCalls() to send real requests to the fake service; both have to
    // happen before launch(), which starts the loads.
    YQMainViewController::services() = {};
    // The deferred jobs run once for the process, not once for each main screen, so an earlier
    // test's run must be forgotten here.
    YQMainViewController::resetDeferredJobsForTesting();
    // Likewise the version check counts as done unless a test asks for it.
    YQVersionManager::sharedManager().resetForTesting(/*checkStarted=*/true);
    YQUploadManager::resetForTesting();
    // The patch-update query answers nothing unless a test asks for the service's own.
    app->hotFix().setUpdateQuery([](YQHotFix::Answer) {});
  }
  ~Shell() {
    // Calls still on their way when a test ends would outlive it (and read as leaks).
    YQUploadManager::resetForTesting();
    // The destructor body runs before the members are destroyed, so the fake service can still
    // answer while this waits.
    waitForAnswers();
    // Hooks set by tests capture locals by reference, so the table must not carry them into the
    // next test.
    YQMainViewController::services() = {};
  }
  // A build that already ran once, so no guide.
  static void ranBefore() { YQGlobalConfig::isNewBuildVersion(); }
  // The launch reads the stored build version and user id to choose the first screen, so a test
  // stores them before this call.
  void launch() {
    platform::Application::shared().launch(app);
    driver.settle();
  }
  // Null while the guide or the sign-in navigation is the root, so it also tells whether the main
  // screen was reached.
  std::shared_ptr<YQMainViewController> main() {
    return std::dynamic_pointer_cast<YQMainViewController>(app->window()->rootViewController());
  }
  // The second of driver time lets the routing and the push of a new screen finish before the
  // caller looks at what is shown.
  void open(const std::string& url) {
    platform::Application::shared().handleOpenURL(url);
    driver.advance(1);
  }
  // Runs the main queue until no service call is waiting for its answer.
  // The activity flag is one flag for all calls, so the engine's own count tells when the
  // last one is done.
  static bool waitForAnswers() { return platform::testing::ServiceAnswers::wait(); }
  // Null when another kind of screen is in front, which makes it usable as a check. The cast
  // accepts derived classes too; tests that need the exact class compare className() instead.
  template <class T>
  std::shared_ptr<T> shown() {
    return std::dynamic_pointer_cast<T>(app->currentDisplayController());
  }
};

// Without ranBefore() the build counts as new, and that decides before the stored user does: user
// 42 would otherwise lead to the main screen.
TEST(AppDelegate, FirstLaunchOfABuildShowsTheGuideEvenWithAUser) {
  Shell shell;
  YQGlobalConfig::saveUserId("42");
  shell.launch();
  EXPECT_TRUE(shell.shown<YQLanuchGuideViewController>());
  EXPECT_EQ(YQGlobalConfig::userId(), "42");  // production mode keeps the user
  EXPECT_TRUE(YQGlobalConfig::isProductionMode());
  ASSERT_TRUE(shell.push->started());
  EXPECT_EQ(shell.push->started()->channel, "Publish channel");
  EXPECT_TRUE(shell.share->registration());
}

// Each block ends its Shell before the next one is built, so the second launch starts without the
// user stored by the first.
TEST(AppDelegate, LaterLaunchesChooseMainScreenOrSignIn) {
  {
    Shell shell;
    Shell::ranBefore();
    YQGlobalConfig::saveUserId("42");
    shell.launch();
    EXPECT_TRUE(shell.main());
    EXPECT_TRUE(shell.shown<YQClassroomCourseMapViewController>());
  }
  {
    Shell shell;
    Shell::ranBefore();
    shell.launch();
    // The sign-in screen sits inside a navigation controller, so the root is checked for the
    // container and shown() for the screen within it.
    auto nav = std::dynamic_pointer_cast<platform::NavigationController>(
        shell.app->window()->rootViewController());
    ASSERT_TRUE(nav);
    EXPECT_TRUE(shell.shown<YQLogin_RegisterViewController>());
  }
}

TEST(AppDelegate, BarsOfTheFirstScreenHaveTheAppearance) {
  // The appearance is process-wide and may be left over from an earlier launch. Clearing it below
  // means the launch itself has to set it, and early enough for the bars of either first screen.
  for (bool signedIn : {true, false}) {
    Shell shell;
    Shell::ranBefore();
    if (signedIn) YQGlobalConfig::saveUserId("42");
    // As the process starts: no appearance set yet.
    platform::NavigationBar::appearance() = {};
    platform::TabBar::appearance() = {};
    shell.launch();
    std::shared_ptr<platform::NavigationController> nav;
    if (signedIn) {
      auto main = shell.main();
      ASSERT_TRUE(main);
      auto tabs = main->tabBar();
      // The .0 keeps this a floating-point division (about 0.98); 250 / 255 in integers would be
      // 0.
      EXPECT_EQ(tabs->barTintColor(), platform::Color::white(250.0 / 255));
      EXPECT_EQ(tabs->barTint(), yq_themeColor());
      // Each tab has its own navigation controller, so the bar to inspect belongs to the selected
      // tab and not to the root.
      nav =
          std::dynamic_pointer_cast<platform::NavigationController>(main->selectedViewController());
    } else {
      nav = std::dynamic_pointer_cast<platform::NavigationController>(
          shell.app->window()->rootViewController());
    }
    ASSERT_TRUE(nav) << signedIn;
    auto bar = nav->navigationBar();
    EXPECT_EQ(bar->barTintColor(), platform::Color::white(250.0 / 255)) << signedIn;
    EXPECT_FALSE(bar->isTranslucent()) << signedIn;
    EXPECT_EQ(bar->barTint(), platform::Color::white(0.2)) << signedIn;
    EXPECT_EQ(bar->titleTextAttributes().font, platform::Font::system(17)) << signedIn;
    EXPECT_EQ(bar->titleTextAttributes().foregroundColor, platform::Color::white(0.2)) << signedIn;
    ASSERT_TRUE(bar->backIndicatorImage()) << signedIn;
    EXPECT_EQ(bar->backIndicatorImage()->name(), "navigation-back") << signedIn;
  }
}

TEST(AppDelegate, OlderBuildOverNewerStoredVersionIsNoNewBuild) {
  Shell shell;
  // The stored version is far above the running one. A build counts as new only when it is higher
  // than the stored version, not merely different, so no guide appears even though ranBefore() was
  // not called.
  platform::UserDefaults::standard().setString("com.syw.appVersion", "999.0");
  shell.launch();
  EXPECT_FALSE(shell.shown<YQLanuchGuideViewController>());
}

TEST(AppDelegate, OwnSchemeLinksWaitOtherSchemesGoToTheShareClient) {
  Shell shell;
  int announced = 0;
  platform::NotificationCenter::defaultCenter().addObserver(
      AppDelegate::kOpenURLNotification, [&](const platform::Notification&) { ++announced; });
  // The delegate is set without a launch, so there is no main screen to consume the link and it
  // can be seen waiting in opendURL().
  platform::Application::shared().setDelegate(shell.app);
  EXPECT_TRUE(shell.app->openURL(platform::Application::shared(), "syw://yw/main", ""));
  EXPECT_TRUE(
      shell.app->openURL(platform::Application::shared(), "syw://yw/course?course_id=1", ""));
  // One link can wait at a time: the second replaces the first, while the notification goes out
  // for both.
  EXPECT_EQ(shell.app->opendURL(), "syw://yw/course?course_id=1");
  EXPECT_EQ(announced, 2);
  shell.share->setHandledURLPrefix("wx");
  // The scheme is compared with case, so "SYW" is not the application's own. It goes to the share
  // client, which takes only the prefix "wx" here and refuses it, hence false.
  EXPECT_FALSE(shell.app->openURL(platform::Application::shared(), "SYW://yw/main", ""));
  EXPECT_TRUE(shell.app->openURL(platform::Application::shared(), "wx123://back", ""));
  // Links meant for the share client leave the waiting link untouched.
  EXPECT_EQ(shell.app->opendURL(), "syw://yw/course?course_id=1");
}

TEST(AppDelegate, TerminatingInOrderLeavesNoCrashForTheNextLaunch) {
  Shell shell;
  shell.launch();
  // The launch raises the count to 1 beforehand and an orderly end takes it back to 0. A process
  // that dies in between leaves the 1 behind for the next launch to find.
  EXPECT_EQ(shell.app->hotFix().getCrashCount(), 1);
  platform::Application::shared().terminate();
  shell.home.restart();
  EXPECT_EQ(shell.app->hotFix().getCrashCount(), 0);
}

TEST(AppDelegate, FetchCompletionOnceAndRotationOnlyWhenEnabled) {
  Shell shell;
  platform::Application::shared().setDelegate(shell.app);
  // Counting the calls catches both a completion that never comes and one that comes twice.
  int calls = 0;
  shell.app->didReceiveRemoteNotification({{"aps", 1}}, [&](AppDelegate::FetchResult r) {
    ++calls;
    EXPECT_EQ(r, AppDelegate::FetchResult::NewData);
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(shell.push->payloads().size(), 1u);
  auto& application = platform::Application::shared();
  EXPECT_EQ(shell.app->supportedInterfaceOrientations(application, nullptr),
            platform::OrientationPortrait);
  // The switch is static, so no delegate instance is needed to turn it on; the same question then
  // gets all orientations instead of portrait.
  AppDelegate::enableDeviceOrientation();
  EXPECT_EQ(shell.app->supportedInterfaceOrientations(application, nullptr),
            platform::OrientationAll);
}

TEST(YQLanuchGuide, FourPagesButtonOnTheLastAndExit) {
  // One width below 375 and one exactly at it, because the button's bottom distance changes at
  // that width.
  for (double width : {320.0, 375.0}) {
    platform::testing::TestHome home;
    ScreenDriver driver({width, 568});
    auto guide = std::make_shared<YQLanuchGuideViewController>();
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, width, 568});
    window->setRootViewController(guide);
    window->makeKeyAndVisible();
    driver.settle();
    // The guide has already built its pages while appearing. Building them again would give 8
    // subviews instead of 4.
    guide->setupViews();  // a second appearance does not stack pages
    ASSERT_EQ(guide->scrollView()->subviews().size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(guide->pageViews()[i]->subviews().empty());
    auto button = guide->doneButton();
    EXPECT_EQ(button->superview().get(), guide->pageViews()[3].get());
    // At a height of 568 the button ends at 505 on the 320 wide screen and at 475 on the 375 wide
    // one.
    EXPECT_DOUBLE_EQ(568 - button->frame().maxY(), width < 375 ? 63 : 93);
    EXPECT_DOUBLE_EQ(guide->contentSize().width, width * 4);

    // Called directly, since nothing was scrolled and the fourth page is still out of view; the
    // next test taps the button for real. With no user stored, it leads to sign-in.
    guide->doneAction(*button);
    driver.advance(1);
    auto nav = std::dynamic_pointer_cast<platform::NavigationController>(
        driver.keyWindow()->rootViewController());
    ASSERT_TRUE(nav);
    EXPECT_TRUE(
        std::dynamic_pointer_cast<YQLogin_RegisterViewController>(nav->topViewController()));
  }
}

TEST(YQLanuchGuide, SwipingPagesToTheLastOneAndItsButtonLeadsToTheMainScreen) {
  platform::testing::TestHome home;
  ScreenDriver driver({375, 667});
  YQGlobalConfig::saveUserId("42");
  // There is no Shell in this test, so the loader table is emptied by hand before and after.
  YQMainViewController::services() = {};
  auto guide = std::make_shared<YQLanuchGuideViewController>();
  auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 667});
  window->setRootViewController(guide);
  window->makeKeyAndVisible();
  driver.settle();
  auto scroll = guide->scrollView();
  EXPECT_TRUE(scroll->isPagingEnabled());
  EXPECT_FALSE(scroll->showsHorizontalScrollIndicator());
  EXPECT_FALSE(scroll->showsVerticalScrollIndicator());
  EXPECT_DOUBLE_EQ(scroll->frame().width(), 375);
  // A drag of most of a page settles on the next page; the content ends at the fourth.
  for (int page = 1; page <= 4; ++page) {
    // Dragging 300 of 375 points turns one page, giving offsets 375, 750 and 1125. The fourth drag
    // stays at 1125, because the content is 1500 wide and the view covers 375 of it.
    driver.scroll(scroll, {300, 0});
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 375.0 * std::min(page, 3)) << page;
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
  }
  // The tap reports a reason when it cannot reach the button, so this also proves that the last
  // page is really in view.
  auto touch = driver.tap(guide->doneButton());
  EXPECT_TRUE(touch) << touch.reason;
  driver.advance(1);
  // The guide replaces the root of the window it is in, so the same window now holds the main
  // screen.
  EXPECT_TRUE(std::dynamic_pointer_cast<YQMainViewController>(window->rootViewController()));
  YQMainViewController::services() = {};
}

TEST(YQMainViewController, FourTabsWithTitlesAndImages) {
  Shell shell;
  Shell::ranBefore();
  YQGlobalConfig::saveUserId("42");
  shell.launch();
  auto main = shell.main();
  ASSERT_TRUE(main);
  const std::vector<std::pair<std::string, std::string>> expected = {{"课堂", "tabbar-classroom"},
                                                                     {"书架", "tabbar-bookshelf"},
                                                                     {"发现", "tabbar-discover"},
                                                                     {"我的", "tabbar-user"}};
  // Asserted, not just expected, because the loop below indexes the controllers.
  ASSERT_EQ(main->viewControllers().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    auto& item = main->viewControllers()[i]->tabBarItem();
    EXPECT_EQ(item->title(), expected[i].first);
    EXPECT_EQ(item->image()->name(), expected[i].second);
    EXPECT_EQ(item->selectedImage()->name(), expected[i].second + "-selected");
  }
  EXPECT_EQ(main->userVC()->style(), YQTableViewStyle::Grouped);
  EXPECT_TRUE(shell.driver.findText("书架"));
}

TEST(YQMainViewController, DeferredJobsRunOnceAfter10Seconds) {
  Shell shell;
  Shell::ranBefore();
  YQGlobalConfig::saveUserId("42");
  // Gives the deferred log upload something to send; the row disappears once the upload is
  // answered.
  YQLogManager::manager().addBuglog("a stored failure");
  // A video left waiting by the last run: its start asks for storage credentials.
  auto pending = std::make_shared<YQUploadTask>();
  pending->setFileURL("pending.mp4");
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the launch looks for it.
  std::ofstream(pending->fileURL()) << "video";
  pending->objectType = "1";
  // The table name contains the user id, so the task is found only because the launch runs with
  // the same user 42.
  YQDBManager::manager().insertObject(pending, pending->fileName(),
                                      YQUploadManager::tableName("42"));
  // Atomic, so that the handlers may count on another thread than the one that checks.
  std::atomic<int> credentialRequests = 0;
  shell.service.on("GET", "/account/v1/aliyunstss/ossv",
                   [&](const platform::testing::RecordedRequest&) {
                     ++credentialRequests;
                     // Leaving the request unanswered holds the upload at its first step, so the
                     // task is still current and the request count stays at 1.
                     return platform::testing::FakeAnswer::noAnswer();
                   });
  std::atomic<int> versionChecks = 0;
  std::atomic<int> bugLogUploads = 0;
  // Undoes the Shell's setting that the version check has already started, so that it can run
  // here.
  YQVersionManager::sharedManager().resetForTesting();
  shell.service.on("GET", "/syw/v2/app/versions", [&](const platform::testing::RecordedRequest&) {
    ++versionChecks;
    return platform::testing::FakeAnswer::json({{"version", "999"}});
  });
  shell.service.on("POST", "/account/v1/statistics/buglog",
                   [&](const platform::testing::RecordedRequest&) {
                     ++bugLogUploads;
                     return platform::testing::FakeAnswer::json(nlohmann::json::object());
                   });
  shell.launch();
  // The upload starts only after ten seconds, but its file has to be marked as in use at once, or
  // a cleanup of temporary files could take it in the meantime.
  EXPECT_TRUE(platform::TemporaryFiles::shared().isInUse(pending->fileURL()))
      << "registered from the launch on";
  // Nine seconds must start nothing; one more makes the ten.
  shell.driver.advance(9);
  EXPECT_FALSE(YQUploadManager::manager().currentTask());
  EXPECT_EQ(bugLogUploads, 0);
  shell.driver.advance(1);
  ASSERT_TRUE(YQUploadManager::manager().currentTask());
  EXPECT_EQ(YQUploadManager::manager().currentTask()->fileName(), "pending.mp4");
  EXPECT_TRUE(platform::MainQueue::shared().runUntil([&] { return credentialRequests == 1; }));
  // The version check's alert and the uploaded log rows gone tell that both answers came.
  EXPECT_TRUE(platform::MainQueue::shared().runUntil([&] {
    // Showing the alert takes driver time as well as the queue, so the predicate advances both on
    // each round.
    shell.driver.advance(0.1);
    return shell.driver.visibleAlert() &&
           YQDBManager::manager().objectsAtTable(YQLogManager::kTable).isAbsent();
  }));
  EXPECT_EQ(shell.driver.visibleAlert()->title(), "发现书芽屋 v999新版");
  EXPECT_EQ(versionChecks, 1);
  EXPECT_EQ(bugLogUploads, 1);
  // A new sign-in makes another main screen: no second run.
  shell.app->window()->setRootViewController(std::make_shared<YQMainViewController>());
  // Twice the delay, so a second run of the jobs would have shown in the counters.
  shell.driver.advance(20);
  EXPECT_EQ(credentialRequests, 1);
  EXPECT_EQ(versionChecks, 1);
  EXPECT_EQ(bugLogUploads, 1);
}

TEST(YQMainViewController, PushAliasResultGoesIntoTheDeviceReport) {
  // An alias result of 0 is reported as is_push "1"; the non-zero result is reported as "0".
  for (int aliasResult : {0, 6002}) {
    Shell shell;
    Shell::ranBefore();
    YQGlobalConfig::saveUserId("42");
    shell.push->scriptAliasResult(aliasResult);
    std::optional<nlohmann::json> sent;
    shell.service.on("POST", "/account/v1/statistics/clientlog",
                     [&](const platform::testing::RecordedRequest& request) {
                       sent = request.json();
                       return platform::testing::FakeAnswer::json(nlohmann::json::object());
                     });
    auto& s = YQMainViewController::services();
    // Answers before it returns. The user id of this profile is what becomes the push alias
    // checked at the end.
    s.getUserProfile = [](auto done) {
      auto user = std::make_shared<YQUserModel>();
      user->user_id = "42";
      done(user);
    };
    shell.launch();
    ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] { return sent.has_value(); }));
    // The body is captured when the request arrives, which is before the application has its
    // answer, so the call still has to be waited for.
    EXPECT_TRUE(Shell::waitForAnswers());
    EXPECT_EQ(sent->value("is_push", ""), aliasResult == 0 ? "1" : "0");
    ASSERT_FALSE(shell.push->aliases().empty());
    EXPECT_EQ(shell.push->aliases().back(), "42");
  }
}

TEST(AppDelegate, PatchUpdateQueryAtLaunchAndHourlyOnActivation) {
  Shell shell;
  Shell::ranBefore();
  std::atomic<int> queries = 0;
  std::atomic<bool> authorized = false;
  // Removes the silent query installed by the Shell, so the check goes to the service again.
  shell.app->hotFix().setUpdateQuery(nullptr);
  // The path is a pattern: the middle part may be anything.
  shell.service.on("GET", "/syw/v2/ios/.*/update",
                   [&](const platform::testing::RecordedRequest& request) {
                     ++queries;
                     if (request.header("Authorization")) authorized = true;
                     return platform::testing::FakeAnswer::json(
                         {{"version", ""}, {"pre_version", "999"}, {"rsa", "c2lnbg=="}});
                   });
  shell.launch();
  auto& queue = platform::MainQueue::shared();
  // The launch asks; becoming active meanwhile asks nothing more while that check runs.
  ASSERT_TRUE(queue.runUntil([&] { return queries == 1; }));
  EXPECT_TRUE(Shell::waitForAnswers());
  // The condition is never true, so this simply runs the queue for 0.3 seconds and gives an
  // unwanted second query the time to appear.
  queue.runUntil([] { return false; }, 0.3);
  EXPECT_EQ(queries, 1);
  EXPECT_FALSE(authorized);
  // The answer applied: activation within the hour asks nothing, after it asks again.
  platform::Application::shared().becomeActive();
  queue.runUntil([] { return false; }, 0.3);
  EXPECT_EQ(queries, 1);
  // The interval is measured on this clock, not on the queue's time, so moving it is enough.
  // Exactly 3600 seconds already allows the next query.
  platform::Dates::setNow(platform::Dates::now() + 3600);
  platform::Application::shared().becomeActive();
  EXPECT_TRUE(queue.runUntil([&] { return queries == 2; }));
  EXPECT_TRUE(Shell::waitForAnswers());
}

TEST(AppDelegate, ImageCacheKeysIgnorePortQueryAndFragment) {
  Shell shell;
  Shell::ranBefore();
  shell.launch();
  // Web addresses keep scheme, host and path, and lose user info, port, query and fragment; http
  // and https stay apart. Relative paths, file addresses and text that is no address are used
  // unchanged, query included.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://img.syw.example:8443/a/b.png?w=10&h=20#top", "https://img.syw.example/a/b.png"},
      {"http://img.syw.example/a/b.png?token=1", "http://img.syw.example/a/b.png"},
      {"https://user:pw@img.syw.example/c.png", "https://img.syw.example/c.png"},
      {"img/b.png?w=1", "img/b.png?w=1"},
      {"file:///tmp/b.png", "file:///tmp/b.png"},
      {"not an address", "not an address"},
  };
  auto& loader = platform::ImageLoader::shared();
  for (const auto& [url, key] : cases) EXPECT_EQ(loader.cacheKey(url), key) << url;
  // The same picture under another query is found in the cache.
  auto png = YQPixelImage::filled(2, 2, 200, 0, 0)->pngData();
  // Stored under w=1 and looked up under w=2: both shorten to the same key, so one copy serves
  // both.
  ASSERT_TRUE(loader.storeImageData(png, "https://img.syw.example/d.png?w=1"));
  EXPECT_TRUE(loader.imageFromMemoryCache("https://img.syw.example/d.png?w=2"));
}

TEST(YQMainViewController, UnreadAnswersMarkTheDiscoveryTabAndKeepTimestamps) {
  Shell shell;
  Shell::ranBefore();
  YQGlobalConfig::saveUserId("42");
  // This stored time is sent with the reader club query, and the answer's 1500 then replaces it,
  // so the next query would ask from there.
  platform::UserDefaults::standard().setInteger("unreadReaderClubTimestamp", 77);
  long long sentReaderClub = -1;
  auto& s = YQMainViewController::services();
  // An answer of 0 sets no mark. The columnist call below fails with nullopt and sets none either,
  // so the tab's mark comes from the reader club alone.
  s.messageUnreadCount = [](auto done) { done(nlohmann::json{{"number", 0}}); };
  s.readerClubUnreadCount = [&](long long ts, auto done) {
    sentReaderClub = ts;
    done(nlohmann::json{{"number", 3}, {"timestamp", 1500}, {"user_avatar", "http://a/b.png"}});
  };
  s.columnistUnreadCount = [](long long, auto done) { done(std::nullopt); };
  shell.launch();
  EXPECT_EQ(sentReaderClub, 77);
  auto main = shell.main();
  EXPECT_TRUE(main->discoverVC()->hasUnreadReaderClub());
  EXPECT_FALSE(main->discoverVC()->hasUnreadMessage());
  EXPECT_EQ(main->discoverVC()->unreadReaderClubAvatar, "http://a/b.png");
  EXPECT_EQ(main->viewControllers()[2]->tabBarItem()->image()->name(), "tabbar-discover-new");
  EXPECT_EQ(platform::UserDefaults::standard().integerForKey("unreadReaderClubTimestamp"), 1500);
}

TEST(YQMainViewController, TabSelectionMirrorsTheDiscoveryFlagsIntoItsImages) {
  Shell shell;
  Shell::ranBefore();
  YQGlobalConfig::saveUserId("42");
  shell.launch();
  auto main = shell.main();
  auto& item = main->viewControllers()[2]->tabBarItem();
  // Setting the flag does not redraw the tab by itself. The images follow at the next selection,
  // which may be of another tab, as the tap on the bookshelf shows.
  main->discoverVC()->setHasUnreadColumnist(true);
  ASSERT_TRUE(shell.driver.tap("书架"));
  EXPECT_EQ(item->image()->name(), "tabbar-discover-new");
  EXPECT_EQ(item->selectedImage()->name(), "tabbar-discover-selected-new");
  // The discovery screen clears its flags; the next selection shows the plain images.
  main->discoverVC()->setHasUnreadColumnist(false);
  ASSERT_TRUE(shell.driver.tap("发现"));
  EXPECT_EQ(item->image()->name(), "tabbar-discover");
  EXPECT_EQ(item->selectedImage()->name(), "tabbar-discover-selected");
}

TEST(YQMainViewController, SignInReloadsProfileAndChildren) {
  Shell shell;
  Shell::ranBefore();
  YQGlobalConfig::saveUserId("42");
  int profiles = 0;
  int children = 0;
  auto& s = YQMainViewController::services();
  // A null user stands for a failed load.
  s.getUserProfile = [&](auto done) {
    ++profiles;
    done(nullptr);
  };
  // An empty list is a real answer, unlike nullopt, so it causes no retry and the count stays
  // exact.
  s.getAllBabies = [&](auto done) {
    ++children;
    done(std::vector<std::shared_ptr<YQBabyModel>>{});
  };
  shell.launch();
  EXPECT_EQ(profiles, 1);
  EXPECT_EQ(children, 1);
  platform::NotificationCenter::defaultCenter().post(YQGlobalConfig::kSignInNotification);
  EXPECT_EQ(profiles, 1);  // queued, after the posting code
  shell.driver.advance(0.1);
  EXPECT_EQ(profiles, 2);
  EXPECT_EQ(children, 2);
  // A failed profile load still registers the push alias, without one.
  ASSERT_FALSE(shell.push->aliases().empty());
  EXPECT_FALSE(shell.push->aliases().back());
  EXPECT_TRUE(Shell::waitForAnswers());
}

// Through the application's own API classes, the loads reach the service and their answers
// reach the stored user, the stored children and the discovery marks.
TEST(YQMainViewController, LoadsGoThroughTheServiceCalls) {
  Shell shell;
  Shell::ranBefore();
  YQGlobalConfig::saveUserId("42");
  // The columnist query must carry this value as last_timestamp=9, which is checked on the
  // recorded request at the end.
  platform::UserDefaults::standard().setInteger("unreadColumnistTimestamp", 9);
  shell.service.on("GET", "/account/v1/userinfo",
                   platform::testing::FakeAnswer::json(
                       {{"userInfo", {{"user_id", "42"}, {"user_name", "妈妈"}}}}));
  shell.service.on("GET", "/account/v1/user/babies",
                   platform::testing::FakeAnswer::json(nlohmann::json::array(
                       {{{"baby_id", "7"}, {"name", "Lily"}, {"is_selected", "1"}}})));
  shell.service.on("GET", "/syw/v2/user/messages/unread/number",
                   platform::testing::FakeAnswer::json({{"number", 2}, {"user_avatar", "a.png"}}));
  shell.service.on("GET", "/syw/v2/circle/contents/unread/number",
                   platform::testing::FakeAnswer::json({{"number", 0}}));
  // A failed call leaves its mark off, just as the number 0 does for the reader club.
  shell.service.on("GET", "/syw/v2/column/contents/unread/number",
                   platform::testing::FakeAnswer::empty(500));
  YQMainViewController::services() = YQMainViewController::serviceCalls();
  shell.launch();
  // Returns once user and children are stored. The unread counts may still be on their way, so the
  // wait for all answers follows.
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([] {
    auto babies = YQGlobalConfig::getbabies();
    return YQGlobalConfig::user() && babies && !babies->empty();
  }));
  ASSERT_TRUE(Shell::waitForAnswers());
  shell.driver.advance(0.1);
  EXPECT_EQ(YQGlobalConfig::user()->user_name, "妈妈");
  EXPECT_EQ(YQGlobalConfig::getbabies()->front()->baby_id, "7");
  auto main = shell.main();
  EXPECT_TRUE(main->discoverVC()->hasUnreadMessage());
  EXPECT_FALSE(main->discoverVC()->hasUnreadReaderClub());
  EXPECT_FALSE(main->discoverVC()->hasUnreadColumnist());
  auto columnist = shell.service.requests("GET", "/syw/v2/column/contents/unread/number");
  ASSERT_EQ(columnist.size(), 1u);
  EXPECT_NE(columnist.front().target.find("last_timestamp=9"), std::string::npos);
}

// Another program holding the database's write lock costs the screens nothing they can feel:
// the start and each tab change wait on the store only a moment (counted by the store, not
// timed here), and the bookshelf, whose stored copy cannot be read, asks the service.
TEST(YQMainViewController, AHeldDatabaseKeepsTheStartAndTabChangesQuick) {
  Shell shell;
  Shell::ranBefore();
  YQGlobalConfig::saveUserId("42");
  auto& store = YQDBManager::manager();
  // Puts the application's own waiting time in place, so that the waits counted below are the real
  // ones.
  store.setBusyWaitForTesting(YQDBManager::kBusyWaitMilliseconds);
  // Written before the lock is taken and read back at the end, to show that the store recovers
  // with its content intact.
  ASSERT_TRUE(store.insertObject(YQDBObject(nlohmann::json("kept")), "k", "Other"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(store.databasePath().c_str(), &other), SQLITE_OK);
  // EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first statement that
  // needs it. It is held until the ROLLBACK below.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // What a person does not feel, for one command; a single wait on the file is seconds.
  constexpr long long kMomentMilliseconds = 500;
  // The store keeps a running total of its waits on the main queue; the difference before and
  // after is the share of this one command.
  auto waitedFor = [&](const std::function<void()>& command) {
    const long long before = store.mainQueueWaitedMilliseconds();
    command();
    return store.mainQueueWaitedMilliseconds() - before;
  };
  EXPECT_LE(waitedFor([&] { shell.launch(); }), kMomentMilliseconds);
  ASSERT_TRUE(shell.main());
  for (const char* tab : {"书架", "发现", "我的", "课堂", "书架"}) {
    SCOPED_TRACE(tab);
    // A failed ASSERT inside the lambda leaves only the lambda, so the loop goes on to the next
    // tab; the trace names the tab that failed.
    EXPECT_LE(waitedFor([&] {
                ASSERT_TRUE(shell.driver.tap(tab));
                shell.driver.advance(0.5);
              }),
              kMomentMilliseconds);
  }
  EXPECT_FALSE(shell.service.requests("GET", "/syw/v2/user/bookshelf").empty())
      << "the shelf the store cannot tell is asked of the service";
  // The lock has to go before the last read. While it is held, that read could yield the empty
  // fallback instead of the one stored row.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(store.objectForKey("k", "Other").valueOrEvenIfUnknown({}).size(), 1u);
}

TEST(YQMainViewController, AChildrenListThatDoesNotMapKeepsTheStoredChildren) {
  Shell shell;
  Shell::ranBefore();
  YQGlobalConfig::saveUserId("42");
  auto stored = std::make_shared<YQBabyModel>();
  stored->baby_id = "7";
  stored->name = "Lily";
  YQGlobalConfig::setBabies(std::vector{stored});
  std::atomic<int> asked = 0;
  // The second record has the number 5 where a name is text, so the answer is valid JSON but does
  // not map to children.
  shell.service.on("GET", "/account/v1/user/babies",
                   [&](const platform::testing::RecordedRequest&) {
                     ++asked;
                     return platform::testing::FakeAnswer::json(nlohmann::json::array(
                         {{{"baby_id", "7"}, {"name", "Lily"}}, {{"baby_id", "8"}, {"name", 5}}}));
                   });
  YQMainViewController::services() = YQMainViewController::serviceCalls();
  shell.launch();
  // The counter rises when the request arrives, so the answer still has to be waited for before
  // the stored children are checked.
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] { return asked > 0; }));
  ASSERT_TRUE(Shell::waitForAnswers());
  shell.driver.advance(0.1);
  ASSERT_TRUE(YQGlobalConfig::getbabies());
  ASSERT_EQ(YQGlobalConfig::getbabies()->size(), 1u);
  EXPECT_EQ(YQGlobalConfig::getbabies()->front()->baby_id, "7");
}

TEST(YQMainViewController, InvalidTokenAlertSwitchesRootAndKeepsTheUser) {
  Shell shell;
  Shell::ranBefore();
  YQGlobalConfig::saveUserId("42");
  shell.launch();
  platform::NotificationCenter::defaultCenter().post("com.syw.responseInvalidTokenNotification");
  shell.driver.advance(1);
  auto alert = shell.driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "令牌已过期");
  EXPECT_EQ(alert->message(), "您需要重新登录");
  EXPECT_TRUE(shell.driver.answerAlert("确定"));
  shell.driver.advance(1);
  EXPECT_TRUE(
      std::dynamic_pointer_cast<YQLogin_RegisterViewController>(shell.driver.visibleScreen()));
  // Only the root screen changes. The user id stays stored, so it cannot be used to tell that a
  // new sign-in is due.
  EXPECT_EQ(YQGlobalConfig::userId(), "42");
}

TEST(YQMainViewController, ChildrenReplacedOnlyByAnswersAndFailuresRetryWithGrowingDelay) {
  Shell shell;
  Shell::ranBefore();
  YQGlobalConfig::saveUserId("42");
  std::vector<double> attempts;
  // No value stands for a failed load. The hook reads this variable at each attempt, so the test
  // can change the answer between retries.
  std::optional<std::vector<std::shared_ptr<YQBabyModel>>> next;
  YQMainViewController::services().getAllBabies = [&](auto done) {
    attempts.push_back(platform::MainQueue::shared().now());
    done(next);
  };
  shell.launch();
  // The delays are 1 and then 2 seconds, giving attempts at 0, 1 and 3. The next is due at 7, well
  // after 3.5.
  shell.driver.advance(3.5);
  ASSERT_EQ(attempts.size(), 3u);  // at 0, 1 and 3
  EXPECT_DOUBLE_EQ(attempts[2] - attempts[1], 2 * (attempts[1] - attempts[0]));
  auto baby = std::make_shared<YQBabyModel>();
  baby->baby_id = "1";
  baby->name = "Ann";
  baby->is_selected = "1";
  next = std::vector{baby};
  // The delay has doubled to 4, so the next attempt comes at 3 + 4 = 7. Advancing to 7.5 just
  // passes it, and this time it is answered with a child.
  shell.driver.advance(4);
  ASSERT_TRUE(YQGlobalConfig::getbabies());
  EXPECT_EQ(YQGlobalConfig::getbabies()->size(), 1u);
  // The course map was reloaded: it reads the stored current child.
  ASSERT_TRUE(shell.main()->classroomVC()->currentBaby());
  EXPECT_EQ(shell.main()->classroomVC()->currentBaby()->baby_id, "1");
  auto count = attempts.size();
  // A failure with children stored keeps them and does not retry.
  next.reset();
  platform::NotificationCenter::defaultCenter().post("com.syw.babyInfoChangeNotification");
  // Long enough for several growing delays, so a retry would raise the count by more than the one
  // reload asked for.
  shell.driver.advance(100);
  EXPECT_EQ(attempts.size(), count + 1);
  EXPECT_EQ(YQGlobalConfig::getbabies()->size(), 1u);
}

struct RouteCase {
  std::string link;
  std::string screen;  // the class that opens; "" for none
};

TEST(YQMainViewController, RoutesOfTheLinkTable) {
  // A course link needs its course_id and an activity link needs a further path part; without them
  // nothing opens. For content details, type 2 selects the video screen and type 1 the plain one.
  const std::vector<RouteCase> cases = {
      {"syw://yw/main", ""},
      {"syw://yw/goods/info?id=1", ""},
      {"syw://yw/course?course_id=7", "YQClassroomCoursePageViewController"},
      {"syw://yw/course/preview?course_id=7", "YQClassroomCoursePageViewController"},
      {"syw://yw/course", ""},
      {"syw://yw/course?other=1", ""},
      {"syw://yw/content/detail?id=9&type=2", "YQContentVideoDetailViewController"},
      {"syw://yw/content/detail?id=9&type=1", "YQContentDetailViewController"},
      {"syw://yw/user/profile?user_id=5&baby_id=3", "YQUserHomepageViewController"},
      {"syw://yw/activity/x?redirect_url=https%3A%2F%2Fa.b%2Fc", "YQWebViewController"},
      {"syw://yw/activity?redirect_url=https%3A%2F%2Fa.b%2Fc", ""},
      {"syw://yw/unknown?id=1", ""},
  };
  for (const auto& c : cases) {
    // A fresh Shell for each link, so a screen pushed by one case cannot be taken for the result
    // of the next.
    Shell shell;
    Shell::ranBefore();
    YQGlobalConfig::saveUserId("42");
    shell.launch();
    shell.open(c.link);
    auto top = shell.app->currentDisplayController();
    if (c.screen.empty()) {
      // When nothing opens, the course map of the first tab is still in front.
      EXPECT_TRUE(std::dynamic_pointer_cast<YQClassroomCourseMapViewController>(top)) << c.link;
    } else {
      ASSERT_TRUE(top) << c.link;
      EXPECT_EQ(top->className(), c.screen) << c.link;
      EXPECT_TRUE(top->hidesBottomBarWhenPushed());
    }
    // With a main screen present the link is consumed even when it opens nothing, so it cannot
    // fire again later.
    EXPECT_FALSE(shell.app->opendURL()) << c.link;
  }
}

TEST(YQMainViewController, RouteDetails) {
  Shell shell;
  Shell::ranBefore();
  YQGlobalConfig::saveUserId("42");
  shell.launch();
  shell.open("syw://yw/course/preview?course_id=7");
  auto page = shell.shown<YQClassroomCoursePageViewController>();
  ASSERT_TRUE(page);
  // The preview link opens the same page class as the course link; the form value tells them
  // apart.
  EXPECT_EQ(page->form(), 3);
  EXPECT_EQ(page->courseId(), "7");
  // The second after going back lets the pop finish, so the next link is opened from the tab's
  // first screen.
  shell.driver.goBack();
  shell.driver.advance(1);
  // A type that is no number still opens the plain detail screen and leaves its type at 2,
  // although the text "2" itself selects the video screen.
  shell.open("syw://yw/content/detail?id=9&type=zz");
  auto detail = shell.shown<YQContentDetailViewController>();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->type(), 2);
  shell.driver.goBack();
  shell.driver.advance(1);
  shell.open("syw://yw/activity/1?redirect_url=https%3A%2F%2Fa.b%2Fc");
  auto web = shell.shown<YQWebViewController>();
  ASSERT_TRUE(web);
  // The link has no title, so the screen uses its default; the next link brings its own,
  // percent-encoded like the address.
  EXPECT_EQ(web->title(), "活动详情");
  EXPECT_EQ(web->requestUrl(), "https://a.b/c");
  shell.driver.goBack();
  shell.driver.advance(1);
  shell.open("syw://yw/activity/2?redirect_url=https%3A%2F%2Fa.b%2Fd&title=%E6%B4%BB%E5%8A%A8");
  web = shell.shown<YQWebViewController>();
  ASSERT_TRUE(web);
  EXPECT_EQ(web->title(), "活动");
  EXPECT_EQ(web->requestUrl(), "https://a.b/d");
  shell.driver.goBack();
  shell.driver.advance(1);
  // Not an address: the page opens with nothing to load.
  shell.open("syw://yw/activity/3?redirect_url=not%20an%20address");
  web = shell.shown<YQWebViewController>();
  ASSERT_TRUE(web);
  EXPECT_FALSE(web->requestUrl());
  EXPECT_TRUE(web->wkWebView()->loadedRequests().empty());
  shell.driver.goBack();
  shell.driver.advance(1);
  shell.open("syw://yw/user/profile?user_id=5%2F..&baby_id=3");
  auto profile = shell.shown<YQUserHomepageViewController>();
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->userId(), "5/..");  // a value, handed on as it is
  EXPECT_EQ(profile->babyId, "3");
}

TEST(YQMainViewController, EmptyPathWaitsAndALinkBeforeSignInWaitsForTheMainScreen) {
  Shell shell;
  Shell::ranBefore();
  // No user is stored, so there is no main screen yet to take the link.
  shell.launch();  // the sign-in landing screen
  shell.open("syw://yw/course?course_id=7");
  EXPECT_EQ(shell.app->opendURL(), "syw://yw/course?course_id=7");
  YQGlobalConfig::saveUserId("42");
  // A new main screen picks up the waiting link on its own and clears it; the link is not opened a
  // second time.
  shell.app->window()->setRootViewController(std::make_shared<YQMainViewController>());
  shell.driver.advance(1);
  EXPECT_TRUE(shell.shown<YQClassroomCoursePageViewController>());
  EXPECT_FALSE(shell.app->opendURL());

  // A link without a path is left waiting, unlike one with an unknown path, which is dropped.
  shell.open("syw://yw");
  EXPECT_EQ(shell.app->opendURL(), "syw://yw");
}

TEST(YQMainViewController, BookLinksOpenArticlesOrTheResultScreen) {
  struct Case {
    std::string link;
    std::vector<std::string> added;  // is_added of each book found
    std::string screen;
  };
  // The articles open directly only for an isbn link that finds exactly one book already added. No
  // book, several books, a book not yet added, or a channel link lead to the result screen.
  const std::vector<Case> cases = {
      {"syw://yw/qrcode/contents?isbn=978", {"1"}, "YQArticlesOfBookViewController"},
      {"syw://yw/qrcode/contents?isbn=978", {"0"}, "YQScanBookResultViewController"},
      {"syw://yw/qrcode/contents?isbn=978", {"1", "1"}, "YQScanBookResultViewController"},
      {"syw://yw/qrcode/contents?isbn=978", {}, "YQScanBookResultViewController"},
      {"syw://yw/qrcode/books?channel_id=4", {"1"}, "YQScanBookResultViewController"},
  };
  for (const auto& c : cases) {
    Shell shell;
    Shell::ranBefore();
    YQGlobalConfig::saveUserId("42");
    // The book service call answers the scan.
    nlohmann::json items = nlohmann::json::array();
    // The list starts as an array, so the case without books sends [] and not null.
    for (const auto& added : c.added) {
      items.push_back({{"is_added", added}, {"isbn_id", "978"}, {"goods_name", "Book"}});
    }
    shell.service.on("GET", "/syw/v2/scan",
                     platform::testing::FakeAnswer::json({{"book_exists", 1}, {"items", items}}));
    shell.launch();
    shell.open(c.link);
    // The target screen depends on the scan's answer, so the second spent in open() is not enough
    // by itself.
    ASSERT_TRUE(Shell::waitForAnswers());
    shell.driver.advance(1);
    auto top = shell.app->currentDisplayController();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->className(), c.screen) << c.link;
    auto scans = shell.service.requests("GET", "/syw/v2/scan");
    // Exactly one scan: the result screen must not ask again for what the link handling has
    // already fetched.
    ASSERT_EQ(scans.size(), 1u) << c.link;
    EXPECT_EQ(scans[0].target, c.link.find("channel_id") != std::string::npos
                                   ? "/syw/v2/scan?channel_id=4"
                                   : "/syw/v2/scan?isbn=978");
    // Null when the articles screen opened, which skips these checks. The result screen must know
    // what was scanned: type 1 with the channel id, or type 0 with the isbn.
    if (auto result = std::dynamic_pointer_cast<YQScanBookResultViewController>(top)) {
      bool byChannel = c.link.find("channel_id") != std::string::npos;
      EXPECT_EQ(result->scanType, byChannel ? 1 : 0);
      EXPECT_EQ(result->resultId, byChannel ? "4" : "978");
    }
  }
}

}  // namespace
