/*
 * Puts the shared reachability monitor behind one object and shows an alert when the network is
 * lost. The status handler must be in place before monitoring starts, so the start installs it
 * first. The state queries ask the shared monitor directly and install nothing.
 */
#include "foundation/YQNetMonitor.h"

#include <map>

#include "platform/net/ReachabilityMonitor.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using platform::ReachabilityMonitor;

namespace {
constexpr const char* kLostTitle = "网络连接失败，请检查网络设置！";

// The screen on top of the key window's stack, which can present.
std::shared_ptr<platform::ViewController> topScreen() {
  auto window = platform::Application::shared().keyWindow();
  // Without a key window or a root screen the result is null, and the alert for that change is
  // dropped, not kept for later.
  auto screen = window ? window->rootViewController() : nullptr;
  while (screen && screen->presentedViewController()) screen = screen->presentedViewController();
  return screen;
}

void alertNetworkLost() {
  auto screen = topScreen();
  if (!screen) return;
  auto alert = platform::AlertController::make(kLostTitle, std::nullopt);
  alert->addAction(platform::AlertAction::make("确定", platform::AlertActionStyle::Default));
  screen->present(alert, true);
}
}  // namespace

YQNetMonitor& YQNetMonitor::manager() {
  static YQNetMonitor shared;
  return shared;
}

ReachabilityMonitor& YQNetMonitor::reachabilityManager() {
  // The static initialiser runs once per process, even with several threads calling, so later
  // calls do not install the handler again.
  static const bool installed = (installStatusHandler(), true);
  (void)installed;
  return ReachabilityMonitor::shared();
}

void YQNetMonitor::installStatusHandler() {
  // The lambda captures nothing, so it depends on no object's lifetime.
  ReachabilityMonitor::shared().setStatusChangeHandler([](ReachabilityMonitor::Status status) {
    if (status == ReachabilityMonitor::Status::NotReachable) alertNetworkLost();
  });
}

void YQNetMonitor::startMonitoring() {
  // The handler goes in again: a reset monitor (tests) has forgotten it.
  installStatusHandler();
  reachabilityManager().startMonitoring();
}

void YQNetMonitor::stopMonitoring() { reachabilityManager().stopMonitoring(); }

bool YQNetMonitor::isReachable() const { return ReachabilityMonitor::shared().isReachable(); }

bool YQNetMonitor::isReachableViaWiFi() const {
  return ReachabilityMonitor::shared().isReachableViaWiFi();
}

std::string YQNetMonitor::networkName() const {
  static const std::map<std::string, std::string> kNames = {
      {ReachabilityMonitor::kRadioGPRS, "GPRS"},
      {ReachabilityMonitor::kRadioEdge, "2.75G EDGE"},
      {ReachabilityMonitor::kRadioWCDMA, "3G"},
      {ReachabilityMonitor::kRadioHSDPA, "3.5G HSDPA"},
      {ReachabilityMonitor::kRadioHSUPA, "3.5G HSUPA"},
      {ReachabilityMonitor::kRadioCDMA1x, "2G"},
      {ReachabilityMonitor::kRadioCDMAEVDORev0, "3G"},
      {ReachabilityMonitor::kRadioCDMAEVDORevA, "3G"},
      {ReachabilityMonitor::kRadioCDMAEVDORevB, "3G"},
      {ReachabilityMonitor::kRadioeHRPD, "HRPD"},
      {ReachabilityMonitor::kRadioLTE, "4G"},
  };
  const auto& monitor = ReachabilityMonitor::shared();
  // Wi-Fi is tested first because a radio technology may be reported at the same time; LTE gives
  // "4G" only when Wi-Fi is not in use.
  if (monitor.isReachableViaWiFi()) return "WiFi";
  const auto radio = monitor.currentRadioAccessTechnology();
  if (!radio) return "WiFi";
  auto found = kNames.find(*radio);
  // "WiFi" is also the answer for a missing or unlisted radio technology, so it is a label to
  // show; `isReachableViaWiFi` is the test for the connection itself.
  return found == kNames.end() ? "WiFi" : found->second;
}
