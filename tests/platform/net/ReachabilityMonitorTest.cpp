/*
 * Checks the process-wide reachability monitor in two ways: route-table text is handed straight to
 * its static parser, and simulated statuses are fed to the shared instance while a handler
 * collects what it reports. The fixture resets that instance before and after each test, because
 * its state would otherwise carry over. The status tests follow one path: set a simulated status
 * or leave the machine's own, start monitoring, turn the main queue by hand, then compare the
 * collected changes with the monitor's current answers.
 */
#include <gtest/gtest.h>

#include "platform/base/MainQueue.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/testing/TestHome.h"

using platform::MainQueue;
using platform::ReachabilityMonitor;
using Status = platform::ReachabilityMonitor::Status;

class ReachabilityMonitorTest : public ::testing::Test {
 protected:
  // The reset comes before the handler is set, so that it clears what an earlier test left without
  // touching this test's handler.
  ReachabilityMonitorTest() {
    monitor.resetForTesting();
    monitor.setStatusChangeHandler([this](Status status) {
      EXPECT_TRUE(MainQueue::shared().isMainThread());
      changes.push_back(status);
    });
  }
  // Runs while changes still exists: the handler writes to it through the captured this, and
  // members are destroyed only after this body.
  ~ReachabilityMonitorTest() override { monitor.resetForTesting(); }

  platform::testing::TestHome home;
  ReachabilityMonitor& monitor = ReachabilityMonitor::shared();
  std::vector<Status> changes;
};

TEST_F(ReachabilityMonitorTest, MachineRoutesDecideBetweenWiFiAndNothing) {
  // The column order here is what the IPv4 rows below follow; Flags is the fourth column and is
  // written in hex.
  const std::string header =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
  // This row has the up bit set too (the last digit of 80200001), yet it must not count as a
  // connection, because its device is lo.
  const std::string loopback6 =
      "00000000000000000000000000000001 80 00000000000000000000000000000000 00 "
      "00000000000000000000000000000000 00000000 00000002 00000000 80200001 lo\n";
  const std::string wlan6 =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "fd000000000000000000000000000001 00000400 00000002 00000000 00000003 wlan0\n";
  struct Case {
    std::string name, ipv4, ipv6;
    Status expected;
  };
  // The flags decide the IPv4 rows: 0003 contains the up bit 1 and gives WiFi, 0000 lacks it, and
  // 0201 has it together with the reject bit 200, so the route leads nowhere. Empty tables and
  // flags that are not hex (zz) must give NotReachable rather than Unknown or a failure.
  const std::vector<Case> cases = {
      {"default route", header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n",
       loopback6, Status::ReachableViaWiFi},
      {"nothing but loopback", header, loopback6, Status::NotReachable},
      {"route that is down",
       header + "eth0\t000200C0\t00000000\t0000\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", "",
       Status::NotReachable},
      {"reject route", header + "eth0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n", "",
       Status::NotReachable},
      {"IPv6 only", header, loopback6 + wlan6, Status::ReachableViaWiFi},
      {"unreadable tables", "", "", Status::NotReachable},
      {"damaged flags", header + "eth0\t00000000\t0\tzz\t0\t0\t0\t0\t0\t0\t0\n", "",
       Status::NotReachable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReachabilityMonitor::statusFromRouteTables(c.ipv4, c.ipv6), c.expected) << c.name;
  }
}

TEST_F(ReachabilityMonitorTest, UnknownAndUnreachableUntilMonitoringStarts) {
  // A status simulated before the start is kept but not shown: status() stays Unknown and the
  // handler stays silent until startMonitoring(), which then reports it.
  monitor.setSimulatedStatus(Status::ReachableViaWiFi);
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(monitor.status(), Status::Unknown);
  EXPECT_FALSE(monitor.isReachable());
  EXPECT_FALSE(monitor.isReachableViaWiFi());
  EXPECT_TRUE(changes.empty());

  monitor.startMonitoring();
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(changes, std::vector<Status>{Status::ReachableViaWiFi});
  EXPECT_TRUE(monitor.isReachableViaWiFi());
}

TEST_F(ReachabilityMonitorTest, EachChangeReachesTheHandlerOnce) {
  monitor.setSimulatedStatus(Status::ReachableViaWiFi);
  monitor.startMonitoring();
  // The queue does not run between these calls, so NotReachable is replaced before any poll could
  // see it. It must still be reported, which means that setting a status is enough to register a
  // change.
  monitor.setSimulatedStatus(Status::NotReachable);  // flight mode
  monitor.setSimulatedStatus(Status::NotReachable);
  monitor.setSimulatedStatus(Status::ReachableViaWWAN);
  // Three further poll intervals with an unchanged status must add nothing, so four settings with
  // one repeat give three reports.
  MainQueue::shared().advance(ReachabilityMonitor::kPollInterval * 3);
  EXPECT_EQ(changes, (std::vector<Status>{Status::ReachableViaWiFi, Status::NotReachable,
                                          Status::ReachableViaWWAN}));
  EXPECT_TRUE(monitor.isReachable());
  EXPECT_FALSE(monitor.isReachableViaWiFi());
  EXPECT_TRUE(monitor.isReachableViaWWAN());
}

TEST_F(ReachabilityMonitorTest, StoppedMonitorReportsNothingMore) {
  monitor.setSimulatedStatus(Status::ReachableViaWiFi);
  monitor.startMonitoring();
  monitor.stopMonitoring();
  EXPECT_FALSE(monitor.isMonitoring());
  monitor.setSimulatedStatus(Status::NotReachable);
  MainQueue::shared().advance(ReachabilityMonitor::kPollInterval * 2);
  // The report owed to the start survives the stop; the status set afterwards does not get
  // through.
  EXPECT_EQ(changes, std::vector<Status>{Status::ReachableViaWiFi});
  // Stopping has to remove the poll timer itself, not just silence its reports.
  EXPECT_EQ(MainQueue::shared().pendingTimerCount(), 0u);
}

// No status is simulated here, so the result depends on the host: WiFi or NotReachable are both
// accepted.
TEST_F(ReachabilityMonitorTest, MachineStatusIsKnownOnceMonitoring) {
  monitor.startMonitoring();
  MainQueue::shared().runUntilIdle();
  EXPECT_NE(monitor.status(), Status::Unknown);
  EXPECT_NE(monitor.status(), Status::ReachableViaWWAN);  // no cellular radio here
  // Leaving Unknown counts as a change, so even a machine without a network gives one report.
  EXPECT_EQ(changes.size(), 1u);
}

TEST_F(ReachabilityMonitorTest, RadioTechnologyIsAbsentUnlessSet) {
  EXPECT_FALSE(monitor.currentRadioAccessTechnology());
  // Monitoring is not started in this test: the technology can be read back without it.
  monitor.setSimulatedRadioAccessTechnology(ReachabilityMonitor::kRadioLTE);
  EXPECT_EQ(monitor.currentRadioAccessTechnology(), "CTRadioAccessTechnologyLTE");
}
