/*
 * Follows application and device changes through the shared notification center, and checks which
 * orientations a window may show. Observers append to a local list or bump a local counter, which
 * the tests compare after driving the application or device directly. The application,
 * notification center and current device are shared objects, so each test first creates a TestHome
 * and then a ScreenDriver. Allowed orientations are bit masks, and the result depends on the
 * screen on display as well as on the delegate.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Device.h"
#include "platform/base/NotificationCenter.h"
#include "platform/driver/ScreenDriver.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// A full-screen video page that may turn sideways.
class VideoScreen : public ViewController {
 public:
  unsigned supportedInterfaceOrientations() const override {
    return OrientationPortrait | OrientationLandscapeLeft | OrientationLandscapeRight;
  }
};

// Permits every orientation at application level, so that any narrowing seen in the tests comes
// from the screen.
class AllOrientations : public ApplicationDelegate {
 public:
  unsigned supportedInterfaceOrientations(Application&, const std::shared_ptr<Window>&) override {
    return OrientationAll;
  }
};

}  // namespace

TEST(ApplicationNoticesTest, LifeCycleChangesArePostedAfterTheDelegateHearsThem) {
  platform::testing::TestHome home;
  ScreenDriver driver;
  std::vector<std::string> heard;
  for (const char* name :
       {Application::kDidBecomeActiveNotification, Application::kWillResignActiveNotification,
        Application::kDidEnterBackgroundNotification,
        Application::kWillEnterForegroundNotification}) {
    // Observers must be in place before launch(), which already posts the first notice. All four
    // names feed the same list, so it records the order across names and not just counts.
    NotificationCenter::defaultCenter().addObserver(
        name, [&heard](const Notification& n) { heard.push_back(n.name); });
  }
  auto& app = Application::shared();
  app.launch(std::make_shared<AllOrientations>());
  app.enterBackground();
  app.enterForeground();
  // Four names give five entries, because becoming active is posted both at launch and on the
  // return from the background.
  EXPECT_EQ(heard, (std::vector<std::string>{Application::kDidBecomeActiveNotification,
                                             Application::kWillResignActiveNotification,
                                             Application::kDidEnterBackgroundNotification,
                                             Application::kWillEnterForegroundNotification,
                                             Application::kDidBecomeActiveNotification}));
}

TEST(ApplicationNoticesTest, TurningTheDeviceIsPostedAndScreensSayWhereTheyMayTurn) {
  platform::testing::TestHome home;
  ScreenDriver driver;
  Application::shared().setDelegate(std::make_shared<AllOrientations>());
  int turns = 0;
  NotificationCenter::defaultCenter().addObserver(Device::kOrientationDidChangeNotification,
                                                  [&turns](const Notification&) { ++turns; });
  auto& device = Device::current();
  EXPECT_EQ(device.orientation(), DeviceOrientation::Portrait);
  device.setOrientation(DeviceOrientation::LandscapeLeft);
  device.setOrientation(DeviceOrientation::LandscapeLeft);  // no change, no notice
  EXPECT_EQ(turns, 1);
  EXPECT_EQ(device.orientation(), DeviceOrientation::LandscapeLeft);

  platform::testing::ShownScreen plain(std::make_shared<ViewController>());
  // The delegate allows all orientations, yet a plain view controller brings the answer down to
  // portrait.
  EXPECT_EQ(Application::shared().shownOrientations(plain.window()), OrientationPortrait);
  // Once pushed, the video screen decides the mask for the same window; settle() runs before the
  // mask is read again.
  plain.navigation()->pushViewController(std::make_shared<VideoScreen>(), false);
  driver.settle();
  EXPECT_EQ(Application::shared().shownOrientations(plain.window()),
            OrientationPortrait | OrientationLandscapeLeft | OrientationLandscapeRight);
  // Creating another TestHome puts the shared device back to portrait, and the reference taken
  // earlier sees the reset.
  platform::testing::TestHome fresh;
  EXPECT_EQ(device.orientation(), DeviceOrientation::Portrait);
}
