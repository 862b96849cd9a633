/*
 * Checks that losing the network raises an alert and that the monitor reports the right
 * reachability and network name. Tests set a simulated status on the shared reachability monitor,
 * then run the main queue so that the change is delivered and the alert presented. The alert is
 * found through the root view controller of a window that the fixture makes key. Both the
 * reachability monitor and the application are shared, so they are reset around each test.
 */
#include <gtest/gtest.h>

#include "foundation/YQNetMonitor.h"
#include "platform/base/MainQueue.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using platform::MainQueue;
using platform::ReachabilityMonitor;
using Status = platform::ReachabilityMonitor::Status;

class YQNetMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReachabilityMonitor::shared().resetForTesting();
    platform::Application::shared().resetForTesting();
    // Gives the alert somewhere to appear: shownAlert looks at what this window's root controller
    // presents, so without a visible key window the tests would have nothing to find.
    window = std::make_shared<platform::Window>(platform::Display::main().bounds());
    window->setRootViewController(std::make_shared<platform::ViewController>());
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    ReachabilityMonitor::shared().resetForTesting();
    platform::Application::shared().resetForTesting();
  }

  // The status change is handled on the main queue, so the queue is drained before returning and
  // callers can check the result at once.
  void simulate(Status status) {
    ReachabilityMonitor::shared().setSimulatedStatus(status);
    MainQueue::shared().runUntilIdle();
  }
  // Gives null both when nothing is presented and when what is presented is not an alert.
  std::shared_ptr<platform::AlertController> shownAlert() const {
    return std::dynamic_pointer_cast<platform::AlertController>(
        window->rootViewController()->presentedViewController());
  }
  void closeAlert() {
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_TRUE(alert->choose(alert->actions()[0]));
    // Closing is not finished when choose returns. Moving the queue's clock forward lets it
    // complete, and a later shownAlert then cannot pick up the old alert by mistake.
    MainQueue::shared().advance(1);
    EXPECT_FALSE(shownAlert());
  }

  platform::testing::TestHome home;
  platform::WindowPtr window;
  YQNetMonitor& monitor = YQNetMonitor::manager();
};

TEST_F(YQNetMonitorTest, LosingTheNetworkAlertsEachTimeAndComingBackIsQuiet) {
  EXPECT_FALSE(monitor.isReachable());
  EXPECT_FALSE(monitor.isReachableViaWiFi());
  // Set before monitoring starts, so the first status delivered is a working network and no alert
  // is due.
  ReachabilityMonitor::shared().setSimulatedStatus(Status::ReachableViaWiFi);
  monitor.startMonitoring();
  MainQueue::shared().runUntilIdle();
  EXPECT_TRUE(monitor.isReachable());
  EXPECT_TRUE(monitor.isReachableViaWiFi());
  EXPECT_FALSE(shownAlert());

  simulate(Status::NotReachable);
  auto alert = shownAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "网络连接失败，请检查网络设置！");
  EXPECT_EQ(alert->message(), std::nullopt);
  EXPECT_EQ(alert->actions()[0]->title(), "确定");
  EXPECT_FALSE(monitor.isReachable());
  closeAlert();

  simulate(Status::ReachableViaWiFi);
  EXPECT_FALSE(shownAlert());
  simulate(Status::ReachableViaWWAN);
  EXPECT_FALSE(shownAlert());
  // A second loss must alert again, so the monitor may not remember that it has already warned
  // once. Moving between Wi-Fi and mobile data in between stays quiet.
  simulate(Status::NotReachable);
  EXPECT_TRUE(shownAlert());
  closeAlert();
}

TEST_F(YQNetMonitorTest, StartingWithoutANetworkAlerts) {
  ReachabilityMonitor::shared().setSimulatedStatus(Status::NotReachable);
  monitor.startMonitoring();
  MainQueue::shared().runUntilIdle();
  EXPECT_TRUE(shownAlert());
  // With no network at all the name is still "WiFi", so the name alone does not tell whether there
  // is a connection; isReachable does.
  EXPECT_EQ(monitor.networkName(), "WiFi");
}

TEST_F(YQNetMonitorTest, NetworkNames) {
  ReachabilityMonitor::shared().setSimulatedStatus(Status::ReachableViaWWAN);
  monitor.startMonitoring();
  MainQueue::shared().runUntilIdle();
  EXPECT_TRUE(monitor.isReachable());
  EXPECT_FALSE(monitor.isReachableViaWiFi());
  // Over mobile data the name depends on the radio technology. A technology missing from the
  // monitor's table, such as NRNSA here, and an absent one both fall back to "WiFi", even though
  // isReachableViaWiFi is false at that moment.
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {"CTRadioAccessTechnologyGPRS", "GPRS"},
      {"CTRadioAccessTechnologyEdge", "2.75G EDGE"},
      {"CTRadioAccessTechnologyWCDMA", "3G"},
      {"CTRadioAccessTechnologyHSDPA", "3.5G HSDPA"},
      {"CTRadioAccessTechnologyHSUPA", "3.5G HSUPA"},
      {"CTRadioAccessTechnologyCDMA1x", "2G"},
      {"CTRadioAccessTechnologyCDMAEVDORev0", "3G"},
      {"CTRadioAccessTechnologyCDMAEVDORevA", "3G"},
      {"CTRadioAccessTechnologyCDMAEVDORevB", "3G"},
      {"CTRadioAccessTechnologyeHRPD", "HRPD"},
      {"CTRadioAccessTechnologyLTE", "4G"},
      {"CTRadioAccessTechnologyNRNSA", "WiFi"},
      {std::nullopt, "WiFi"},
  };
  for (const auto& [radio, name] : cases) {
    ReachabilityMonitor::shared().setSimulatedRadioAccessTechnology(radio);
    EXPECT_EQ(monitor.networkName(), name) << radio.value_or("none");
  }
  // On Wi-Fi the radio does not matter.
  ReachabilityMonitor::shared().setSimulatedRadioAccessTechnology("CTRadioAccessTechnologyLTE");
  simulate(Status::ReachableViaWiFi);
  EXPECT_EQ(monitor.networkName(), "WiFi");
}
