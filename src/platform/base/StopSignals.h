#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace platform {

// Ends the program on SIGTERM, SIGINT and SIGHUP. The first signal asks for an orderly stop,
// which the program reports step by step (progressed()). A watchdog looks a grace period after
// the moment the signal was taken, and each grace period after that:
// when the stop has not moved on a step since its last look (the main thread is stuck), or on a
// second signal, the program ends at once with the signal's status. A stop that moves on is not
// cut short, however slowly a loaded machine runs its steps. The watchdog counts on the monotonic
// clock of its own thread, since the main queue's clock does not move while the main thread is
// stuck.
class StopSignals {
 public:
  using Action = std::function<void(int signal)>;
  // A stop stuck from the signal on ends within this; one stuck after a step, within twice this.
  static constexpr std::chrono::milliseconds kGracePeriod{1500};

  // Blocks the stop signals in the calling thread, and so in every thread it makes later: call
  // it first thing in main, so that only the listening thread takes them.
  static void blockInThisThread();
  // Ends the process as the signal does by default; never returns.
  [[noreturn]] static void endWithSignal(int signal);

  explicit StopSignals(Action orderlyStop, std::chrono::milliseconds gracePeriod = kGracePeriod,
                       Action endNow = endWithSignal);
  // Waits for the watchdog, if it runs, to stand down or act.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Takes the signals on a thread of its own from now on (for the rest of the process).
  void listen();
  // What each signal does (the listening thread calls it).
  void received(int signal);
  // The orderly stop has moved on a step.
  void progressed();
  // The watchdog's look (its thread makes one each grace period): ends the program when the stop
  // has not moved on since the signal or the last look.
  void look();
  // The orderly stop has finished: the watchdog stands down, and no signal acts any more.
  void finished();

 private:
  struct State;
  static void receive(const std::shared_ptr<State>& state, int signal);
  static void look(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
};

}  // namespace platform
