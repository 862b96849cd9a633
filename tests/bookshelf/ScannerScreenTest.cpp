/*
 * Checks the scanner screen itself, apart from the codes it reads: the mask around its window, the
 * camera permission, the start and stop of the session, the sweeping line and the refocusing.
 * Where permission or device matter, the tests set them before they open the scanner. Time is
 * moved by hand on the main queue's clock, so delays can be checked just before and just after
 * they end. Work on the session queue is waited for before the camera is read.
 */
#include <gtest/gtest.h>

#include "ScanFixture.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/media/CaptureDevice.h"
#include "platform/testing/MediaControls.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"

using platform::AuthorizationStatus;
using platform::Rect;

namespace {

platform::CaptureDevicePtr backCamera() {
  return platform::CaptureDevice::cameraAt(platform::DevicePosition::Back);
}

// The four layers must cover all but the window, without gap or overlap. Top and bottom run over
// the full width, left and right only over the window's height. With bounds 375 wide and a window
// of 255, for example, x is 60, the left layer is 60 wide, and the right one starts at 315 and is
// 60 wide too.
TEST(ScannerScreenTest, TheMaskLeavesTheWindowClearBelowTheTitle) {
  ScanFixture f;
  auto scanner = f.openScanner();
  EXPECT_EQ(scanner->title(), "二维码/条码");
  const Rect window = scanner->frameView()->frame();
  const auto bounds = scanner->qrPreviewView()->bounds();
  EXPECT_EQ(bounds.size, scanner->view()->bounds().size);
  EXPECT_EQ(window.origin.y, scanner->topLayoutGuideLength() + 100);
  EXPECT_DOUBLE_EQ(window.origin.x + window.size.width / 2, bounds.size.width / 2);
  const double x = window.origin.x, y = window.origin.y;
  const double w = window.size.width, h = window.size.height;
  auto view = scanner->qrPreviewView();
  EXPECT_EQ(view->topLayer()->frame(), Rect(0, 0, bounds.size.width, y));
  EXPECT_EQ(view->leftLayer()->frame(), Rect(0, y, x, h));
  EXPECT_EQ(view->bottomLayer()->frame(),
            Rect(0, y + h, bounds.size.width, bounds.size.height - (y + h)));
  EXPECT_EQ(view->rightLayer()->frame(), Rect(x + w, y, bounds.size.width - (x + w), h));
  // The label sits 12 under the window, as wide as it.
  const Rect label = scanner->descLabel()->frame();
  EXPECT_EQ(label.origin.y, y + h + 12);
  EXPECT_EQ(label.origin.x, x);
  EXPECT_EQ(label.size.width, w);
  EXPECT_TRUE(f.driver.findText(YQDiscoverScanViewController::kDescription));
  // Both lines of the instruction fit the window's width, whole.
  auto desc = scanner->descLabel();
  // The text is laid out again with the label's own font, width and line limit, so a longer
  // instruction or a narrower window fails here.
  const auto text = platform::TextMetrics::layout(desc->text(), desc->font(), label.size.width,
                                                  desc->numberOfLines());
  EXPECT_EQ(text.lines.size(), 2u);
  EXPECT_FALSE(text.truncated);
  EXPECT_EQ(f.driver.dump(desc).find("truncated"), std::string::npos) << f.driver.dump(desc);
  // On the narrowest phone the window still leaves a margin at each side.
  EXPECT_LE(w, 320 - 2 * 20);
}

// An open question, once allowed, ends as if permission had been there from the start. Of the
// three rows without scanning, only Denied brings the dialog that leads to the settings.
TEST(ScannerScreenTest, EachPermissionStateLeadsWhereItShould) {
  struct Case {
    AuthorizationStatus status;
    bool userAllows;
    bool scans;
    bool alert;
  };
  const std::vector<Case> cases = {
      {AuthorizationStatus::Authorized, true, true, false},
      {AuthorizationStatus::NotDetermined, true, true, false},
      {AuthorizationStatus::NotDetermined, false, false, false},
      {AuthorizationStatus::Restricted, true, false, false},
      {AuthorizationStatus::Denied, true, false, true},
  };
  for (const auto& c : cases) {
    // The last digit is userAllows, which keeps the two NotDetermined rows apart in the trace.
    SCOPED_TRACE(static_cast<int>(c.status) * 10 + c.userAllows);
    ScanFixture f;
    platform::Permissions::shared().setCamera(c.status);
    platform::Permissions::shared().setUserAllows(c.userAllows);
    auto scanner = f.openScanner();
    // The answer to the question comes on another thread.
    if (c.status == AuthorizationStatus::NotDetermined && c.userAllows) {
      // Only an allowed question is waited for; after a refusal there is no running session to
      // wait for.
      platform::MainQueue::shared().runUntil(
          [&] { return scanner->captureSession()->isRunning(); });
      f.settle();
    }
    EXPECT_EQ(scanner->captureSession()->isRunning(), c.scans);
    EXPECT_EQ(scanner->lineTimer() != nullptr, c.scans);
    auto alert = f.driver.visibleAlert();
    EXPECT_EQ(alert != nullptr, c.alert);
    if (!alert) continue;
    EXPECT_EQ(alert->title(), "请到“设置-隐私-相机”选项中，允许书芽屋访问你的相机。");
    ASSERT_TRUE(f.driver.answerAlert("设置"));
    f.settle();
    EXPECT_EQ(platform::Application::shared().openedURLs(),
              (std::vector<std::string>{platform::Application::kOpenSettingsURL}));
    // Again at the next appearance.
    auto other = std::make_shared<platform::ViewController>();
    f.nav->pushViewController(other, false);
    f.settle();
    f.nav->popViewController(false);
    f.settle();
    EXPECT_TRUE(f.driver.visibleAlert());
  }
}

TEST(ScannerScreenTest, ACameraThatCannotBeOpenedIsToldAndNothingIsScanned) {
  ScanFixture f;
  platform::testing::MediaControls::setDeviceRefusesInput(backCamera(), true);
  auto scanner = f.openScanner();
  auto alert = f.driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "相机初始化失败！");
  EXPECT_TRUE(scanner->captureSession()->inputs().empty());
  // The indicator must be gone while the dialog is still up, not just after it is answered.
  EXPECT_FALSE(scanner->activityIndicatior());
  ASSERT_TRUE(f.driver.answerAlert("确定"));
  f.settle();
  EXPECT_FALSE(scanner->activityIndicatior());
}

// The default rectangle stands until 0.5 s after the start: it is still there at 0.45 s and
// replaced at 0.55 s.
TEST(ScannerScreenTest, TheWindowLimitsReadingOnlyHalfASecondAfterTheStart) {
  ScanFixture f;
  auto scanner = f.openScanner();
  ASSERT_TRUE(scanner->metadataOutput());
  EXPECT_EQ(scanner->metadataOutput()->rectOfInterest(), platform::NormalizedRect{});
  EXPECT_EQ(scanner->metadataOutput()->metadataObjectTypes(), YQScanQRViewController::codeTypes());
  f.driver.advance(0.45);
  EXPECT_EQ(scanner->metadataOutput()->rectOfInterest(), platform::NormalizedRect{});
  f.driver.advance(0.1);
  // The window is in view coordinates while the output wants its own normalised ones, so the
  // preview layer converts it. Checking below that the result is not the default rectangle keeps
  // the comparison from passing when both are unset.
  const auto expected =
      scanner->qrPreviewView()->previewLayer()->metadataOutputRectOfInterestForRect(
          scanner->frameView()->frame());
  EXPECT_EQ(scanner->metadataOutput()->rectOfInterest(), expected);
  EXPECT_NE(expected, platform::NormalizedRect{});
}

TEST(ScannerScreenTest, ScanningFollowsAppearanceWithoutDoublingTheLineOrTheIndicator) {
  ScanFixture f;
  auto scanner = f.openScanner();
  EXPECT_TRUE(scanner->captureSession()->isRunning());
  EXPECT_FALSE(scanner->activityIndicatior());
  const auto timer = scanner->lineTimer();
  ASSERT_TRUE(timer);
  // A second set-up (another appearance without a disappearance) keeps the one timer.
  scanner->viewDidAppear(false);
  f.settle();
  EXPECT_EQ(scanner->lineTimer(), timer);
  EXPECT_EQ(scanner->captureSession()->inputs().size(), 1u);
  EXPECT_EQ(scanner->captureSession()->outputs().size(), 1u);

  f.nav->pushViewController(std::make_shared<platform::ViewController>(), false);
  f.settle();
  EXPECT_FALSE(scanner->captureSession()->isRunning());
  EXPECT_FALSE(scanner->lineTimer());
  f.nav->popViewController(false);
  f.settle();
  EXPECT_TRUE(scanner->captureSession()->isRunning());
  EXPECT_TRUE(scanner->lineTimer());
  EXPECT_EQ(scanner->captureSession()->outputs().size(), 1u);
  // The accessor can be empty while an old indicator still lies in the view, so the subviews
  // themselves are counted.
  int indicators = 0;
  for (const auto& view : scanner->view()->subviews()) {
    if (std::dynamic_pointer_cast<platform::ActivityIndicator>(view)) ++indicators;
  }
  EXPECT_EQ(indicators, 0);
}

TEST(ScannerScreenTest, TheLineSweepsTheWindowAndStartsAgain) {
  ScanFixture f;
  auto scanner = f.openScanner();
  auto& queue = platform::MainQueue::shared();
  // The clock alone, without a layout pass that would put the line back in place.
  queue.advance(1.5);
  const Rect start = scanner->lineView()->frame();
  const double height = scanner->frameView()->frame().size.height;
  EXPECT_EQ(start.origin.y, 20);
  // The timer fires every 1.6 s; each sweep takes 1.5 s and jumps back.
  queue.advance(0.1);
  // The first firing at 1.6 s sets the end position at once, as an animated frame takes its final
  // value when the animation begins. With a window 240 high that is 20 + 240 - 40 = 220, which is
  // 20 above the lower edge.
  EXPECT_EQ(scanner->lineView()->frame().origin.y, start.origin.y + height - 40);
  queue.advance(1.4);
  EXPECT_EQ(scanner->lineView()->frame().origin.y, start.origin.y + height - 40);
  // 1.6 + 1.5 = 3.1 s: the sweep is over and the line is back, 0.1 s before the timer fires again
  // at 3.2 s.
  queue.advance(0.1);
  EXPECT_EQ(scanner->lineView()->frame(), start);
}

TEST(ScannerScreenTest, RefocusingCentresTheCameraAndAFailedLockIsOnlyLogged) {
  ScanFixture f;
  std::vector<std::string> lines;
  platform::Log::setSink(
      [&lines](platform::LogLevel, const std::string& line) { lines.push_back(line); });
  auto scanner = f.openScanner();
  auto camera = backCamera();
  platform::testing::MediaControls::postSubjectAreaDidChange();
  // The focus work runs on the session queue; an empty block run there with sync returns once the
  // work queued before it is done.
  scanner->sessionQueue()->sync([] {});
  EXPECT_EQ(camera->focusPointOfInterest(), (platform::CaptureDevice::UnitPoint{0.5, 0.45}));
  EXPECT_EQ(camera->exposurePointOfInterest(), (platform::CaptureDevice::UnitPoint{0.5, 0.45}));
  EXPECT_EQ(camera->focusMode(), platform::FocusMode::ContinuousAutoFocus);
  EXPECT_FALSE(camera->isSubjectAreaChangeMonitoringEnabled());

  // Puts values on the camera that differ from those of a refocus and turns the monitoring on, so
  // that the checks below can tell that the failed lock changed nothing. It must finish before the
  // lock is made to fail.
  scanner->focusWithMode(platform::FocusMode::Locked, platform::ExposureMode::Locked, {0.1, 0.2},
                         true);
  scanner->sessionQueue()->sync([] {});
  platform::testing::MediaControls::setDeviceLockFails(camera, true);
  platform::testing::MediaControls::postSubjectAreaDidChange();
  scanner->sessionQueue()->sync([] {});
  // The sink refers to the local vector, so it is taken out before the test ends.
  platform::Log::setSink(nullptr);
  EXPECT_EQ(camera->focusPointOfInterest(), (platform::CaptureDevice::UnitPoint{0.1, 0.2}));
  EXPECT_TRUE(camera->isSubjectAreaChangeMonitoringEnabled());
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("Could not lock device for configuration: ");
  }));
}

}  // namespace
