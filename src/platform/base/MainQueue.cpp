/*
 * Runs posted jobs and timers one at a time on the thread that drives the loop through run(),
 * runUntil(), runUntilIdle() or advance(). async() appends to posted_ and schedule() pushes onto
 * heap_, ordered by due time; both wake a waiting driver. Jobs, timers and the idle hook are
 * called with mutex_ released, so they can post more work. Time comes from a replaceable clock:
 * under a manual one, advance() steps from timer to timer, and otherwise timers fire as real time
 * reaches them.
 */
#include "platform/base/MainQueue.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace platform {

namespace {
// Repeating timers fire at most this often, so a zero interval cannot spin the loop.
constexpr double kMinimumRepeatInterval = 0.0001;

using Steady = std::chrono::steady_clock;
// `seconds` of real time as the steady clock counts them: a wait longer than a year (or NaN) is
// a year, never a cast past what the clock's count holds.
Steady::duration realSeconds(double seconds) {
  constexpr double kYear = 365.0 * 24 * 60 * 60;
  // NaN is tested first because clamp would let it through. A negative wait becomes 0.
  seconds = std::isnan(seconds) ? kYear : std::clamp(seconds, 0.0, kYear);
  return std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
}
}  // namespace

// Reversed on purpose: the standard heap keeps its greatest entry in front, and this makes that
// the earliest. Entries due at the same time go by seq, so they fire in the order they were
// scheduled.
bool MainQueue::Later::operator()(const Entry& a, const Entry& b) const {
  if (a.due != b.due) return a.due > b.due;
  return a.seq > b.seq;
}

MainQueue& MainQueue::shared() {
  static auto* queue = new MainQueue();  // lives for the whole process
  return *queue;
}

// The thread that first calls shared() counts as the main one until resetForTesting() or
// useRealClock() names its own caller.
MainQueue::MainQueue()
    : clock_(std::make_shared<RealClock>()), mainThread_(std::this_thread::get_id()) {}

void MainQueue::async(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(job));
  }
  wake_.notify_all();
}

// A negative delay counts as 0; even then the job waits for the loop and never runs inside this
// call.
TimerPtr MainQueue::after(double seconds, std::function<void()> job) {
  auto timer = std::make_shared<Timer>(std::max(0.0, seconds), false, std::move(job));
  schedule(timer, now() + std::max(0.0, seconds));
  return timer;
}

TimerPtr MainQueue::every(double interval, std::function<void()> job, bool fireAtOnce) {
  auto timer =
      std::make_shared<Timer>(std::max(kMinimumRepeatInterval, interval), true, std::move(job));
  schedule(timer, fireAtOnce ? now() : now() + timer->interval());
  return timer;
}

void MainQueue::schedule(const TimerPtr& timer, double firstFireTime) {
  {
    std::lock_guard lock(mutex_);
    timer->fireTime_ = firstFireTime;
    // The raised generation makes earlier entries of the same timer stale. They stay in the heap
    // and are skipped later: after a second scheduling, the entry with generation 1 no longer
    // matches the timer's 2.
    heap_.push_back(Entry{firstFireTime, ++seq_, ++timer->generation_, timer});
    std::push_heap(heap_.begin(), heap_.end(), Later{});
  }
  wake_.notify_all();
}

double MainQueue::now() const {
  std::lock_guard lock(mutex_);
  return clock_->now();
}

bool MainQueue::isManualClock() const {
  std::lock_guard lock(mutex_);
  return clock_->isManual();
}

void MainQueue::resetForTesting() {
  // Dropping a job may drop the last hold on an object whose teardown schedules work of its own
  // (and so takes the lock): the jobs go outside the lock, again until none is left.
  for (;;) {
    decltype(posted_) posted;
    decltype(heap_) heap;
    {
      std::lock_guard lock(mutex_);
      if (posted_.empty() && heap_.empty()) break;
      posted.swap(posted_);
      heap.swap(heap_);
    }
  }
  std::lock_guard lock(mutex_);
  manual_ = std::make_shared<ManualClock>();
  clock_ = manual_;
  mainThread_ = std::this_thread::get_id();
  stopRequested_ = false;
  idleHook_ = nullptr;
  workedSinceIdle_ = false;
}

void MainQueue::useRealClock() {
  std::lock_guard lock(mutex_);
  clock_ = std::make_shared<RealClock>();
  manual_.reset();
  mainThread_ = std::this_thread::get_id();
}

bool MainQueue::drainPosted() {
  std::deque<std::function<void()>> jobs;
  {
    std::lock_guard lock(mutex_);
    // Takes the whole batch out first. A job posted by one of these waits for the next drain, so a
    // job that reposts itself cannot hold this call forever.
    jobs.swap(posted_);
  }
  for (auto& job : jobs) job();
  if (!jobs.empty()) workedSinceIdle_ = true;
  return !jobs.empty();
}

// Fires at most one timer due no later than `limit`, and tells whether it did. Callers loop, so
// posted jobs and changes to the heap are seen between timers.
bool MainQueue::fireOneDue(double limit, bool moveManualClock) {
  TimerPtr timer;
  {
    std::lock_guard lock(mutex_);
    while (!heap_.empty()) {
      const Entry& top = heap_.front();
      if (top.due > limit) return false;
      // Copied, because popping the heap moves the entry that `top` refers to.
      Entry entry = top;
      std::pop_heap(heap_.begin(), heap_.end(), Later{});
      heap_.pop_back();
      if (!entry.timer->valid_ || entry.generation != entry.timer->generation_) continue;
      // The manual clock stops at the timer's own due time, so the job sees that time as now(). It
      // is not moved backwards.
      if (moveManualClock && manual_ && manual_->now() < entry.due) manual_->set(entry.due);
      timer = entry.timer;
      break;
    }
  }
  if (!timer) return false;
  // A quiet timer does not by itself bring on the idle hook.
  if (!timer->quiet_) workedSinceIdle_ = true;
  timer->fire();
  // Checked again after firing, as the job may have cancelled its own timer.
  if (timer->repeats_ && timer->valid_) {
    // Counted from the planned time, so small delays do not add up. With fireTime_ 10, interval 1
    // and a real clock at 14.5, the next is 14.5 rather than 11, so missed turns are not made up
    // in a burst; a manual clock keeps 11.
    double next = timer->fireTime_ + timer->interval_;
    if (!isManualClock()) next = std::max(next, now());
    schedule(timer, next);
  }
  return true;
}

// Advancing 5 seconds from 0 with a timer every 2 fires it at 2 and at 4, then leaves the clock at
// 5. Posted jobs run before each timer, so a timer they add within the span still fires in its
// turn.
void MainQueue::advance(double seconds) {
  const double target = now() + std::max(0.0, seconds);
  for (;;) {
    drainPosted();
    if (!fireOneDue(target, true)) break;
  }
  {
    std::lock_guard lock(mutex_);
    // Only forwards: a job may have advanced the clock past the target itself.
    if (manual_ && manual_->now() < target) manual_->set(target);
  }
  runUntilIdle();
}

// True once nothing is left to run now; false when `givenUp` says so or work is still coming at
// the time limit. Timers due later stay pending, and a manual clock is not moved.
bool MainQueue::runUntilIdle(double realLimit, const std::function<bool()>& givenUp) {
  const auto deadline = Steady::now() + realSeconds(realLimit);
  const auto over = [&givenUp] { return givenUp && givenUp(); };
  for (;;) {
    bool ran = drainPosted();
    if (ran && over()) return false;
    while (fireOneDue(now(), false)) {
      ran = true;
      if (over()) return false;
      // Leaves only the inner loop; as `ran` is set, the deadline check at the end of the round
      // returns false.
      if (Steady::now() >= deadline) break;
    }
    if (!ran) {
      {
        std::lock_guard lock(mutex_);
        // Another thread may have posted since the drain, so look once more before calling the
        // queue idle.
        if (!posted_.empty()) continue;
      }
      // The hook runs once per stretch of work. inIdleHook_ stops a hook that drives the queue
      // itself from being entered again.
      if (!workedSinceIdle_ || !idleHook_ || inIdleHook_) return true;
      // The hook may post work of its own: the loop looks again after it.
      workedSinceIdle_ = false;
      inIdleHook_ = true;
      // A copy, so the hook can replace idleHook_ without destroying the function that is running.
      auto hook = idleHook_;
      hook();
      inIdleHook_ = false;
      continue;
    }
    // Jobs that keep making jobs never end the loop by themselves.
    if (Steady::now() >= deadline) return false;
  }
}

bool MainQueue::runUntil(const std::function<bool()>& condition, double realTimeout,
                         const std::function<bool()>& givenUp) {
  const auto deadline = Steady::now() + realSeconds(realTimeout);
  for (;;) {
    runUntilIdle(kIdleLimit, givenUp);
    // Tested after each idle pass, so even a timeout of 0 runs pending work and looks at the
    // condition.
    if (condition()) return true;
    if (givenUp && givenUp()) return false;
    std::unique_lock lock(mutex_);
    if (std::chrono::steady_clock::now() >= deadline) {
      // The condition may ask the queue itself (isMainThread, the clock): not under its lock.
      lock.unlock();
      return condition();
    }
    // Awake for the next timer too, on the real clock, so that it fires when it is due.
    Steady::time_point wakeAt =
        std::min<Steady::time_point>(deadline, Steady::now() + std::chrono::milliseconds(50));
    // The wait is at most 50 ms, so a condition changed without a post is still noticed. A timer
    // due in 20 ms shortens it to that; a manual clock does not move by waiting, so its timers are
    // left out.
    if (!heap_.empty() && !clock_->isManual()) {
      const double wait = std::max(0.0, heap_.front().due - clock_->now());
      wakeAt = std::min(wakeAt, Steady::now() + realSeconds(wait));
    }
    wake_.wait_until(lock, wakeAt, [this] { return !posted_.empty(); });
  }
}

void MainQueue::noteWork() { workedSinceIdle_ = true; }

void MainQueue::setIdleHook(std::function<void()> hook) {
  idleHook_ = std::move(hook);
  // Makes a new hook run at the next idle moment even if no job has run.
  workedSinceIdle_ = true;
}

void MainQueue::run() {
  {
    std::lock_guard lock(mutex_);
    // Cleared on entry, so a stop() made before run() does not end it. During the loop the flag is
    // read only after runUntilIdle() returns.
    stopRequested_ = false;
  }
  for (;;) {
    runUntilIdle();
    std::unique_lock lock(mutex_);
    if (stopRequested_) return;
    // Catches a job posted between the idle pass and taking the lock.
    if (!posted_.empty()) continue;
    if (heap_.empty()) {
      wake_.wait(lock, [this] { return stopRequested_ || !posted_.empty() || !heap_.empty(); });
    } else if (!clock_->isManual()) {
      double wait = heap_.front().due - clock_->now();
      // A timer already due skips the wait and fires in the next round.
      if (wait > 0) {
        wake_.wait_for(lock, std::chrono::duration<double>(wait),
                       [this] { return stopRequested_ || !posted_.empty(); });
      }
    } else {
      // Waiting does not move a manual clock, so only a posted job or stop() ends this sleep.
      wake_.wait(lock, [this] { return stopRequested_ || !posted_.empty(); });
    }
  }
}

void MainQueue::stop() {
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  wake_.notify_all();
}

bool MainQueue::stopRequested() const {
  std::lock_guard lock(mutex_);
  return stopRequested_;
}

bool MainQueue::isMainThread() const {
  std::lock_guard lock(mutex_);
  return std::this_thread::get_id() == mainThread_;
}

std::size_t MainQueue::pendingTimerCount() const {
  std::lock_guard lock(mutex_);
  // Cancelled and stale entries remain in the heap until they reach the front, so they are
  // filtered by the same test as in fireOneDue().
  return static_cast<std::size_t>(std::count_if(heap_.begin(), heap_.end(), [](const Entry& e) {
    return e.timer->valid_ && e.generation == e.timer->generation_;
  }));
}

std::optional<double> MainQueue::nextDue() const {
  std::lock_guard lock(mutex_);
  std::optional<double> due;
  // The front entry may be a stale one, so every entry is looked at; with no live timer the answer
  // is empty.
  for (const Entry& e : heap_) {
    if (e.timer->valid_ && e.generation == e.timer->generation_ && (!due || e.due < *due)) {
      due = e.due;
    }
  }
  return due;
}

bool isMainThread() { return MainQueue::shared().isMainThread(); }

}  // namespace platform
