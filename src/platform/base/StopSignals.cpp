#include "platform/base/StopSignals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

namespace {
sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
  return set;
}
}  // namespace

struct StopSignals::State {
  Action orderlyStop;
  Action endNow;
  std::chrono::milliseconds gracePeriod;
  std::mutex mutex;
  std::condition_variable changed;
  int signals = 0;
  int signal = 0;  // the first one
  bool finished = false;
  bool ended = false;  // the watchdog ended the program (or, in tests, would have)
  // Steps the orderly stop reported, and how many the watchdog had seen at its last look.
  std::uint64_t steps = 0;
  std::uint64_t stepsSeen = 0;
  std::thread watchdog;
};

void StopSignals::blockInThisThread() {
  sigset_t set = stopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void StopSignals::endWithSignal(int signal) {
  // The default action of the signal ends the process with its status.
  ::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  _exit(128 + signal);
}

StopSignals::StopSignals(Action orderlyStop, std::chrono::milliseconds gracePeriod, Action endNow)
    : state_(std::make_shared<State>()) {
  state_->orderlyStop = std::move(orderlyStop);
  state_->endNow = std::move(endNow);
  state_->gracePeriod = gracePeriod;
}

StopSignals::~StopSignals() {
  std::thread watchdog;
  {
    std::lock_guard lock(state_->mutex);
    watchdog = std::move(state_->watchdog);
  }
  if (watchdog.joinable()) watchdog.join();
}

void StopSignals::listen() {
  std::weak_ptr<State> weak = state_;
  std::thread([weak] {
    sigset_t set = stopSignals();
    int signal = 0;
    while (sigwait(&set, &signal) == 0) {
      // A signal after the owner has gone does nothing here.
      auto state = weak.lock();
      if (!state) return;
      receive(state, signal);
    }
  }).detach();
}

void StopSignals::received(int signal) { receive(state_, signal); }

void StopSignals::receive(const std::shared_ptr<State>& state, int signal) {
  // The grace counts from here, however late the watchdog's thread gets to run on a busy
  // machine: its looks fall due a grace period apart from the moment the signal was taken.
  const auto taken = std::chrono::steady_clock::now();
  int count;
  {
    std::lock_guard lock(state->mutex);
    if (state->finished) return;
    count = ++state->signals;
    if (count == 1) {
      state->signal = signal;
      state->watchdog = std::thread([state, taken] {
        std::unique_lock lock(state->mutex);
        const auto over = [&] { return state->finished || state->ended; };
        for (auto due = taken + state->gracePeriod; !state->changed.wait_until(lock, due, over);
             due += state->gracePeriod) {
          lock.unlock();
          look(state);
          lock.lock();
        }
      });
    }
  }
  if (count == 1) {
    state->orderlyStop(signal);
  } else {
    state->endNow(signal);
  }
}

void StopSignals::progressed() {
  std::lock_guard lock(state_->mutex);
  ++state_->steps;
}

void StopSignals::look() { look(state_); }

void StopSignals::look(const std::shared_ptr<State>& state) {
  int signal;
  {
    std::lock_guard lock(state->mutex);
    if (state->finished || state->ended || state->signals == 0) return;
    if (state->steps != state->stepsSeen) {
      state->stepsSeen = state->steps;
      return;
    }
    state->ended = true;
    signal = state->signal;
  }
  state->endNow(signal);
}

void StopSignals::finished() {
  std::thread watchdog;
  {
    std::lock_guard lock(state_->mutex);
    state_->finished = true;
    watchdog = std::move(state_->watchdog);
  }
  state_->changed.notify_all();
  if (watchdog.joinable()) watchdog.join();
}

}  // namespace platform
