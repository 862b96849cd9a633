#pragma once

#include <string>

namespace platform {
class ReachabilityMonitor;
}

// The process-wide watcher of network reachability: warns the user whenever the network is
// lost and answers whether it can be reached, over Wi-Fi, and what kind of network it is.
class YQNetMonitor {
 public:
  static YQNetMonitor& manager();

  // The platform's monitor, with this watcher's status handler installed.
  platform::ReachabilityMonitor& reachabilityManager();
  void startMonitoring();
  void stopMonitoring();

  // Any thread; NO until the first status is known.
  bool isReachable() const;
  bool isReachableViaWiFi() const;
  // "WiFi", or the cellular radio's generation ("4G", "3G", …).
  std::string networkName() const;

 private:
  YQNetMonitor() = default;
  void installStatusHandler();
};
