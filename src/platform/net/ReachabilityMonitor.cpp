/*
 * Tells whether the machine has a network route and reports changes to a handler. While
 * monitoring, a timer calls refresh, which takes the simulated status or else reads the kernel's
 * route tables, stores the result in an atomic and posts a main-queue job only when it differs.
 * The mutex guards the handler, the timer and the simulated values; it is not recursive, so it is
 * released before refresh or the handler runs.
 */
#include "platform/net/ReachabilityMonitor.h"

#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/base/MainQueue.h"

namespace platform {

namespace {

constexpr unsigned long kRouteUp = 0x1;
constexpr unsigned long kRouteReject = 0x200;

std::string readFile(const char* path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> fields(const std::string& line) {
  std::istringstream in(line);
  return std::vector<std::string>(std::istream_iterator<std::string>(in),
                                  std::istream_iterator<std::string>());
}

// True when a usable route (up, not a reject route) leaves through an interface other than
// loopback. `ifaceField` and `flagsField` index the columns; -1 means the last one.
bool hasOutsideRoute(const std::string& table, bool skipHeader, int ifaceField, int flagsField) {
  std::istringstream lines(table);
  std::string line;
  // The header would otherwise be read as a route.
  if (skipHeader) std::getline(lines, line);
  while (std::getline(lines, line)) {
    auto columns = fields(line);
    if (columns.size() < 4) continue;
    auto at = [&](int index) -> const std::string& {
      return columns[index < 0 ? columns.size() - 1 : static_cast<std::size_t>(index)];
    };
    const std::string& iface = at(ifaceField);
    if (iface == "lo") continue;
    unsigned long flags = 0;
    try {
      // Flags are hexadecimal text; a row whose flags are no number is skipped, not taken as the
      // end of the table.
      flags = std::stoul(at(flagsField), nullptr, 16);
    } catch (const std::exception&) {
      continue;
    }
    // Flags 0003 have the up bit and pass; 0201 is up too but carries the reject bit, so the
    // search goes on.
    if ((flags & kRouteUp) && !(flags & kRouteReject)) return true;
  }
  return false;
}

}  // namespace

ReachabilityMonitor& ReachabilityMonitor::shared() {
  static ReachabilityMonitor monitor;
  return monitor;
}

ReachabilityMonitor::Status ReachabilityMonitor::statusFromRouteTables(const std::string& ipv4,
                                                                       const std::string& ipv6) {
  // IPv4: "Iface Destination Gateway Flags ..." under a header line.
  // IPv6: "dest len src len next-hop metric refcnt use flags iface", no header.
  bool reachable = hasOutsideRoute(ipv4, true, 0, 3) || hasOutsideRoute(ipv6, false, -1, 8);
  return reachable ? Status::ReachableViaWiFi : Status::NotReachable;
}

ReachabilityMonitor::Status ReachabilityMonitor::currentStatus() const {
  {
    std::lock_guard lock(mutex_);
    // A simulated status wins over the machine, and the lock ends before the files are read.
    if (simulated_) return *simulated_;
  }
  return statusFromRouteTables(readFile("/proc/net/route"), readFile("/proc/net/ipv6_route"));
}

bool ReachabilityMonitor::isReachable() const {
  // Read once, so both comparisons see the same value even if another thread changes it in
  // between.
  Status now = status_;
  return now == Status::ReachableViaWiFi || now == Status::ReachableViaWWAN;
}

std::optional<std::string> ReachabilityMonitor::currentRadioAccessTechnology() const {
  std::lock_guard lock(mutex_);
  return radio_;
}

void ReachabilityMonitor::setStatusChangeHandler(StatusHandler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

bool ReachabilityMonitor::isMonitoring() const {
  std::lock_guard lock(mutex_);
  return poll_ != nullptr;
}

void ReachabilityMonitor::startMonitoring() {
  {
    std::lock_guard lock(mutex_);
    // A second start keeps the running timer.
    if (poll_) return;
    poll_ = MainQueue::shared().every(kPollInterval, [this] { refresh(); });
    // A change is posted as a job; a poll that finds none changes nothing shown.
    poll_->setQuiet(true);
  }
  // Gives the first status now instead of after the first interval. It must follow the block
  // above, because refresh locks the mutex itself.
  refresh();
}

void ReachabilityMonitor::stopMonitoring() {
  TimerPtr poll;
  {
    std::lock_guard lock(mutex_);
    // Taken out under the lock and invalidated outside it; a second stop finds nothing to do. The
    // last status stays readable.
    poll.swap(poll_);
  }
  if (poll) poll->invalidate();
}

void ReachabilityMonitor::refresh() {
  // Without monitoring the status stays as it is, so a simulated status set earlier shows only
  // once monitoring starts.
  if (!isMonitoring()) return;
  Status next = currentStatus();
  // Storing and comparing in one step means that of two threads finding the same change, only one
  // posts it.
  if (status_.exchange(next) == next) return;
  MainQueue::shared().async([this, next] {
    StatusHandler handler;
    {
      std::lock_guard lock(mutex_);
      // Fetched when the job runs, so the handler set by then is the one called; the copy lets it
      // call back into the monitor without a deadlock.
      handler = handler_;
    }
    if (handler) handler(next);
  });
}

void ReachabilityMonitor::setSimulatedStatus(std::optional<Status> status) {
  {
    std::lock_guard lock(mutex_);
    simulated_ = status;
  }
  refresh();
}

void ReachabilityMonitor::setSimulatedRadioAccessTechnology(std::optional<std::string> technology) {
  std::lock_guard lock(mutex_);
  radio_ = std::move(technology);
}

void ReachabilityMonitor::resetForTesting() {
  // Comes before the lock, which stopMonitoring takes itself.
  stopMonitoring();
  std::lock_guard lock(mutex_);
  handler_ = nullptr;
  simulated_.reset();
  radio_.reset();
  status_ = Status::Unknown;
}

}  // namespace platform
