#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Timer.h"

namespace platform {

// Whether the network can be reached, and how. On Linux a machine with a route on any
// interface but loopback counts as reachable over Wi-Fi; it has no cellular radio. Tests and
// the program set the status (flight mode, a cellular network, a radio technology).
class ReachabilityMonitor {
 public:
  enum class Status { Unknown, NotReachable, ReachableViaWWAN, ReachableViaWiFi };
  using StatusHandler = std::function<void(Status)>;

  // The platform's names for the cellular radio technologies.
  static constexpr const char* kRadioGPRS = "CTRadioAccessTechnologyGPRS";
  static constexpr const char* kRadioEdge = "CTRadioAccessTechnologyEdge";
  static constexpr const char* kRadioWCDMA = "CTRadioAccessTechnologyWCDMA";
  static constexpr const char* kRadioHSDPA = "CTRadioAccessTechnologyHSDPA";
  static constexpr const char* kRadioHSUPA = "CTRadioAccessTechnologyHSUPA";
  static constexpr const char* kRadioCDMA1x = "CTRadioAccessTechnologyCDMA1x";
  static constexpr const char* kRadioCDMAEVDORev0 = "CTRadioAccessTechnologyCDMAEVDORev0";
  static constexpr const char* kRadioCDMAEVDORevA = "CTRadioAccessTechnologyCDMAEVDORevA";
  static constexpr const char* kRadioCDMAEVDORevB = "CTRadioAccessTechnologyCDMAEVDORevB";
  static constexpr const char* kRadioeHRPD = "CTRadioAccessTechnologyeHRPD";
  static constexpr const char* kRadioLTE = "CTRadioAccessTechnologyLTE";

  // Seconds between looks at the machine's routes while monitoring (main-queue clock).
  static constexpr double kPollInterval = 2;

  static ReachabilityMonitor& shared();

  // Called on the main queue with each new status, the first time when monitoring finds it.
  void setStatusChangeHandler(StatusHandler handler);
  void startMonitoring();
  void stopMonitoring();
  bool isMonitoring() const;

  // Any thread: the latest status; Unknown until monitoring has determined one.
  Status status() const { return status_; }
  bool isReachable() const;
  bool isReachableViaWiFi() const { return status_ == Status::ReachableViaWiFi; }
  bool isReachableViaWWAN() const { return status_ == Status::ReachableViaWWAN; }
  // The cellular radio's current technology; none without a cellular radio.
  std::optional<std::string> currentRadioAccessTechnology() const;

  // Replaces what the machine says (none: the machine again); takes effect at once while
  // monitoring.
  void setSimulatedStatus(std::optional<Status> status);
  void setSimulatedRadioAccessTechnology(std::optional<std::string> technology);
  // Not monitoring, no handler, nothing simulated, status Unknown.
  void resetForTesting();

  // The machine's status from the text of /proc/net/route and /proc/net/ipv6_route.
  static Status statusFromRouteTables(const std::string& ipv4, const std::string& ipv6);

 private:
  ReachabilityMonitor() = default;
  Status currentStatus() const;
  // Looks again and tells the handler when the status changed.
  void refresh();

  mutable std::mutex mutex_;
  std::atomic<Status> status_{Status::Unknown};
  StatusHandler handler_;
  TimerPtr poll_;
  std::optional<Status> simulated_;
  std::optional<std::string> radio_;
};

}  // namespace platform
