#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/PhotoAsset.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "publish/YQRecordAudioViewController.h"
#include "publish/YQRecordVideoViewController.h"

class YQWriteRecordNavView;
class YQWriteRecordViewController;

// A plain screen in a key window that makes a compose menu, against a local service, on the
// manual clock, with a photo library of `photoCount` pictures.
struct ComposeFixture {
  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::ViewController> screen = std::make_shared<platform::ViewController>();
  std::shared_ptr<platform::NavigationController> nav;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<YQWriteRecordNavView> menu;

  explicit ComposeFixture(platform::Size screenSize = {375, 667}, int photoCount = 12);
  ~ComposeFixture();

  void settle();
  // Runs the main queue until `done` holds (answers from other threads), then settles.
  bool waitFor(const std::function<bool()>& done);
  // The library's pictures, in order.
  std::vector<platform::PhotoAsset> photos() const;
  // The composer the screen presents now, if any.
  std::shared_ptr<YQWriteRecordViewController> composer() const;
  // A composer of `type` opened through the menu's hand-over, shown and laid out.
  std::shared_ptr<YQWriteRecordViewController> openComposer(long type);
  // The recorder the screen presents now, if any.
  template <class Recorder>
  std::shared_ptr<Recorder> recorderOf() const {
    auto shown = std::dynamic_pointer_cast<platform::NavigationController>(
        screen->presentedViewController());
    return shown && !shown->viewControllers().empty()
               ? std::dynamic_pointer_cast<Recorder>(shown->viewControllers().front())
               : nullptr;
  }
  // The title of the alert or sheet on top, "" when there is none.
  std::string alertTitle();
  std::vector<std::string> alertActions();
  std::filesystem::path photoFolder() const { return home.path() / "photos"; }
};
