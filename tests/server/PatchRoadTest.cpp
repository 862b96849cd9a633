// The patch road as scripts/run --patch takes it: the sample service offers a sample script
// signed with the sample test key; only a configuration naming the test public key accepts it.
#include <fstream>
#include <sstream>

#include "SampleServiceWorld.h"
#include "classroom/YQClassroomMainViewController.h"
#include "classroom/YQClassroomOfferCourseListViewController.h"
#include "classroom/YQClassroomOfferCoursePageController.h"
#include "classroom/YQClassroomViewController.h"
#include "platform/base/MainQueue.h"
#include "platform/base/UserDefaults.h"
#include "platform/services/PatchScriptEngine.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "records/YQOfferCourseModel.h"
#include "server/PatchOffer.h"
#include "server/ServiceCrypto.h"
#include "service/YQHotFixApi.h"
#include "shell/YQAppLauncher.h"
#include "shell/YQHotFix.h"
#include "shell/YQMainViewController.h"
#include "shell/YQPatchScreens.h"
#include "shell/YQRSAManager.h"

namespace servertest {
namespace {

std::filesystem::path sampleFolder() {
  return sywservice::ServiceOptions::defaultResourcesDir() / "sample";
}

// The file is read in binary mode so that its bytes stay as stored, since the digest and the
// signature are taken over exactly these bytes. A file that cannot be opened gives an empty string
// here, not an error.
std::string sampleText(const std::string& name) {
  std::ifstream in(sampleFolder() / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class PatchRoadTest : public SampleServiceWorld {
 protected:
  // An open asked for before a main tab screen exists is kept outside any one screen, so one left
  // by an earlier test would act on this test's screen.
  PatchRoadTest() { YQMainViewController::resetWaitingOpensForTesting(); }
  ~PatchRoadTest() override {
    // Every call of the screens shown is answered before the screens go.
    platform::testing::ServiceAnswers::wait();
    // The window goes first and the queue is drained after it, so that work posted by the closing
    // screens runs now, while the base fixture's members still exist.
    if (window) window->setHidden(true);
    window.reset();
    platform::MainQueue::shared().runUntilIdle();
    YQMainViewController::resetWaitingOpensForTesting();
    // The configuration and the key manager are shared by the whole process, so a key set by
    // trustTestKey would stay in force for the next test. The setting has to change before the
    // load that reads it.
    platform::Config::shared().set(YQRSAManager::kPublicKeySetting, "");
    YQRSAManager::manager().loadPublicKey();
  }

  // A failed assertion here leaves only this helper: the calling test is marked failed but runs
  // on.
  void trustTestKey() {
    platform::Config::shared().set(YQRSAManager::kPublicKeySetting,
                                   sampleText(sywservice::PatchOffer::kPublicKeyFile));
    ASSERT_TRUE(YQRSAManager::manager().loadPublicKey());
  }

  // The service takes up the name when it starts, so setting the member without the restart would
  // offer nothing new.
  void offer(const std::string& name) {
    patch = name;
    restart();
  }

  nlohmann::json updateAnswer() {
    YQHotFixApi api;
    return ask1<nlohmann::json>([&](auto done) { api.checkPatchUpdate(done); });
  }

  // The main tab screen of a signed-in sample user, shown in the key window.
  std::shared_ptr<YQMainViewController> showMainScreen() {
    auto main = std::make_shared<YQMainViewController>();
    // Held by the fixture, not by this function, so that the screen stays shown after the return
    // until the destructor takes it down.
    window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 667});
    window->setRootViewController(main);
    window->makeKeyAndVisible();
    // Tests look at the screen's tabs as soon as this returns, so an open that was waiting for the
    // screen must have been carried out by then.
    platform::MainQueue::shared().runUntilIdle();
    return main;
  }

  // The bottom controller of the first tab's stack, or null when that tab holds no navigation
  // controller. The screen must have at least one tab.
  static std::shared_ptr<platform::ViewController> firstTabRoot(YQMainViewController& main) {
    auto nav =
        std::dynamic_pointer_cast<platform::NavigationController>(main.viewControllers().front());
    return nav ? nav->viewControllers().front() : nullptr;
  }

  std::shared_ptr<platform::Window> window;
};

TEST_F(PatchRoadTest, WithoutAPatchTheUpdateQueryFindsNothing) {
  EXPECT_FALSE(updateAnswer().contains("version"));
}

TEST_F(PatchRoadTest, TheServiceOffersTheScriptSignedWithTheTestKey) {
  offer("classroom-home");
  auto answer = updateAnswer();
  EXPECT_EQ(answer["version"], "1");
  EXPECT_EQ(answer["pre_version"], sywservice::PatchOffer::kAnyBuild);
  ASSERT_TRUE(answer["url"].is_string());
  EXPECT_EQ(answer["url"], service->baseURL() + "/patch/classroom-home.js");
  const std::string script = sampleText("patches/classroom-home.js");
  // The signature covers the hexadecimal MD5 text of the script, not the script itself, so the
  // check needs the same digest of the same bytes.
  const std::string digest = sywservice::ServiceCrypto::md5Hex(script);
  // The shipped key refuses it; the test key accepts it.
  EXPECT_FALSE(YQRSAManager::manager().verifyString(digest, answer["rsa"].get<std::string>()));
  trustTestKey();
  EXPECT_TRUE(YQRSAManager::manager().verifyString(digest, answer["rsa"].get<std::string>()));
}

TEST_F(PatchRoadTest, AnUnknownScriptNameStopsTheService) {
  patch = "../config";
  EXPECT_THROW(restart(), std::runtime_error);
  patch = "no-such-script";
  EXPECT_THROW(restart(), std::runtime_error);
  // The failed starts leave the name set, so it is cleared before the restart that gives the
  // fixture a running service again.
  patch.reset();
  restart();
}

TEST_F(PatchRoadTest, TheShippedConfigurationDeletesATestSignedScript) {
  const std::string script = sampleText("patches/classroom-home.js");
  // An output stream creates no folders: without this the write would fail silently and the last
  // expectation would hold with no script ever stored.
  std::filesystem::create_directories(YQHotFix::jsLocalPath().parent_path());
  // The stream is a temporary, closed at the end of this statement, so the whole script is on disk
  // before it is read back.
  std::ofstream(YQHotFix::jsLocalPath(), std::ios::binary) << script;
  YQHotFix hotFix;
  hotFix.saveSignString(
      sywservice::PatchOffer::sign(sywservice::ServiceCrypto::md5Hex(script),
                                   sampleText(sywservice::PatchOffer::kPrivateKeyFile)));
  // This call both refuses the script and removes it, so the check for the file has to come after
  // it.
  EXPECT_FALSE(hotFix.sourceString());
  EXPECT_FALSE(std::filesystem::exists(YQHotFix::jsLocalPath()));
}

TEST_F(PatchRoadTest, TheTestScriptOpensTheClassroomHomeAsTheFirstTabsRoot) {
  offer("classroom-home");
  trustTestKey();
  ASSERT_TRUE(signIn().contains("token"));
  YQPatchScreens::registerScreens();
  auto main = showMainScreen();
  // Taken before the update, to show below that the tab keeps the very same bar item when its root
  // is replaced.
  auto item = main->viewControllers().front()->tabBarItem();
  YQHotFix hotFix;
  hotFix.checkUpdate();
  // checkUpdate returns before the script has run, so the main queue is run until the home appears
  // or the limit is reached.
  ASSERT_TRUE(
      platform::MainQueue::shared().runUntil([&] { return main->classroomHome() != nullptr; }, 20));
  EXPECT_EQ(firstTabRoot(*main), main->classroomHome());
  EXPECT_EQ(main->viewControllers().front()->tabBarItem(), item);
  EXPECT_EQ(main->viewControllers().size(), 4u);
  // The script is installed: it opens the home again at the next launch.
  EXPECT_TRUE(hotFix.sourceString());
}

TEST_F(PatchRoadTest, AnEarlyOpenWaitsForTheMainTabScreenAndOtherNamesOpenNothing) {
  YQPatchScreens::registerScreens();
  auto& engine = platform::PatchScriptEngine::shared();
  // True although no main tab screen exists yet: the open is accepted and kept. The screen shown
  // later gets its classroom home from this call alone.
  EXPECT_TRUE(engine.openScreen(YQPatchScreens::kClassroomHome));
  EXPECT_FALSE(engine.openScreen("YQClassroomCourseMapViewController"));
  EXPECT_FALSE(engine.openScreen("YQBookListViewController"));
  ASSERT_TRUE(signIn().contains("token"));
  auto main = showMainScreen();
  ASSERT_TRUE(main->classroomHome());
  EXPECT_EQ(firstTabRoot(*main), main->classroomHome());

  // The channel classroom goes on the selected tab with the navigation bar shown.
  EXPECT_TRUE(engine.openScreen(YQPatchScreens::kChannelClassroom));
  platform::MainQueue::shared().runUntilIdle();
  auto nav =
      std::dynamic_pointer_cast<platform::NavigationController>(main->selectedViewController());
  ASSERT_TRUE(nav);
  auto top = std::dynamic_pointer_cast<YQClassroomViewController>(nav->topViewController());
  ASSERT_TRUE(top);
  EXPECT_TRUE(top->hidesBottomBarWhenPushed());
  EXPECT_FALSE(nav->isNavigationBarHidden());
}

}  // namespace
}  // namespace servertest

namespace servertest {
namespace {

TEST_F(PatchRoadTest, TheOfferedCourseScriptPushesCourse101AndOtherValuesOpenNothing) {
  YQPatchScreens::registerScreens();
  auto& engine = platform::PatchScriptEngine::shared();
  // The text "101" and the list [101] both carry the number of the course opened below and are
  // still refused, so the form of the value counts, not just its content.
  for (const nlohmann::json& refused : {nlohmann::json(), nlohmann::json("101"),
                                        nlohmann::json::array({101}), nlohmann::json(true)}) {
    SCOPED_TRACE(refused.dump());
    // No main tab screen exists yet, and an accepted open would wait and return true, so false
    // means the value itself was turned down.
    EXPECT_FALSE(engine.openScreen(YQPatchScreens::kOfferCourse, refused));
  }
  offer("offered-course");
  trustTestKey();
  ASSERT_TRUE(signIn().contains("token"));
  auto main = showMainScreen();
  YQHotFix hotFix;
  hotFix.checkUpdate();
  auto nav =
      std::dynamic_pointer_cast<platform::NavigationController>(main->selectedViewController());
  ASSERT_TRUE(nav);
  std::shared_ptr<YQClassroomOfferCoursePageController> pages;
  ASSERT_TRUE(platform::MainQueue::shared().runUntil(
      [&] {
        // The cast gives null while another controller is on top, so each pass looks again. The
        // wait ends only when the list has its four page views, and pages then stays set for the
        // checks below.
        pages = std::dynamic_pointer_cast<YQClassroomOfferCoursePageController>(
            nav->topViewController());
        return pages && pages->listController() && pages->listController()->pageViews().size() == 4;
      },
      20));
  EXPECT_EQ(pages->offerCourse()->course_id, "101");
  EXPECT_EQ(pages->offerCourse()->content_count, 4);
  EXPECT_TRUE(pages->hidesBottomBarWhenPushed());
  // Unlike the channel classroom, which keeps the navigation bar, this screen hides it.
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_FALSE(pages->backgroundView()->image()) << "the blur alone";
}

}  // namespace
}  // namespace servertest
