/*
 * Puts a plain screen with a compose menu in a key window, over a local service and a folder of
 * generated pictures, and steers it to an open composer. The constructor fills process-wide state
 * (config, permissions, photo library) before it makes the menu, and the destructor clears the
 * photo folder and the permissions again, so two fixtures must not live at once. openComposer()
 * plays the user's part through the menu, and composer() then reads the result off the screen.
 * Between steps settle() runs queued work and the manual clock, while waitFor() also lets real
 * time pass for work on other threads.
 */
#include "ComposeFixture.h"

#include "WorkOnItsWay.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "publish/YQRecordAudioViewController.h"
#include "publish/YQRecordVideoViewController.h"
#include "publish/YQWriteRecordNavView.h"
#include "publish/YQWriteRecordViewController.h"

ComposeFixture::ComposeFixture(platform::Size screenSize, int photoCount) : driver(screenSize) {
  platform::Config::shared().set("service.production", service.baseURL());
  platform::Config::shared().set("service.test", service.baseURL());
  YQGlobalConfig::setProductionMode(false);
  YQGlobalConfig::saveUserId("1001");
  platform::Permissions::shared().reset();
  platform::ImagePickerController::resetSources();
  // The library lists its photos only to an application the user let in.
  platform::Permissions::shared().setPhotoLibrary(platform::AuthorizationStatus::Authorized);
  std::filesystem::create_directories(photoFolder());
  // Two digits keep the names in number order: p02.png sorts before p10.png, which p2.png would
  // not.
  for (int i = 0; i < photoCount; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "p%02d.png", i);
    platform::testing::MediaFixtures::writePng(photoFolder() / name, 40, 30,
                                               std::vector<std::uint8_t>(40 * 30 * 3, 90));
  }
  platform::PhotoLibrary::shared().setFolder(photoFolder());
  nav = platform::NavigationController::make(screen);
  window = std::make_shared<platform::Window>(platform::Rect{{0, 0}, screenSize});
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  menu = std::make_shared<YQWriteRecordNavView>(screen);
  settle();
}

ComposeFixture::~ComposeFixture() {
  // A shown menu and its window hold each other until the menu is dismissed.
  menu->dismiss();
  // Gives work that the dismissal put on a delay its turn while the menu and window still exist.
  driver.advance(1);
  for (const auto& shown : platform::Application::shared().windows()) shown->setHidden(true);
  platform::PhotoLibrary::shared().setFolder(std::nullopt);
  platform::Permissions::shared().reset();
  // Members are destroyed only after this body, so tasks still queued here can use them.
  platform::MainQueue::shared().runUntilIdle();
}

void ComposeFixture::settle() {
  // The queue runs on both sides of the clock step, because a timer that fires may queue work of
  // its own.
  platform::MainQueue::shared().runUntilIdle();
  driver.advance(1);
  platform::MainQueue::shared().runUntilIdle();
  driver.settle();
}

bool ComposeFixture::waitFor(const std::function<bool()>& done) {
  // Real seconds for what runs off the main queue (photos read and scaled, movies exported,
  // calls to the local service), which a loaded machine stretches; the manual clock moves on only
  // once none of it is in flight, so a step that comes after a delay (a dismissal, a hand-over) is
  // reached without waiting out the real-time limit, and no time-out passes under work still
  // running.
  constexpr int kClockSteps = 30;
  for (int step = 0; step < kClockSteps && !done(); ++step) {
    if (platform::MainQueue::shared().runUntil(done, 0.05)) break;
    if (!waitUntilNothingOnItsWay(service, done, 60)) break;
    if (done()) break;
    driver.advance(1);
  }
  // Taken before settling: a condition that first comes true during settle() still counts as a
  // miss, and one that settle() undoes counts as held.
  const bool held = done();
  settle();
  return held;
}

std::vector<platform::PhotoAsset> ComposeFixture::photos() const {
  return platform::PhotoLibrary::shared().fetchAssets(platform::PhotoAsset::Kind::Image);
}

std::shared_ptr<YQWriteRecordViewController> ComposeFixture::composer() const {
  auto shown =
      std::dynamic_pointer_cast<platform::NavigationController>(screen->presentedViewController());
  if (!shown || shown->viewControllers().empty()) return nullptr;
  // Looks at the bottom of the stack, so the composer is found even with other screens pushed on
  // it.
  return std::dynamic_pointer_cast<YQWriteRecordViewController>(shown->viewControllers().front());
}

std::shared_ptr<YQWriteRecordViewController> ComposeFixture::openComposer(long type) {
  platform::Permissions::shared().setPhotoLibrary(platform::AuthorizationStatus::Authorized);
  // Types 0, 1 and 2 are text, pictures and video; any other value takes the audio branch. Null
  // comes back when the expected picker or recorder did not appear.
  switch (type) {
    case 0:
      menu->show();
      settle();
      driver.tap(std::shared_ptr<platform::View>(menu->textButton()));
      break;
    case 1: {
      menu->showForPicture();
      settle();
      driver.answerAlert("从相册选择");
      waitFor([this] { return screen->presentedViewController() != nullptr; });
      auto picker = std::dynamic_pointer_cast<platform::PhotoPickerController>(
          screen->presentedViewController());
      if (!picker) return nullptr;
      // Needs a library of at least three pictures; the fixture makes twelve unless told
      // otherwise.
      for (int i = 0; i < 3; ++i) picker->toggle(photos()[i].localIdentifier);
      picker->finish();
      break;
    }
    case 2: {
      const auto movie = home.path() / "movie.mp4";
      platform::testing::MediaFixtures::writeMp4(movie, 3);
      menu->showForVideo();
      settle();
      platform::Permissions::shared().setCamera(platform::AuthorizationStatus::Authorized);
      driver.answerAlert("拍摄");
      settle();
      auto recorder = recorderOf<YQRecordVideoViewController>();
      if (!recorder) return nullptr;
      // Reports the prepared movie in the recorder's name, so nothing is filmed; the text matches
      // its length of 3.
      menu->didRecordVideoViewController(*recorder, movie, "00:03");
      break;
    }
    default: {
      const auto take = home.path() / "take.mp3";
      platform::testing::MediaFixtures::writeMp3(take, 2);
      menu->showForAudio();
      settle();
      auto recorder = recorderOf<YQRecordAudioViewController>();
      if (!recorder) return nullptr;
      menu->didRecordAudioViewController(*recorder, take, "00:02");
      break;
    }
  }
  settle();
  return composer();
}

std::string ComposeFixture::alertTitle() {
  auto alert = driver.visibleAlert();
  // An alert without a title gives the same "" as no alert.
  return alert && alert->title() ? *alert->title() : std::string();
}

std::vector<std::string> ComposeFixture::alertActions() {
  std::vector<std::string> titles;
  if (auto alert = driver.visibleAlert()) {
    for (const auto& action : alert->actions()) titles.push_back(action->title());
  }
  return titles;
}
