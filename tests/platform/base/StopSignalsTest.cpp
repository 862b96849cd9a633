#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <mutex>
#include <vector>

#include "platform/base/StopSignals.h"

using platform::StopSignals;

namespace {

// What the stop signals did, in order: "stop 15", "end 15".
struct StopRecord {
  std::mutex mutex;
  std::vector<std::string> events;
  std::promise<void> ended;
  StopSignals::Action orderlyStop() {
    return [this](int signal) { add("stop " + std::to_string(signal)); };
  }
  StopSignals::Action endNow() {
    return [this](int signal) {
      add("end " + std::to_string(signal));
      ended.set_value();
    };
  }
  void add(const std::string& event) {
    std::lock_guard lock(mutex);
    events.push_back(event);
  }
  std::vector<std::string> all() {
    std::lock_guard lock(mutex);
    return events;
  }
};

constexpr std::chrono::hours kStopGrace{1};

TEST(StopSignals, AnOrderlyStopThatFinishesKeepsTheWatchdogStill) {
  StopRecord record;
  {
    StopSignals signals(record.orderlyStop(), kStopGrace, record.endNow());
    signals.received(SIGTERM);
    EXPECT_EQ(record.all(), std::vector<std::string>{"stop 15"});
    signals.finished();  // stands the watchdog down and waits for it
    signals.received(SIGINT);
  }
  EXPECT_EQ(record.all(), std::vector<std::string>{"stop 15"});
}

TEST(StopSignals, AStopThatDoesNotFinishInTimeEndsTheProgramWithTheSignal) {
  StopRecord record;
  StopSignals signals(record.orderlyStop(), std::chrono::milliseconds(0), record.endNow());
  auto ended = record.ended.get_future();
  signals.received(SIGHUP);
  // The watchdog acts on its own thread; this waits for it, however long that takes.
  ended.wait();
  signals.finished();
  EXPECT_EQ(record.all(), (std::vector<std::string>{"stop 1", "end 1"}));
}

// Each look of the watchdog (its thread's own never comes within the test) asks whether the stop
// moved on since the one before.
TEST(StopSignals, AStopThatMovesOnIsNotCutShortAndOneThatStallsIsEnded) {
  StopRecord record;
  StopSignals signals(record.orderlyStop(), kStopGrace, record.endNow());
  signals.received(SIGTERM);
  for (int step = 0; step < 3; ++step) {
    signals.progressed();
    signals.look();
  }
  EXPECT_EQ(record.all(), std::vector<std::string>{"stop 15"});
  // No step since the last look: stuck.
  signals.look();
  signals.look();
  EXPECT_EQ(record.all(), (std::vector<std::string>{"stop 15", "end 15"}));
  signals.finished();
}

TEST(StopSignals, AStopStuckFromTheSignalOnIsEndedAtTheFirstLookAndAFinishedOneNever) {
  StopRecord stuck;
  StopSignals stuckSignals(stuck.orderlyStop(), kStopGrace, stuck.endNow());
  stuckSignals.received(SIGINT);
  stuckSignals.look();
  EXPECT_EQ(stuck.all(), (std::vector<std::string>{"stop 2", "end 2"}));
  stuckSignals.finished();

  StopRecord done;
  StopSignals doneSignals(done.orderlyStop(), kStopGrace, done.endNow());
  doneSignals.look();  // no signal yet: nothing to judge
  doneSignals.received(SIGTERM);
  doneSignals.finished();
  doneSignals.look();
  EXPECT_EQ(done.all(), std::vector<std::string>{"stop 15"});
}

TEST(StopSignals, ASecondSignalEndsTheProgramAtOnce) {
  StopRecord record;
  StopSignals signals(record.orderlyStop(), kStopGrace, record.endNow());
  signals.received(SIGTERM);
  signals.received(SIGINT);
  EXPECT_EQ(record.all(), (std::vector<std::string>{"stop 15", "end 2"}));
  signals.finished();
}

// The default end: the process ends as the signal ends it, whatever its threads block.
TEST(StopSignals, TheProgramEndsWithTheSignalsStatus) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      StopSignals::blockInThisThread();
      StopSignals::endWithSignal(signal);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << signal;
    EXPECT_EQ(WTERMSIG(status), signal);
  }
}

}  // namespace
