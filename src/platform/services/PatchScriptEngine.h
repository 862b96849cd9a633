#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/scripts/PatchScriptContext.h"

namespace platform {

class PatchScriptChannel;

// Evaluates patch scripts (JavaScript, on Duktape). A script sees only a small allow-list of
// bindings, all under the global object `syw`:
//   syw.log(text)            writes a log line
//   syw.openScreen(name[, value])
//                            opens a screen registered under `name`, handing it `value`: plain
//                            data (numbers, texts, true/false, null, lists and objects of
//                            them); false, with a log line, when no screen has that name or
//                            the value is anything else (a function, a date, a cycle, ...);
//                            false also when the screen's opener refuses the value. The value
//                            is read once, as it is serialised: at most 32 levels deep and
//                            64 KiB of JSON text
// Scripts run in a worker process of their own (`syw-script-worker`, next to the program), which
// keeps the script context between runs and hands back log lines and the screens asked for as
// data. Every run has a time limit: at it the worker is stopped, whatever the script is doing
// (a native call, a regular expression), and the program never waits past it; the context and
// all scripts defined go with it. Discarding the patches destroys the context under the same
// limit (its finalizers run then). A script's memory is capped: an allocation past the cap is
// refused and the run fails, whatever the script catches; the system holds the worker to its
// memory as well. A run may ask for a few screens: past kMaximumOpens it fails. The screens a
// run asks for open when it has ended well; a run that did not drops them.
// Nothing else of the application, the file system or the network is reachable from a script.
// The worker's messages are read as outside input (a script may have broken the engine): one
// past the channel's limits ends the run as failed. The worker runs in a process group of its
// own, killed whole at the time limit and when the program ends.
// Main thread only (but stopScripts).
class PatchScriptEngine {
 public:
  // Given the script's value as JSON (null when the script gave none).
  using ScreenOpener = std::function<void(const nlohmann::json& value)>;
  // For screens that open only for some values: the open to carry out, or nothing when the
  // value opens no screen.
  using CheckingOpener = std::function<std::function<void()>(const nlohmann::json& value)>;
  static constexpr int kMaximumValueDepth = PatchScriptContext::kMaximumValueDepth;
  static constexpr std::size_t kMaximumValueSize = PatchScriptContext::kMaximumValueSize;
  // Long enough for anything a patch does; a script past it is stuck.
  static constexpr std::chrono::milliseconds kDefaultTimeLimit{2000};
  // How long a worker may take to say it is ready: apart from a script's limit, since a process
  // start on a busy machine says nothing of the script.
  static constexpr std::chrono::milliseconds kDefaultStartLimit{15000};
  // Far more than any patch needs; a script past it is running away.
  static constexpr std::size_t kDefaultMemoryLimit = 64 * 1024 * 1024;
  // A patch opens a screen or two; a run asking for more is running away.
  static constexpr std::size_t kMaximumOpens = 8;
  // The longest message the program reads from its worker: a value, a log line or an error
  // (the worker cuts the last two to kMaximumLogLine).
  static constexpr std::size_t kMaximumMessage = 1024 * 1024;

  enum class Outcome {
    Ran,
    Failed,       // an error, or too many screens asked for; the engine goes on
    TimedOut,     // stopped at its time limit
    OutOfMemory,  // asked for memory past its cap
    Stopped,      // stopped because the program ends
    NotStarted,   // no worker to run it: the script never ran (none run until the program ends)
  };

  static PatchScriptEngine& shared();
  PatchScriptEngine();
  ~PatchScriptEngine();
  PatchScriptEngine(const PatchScriptEngine&) = delete;
  PatchScriptEngine& operator=(const PatchScriptEngine&) = delete;

  // Starts a worker with a fresh script context when none is running, waiting for it at most
  // the start limit. A worker that cannot start is not tried again: no script runs until the
  // program ends.
  void start();
  // The worker program to start instead of `syw-script-worker` (empty: that one), tried afresh
  // (tests).
  void setWorkerPath(std::string path) {
    workerPath_ = std::move(path);
    unavailable_ = false;
  }
  bool isStarted() const { return worker_ > 0; }
  // Runs `script` (starting the engine when needed), with a log line when it did not end well.
  // The wait for a worker to start is under the start limit; the script's time limit begins
  // once it is ready.
  Outcome run(const std::string& script);
  // The same: true when it ran.
  bool evaluate(const std::string& script) { return run(script) == Outcome::Ran; }
  void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
  void setStartLimit(std::chrono::milliseconds limit) { startLimit_ = limit; }
  // Bytes the script context may hold; applies to contexts started after it.
  void setMemoryLimit(std::size_t bytes) { memoryLimit_ = bytes; }
  // Bytes the script context held when its last run ended (0 without one).
  std::size_t memoryInUse() const { return memoryInUse_; }
  // Blocks of script contexts that were written past their end (found by their guard bytes as
  // they were given back or grown), as their workers reported them.
  std::size_t damagedBlocks() const { return damagedBlocks_ + workerDamagedBlocks_; }
  // Stops the running script, and runs none after it: the program ends. Any thread, and a
  // signal handler.
  void stopScripts();
  // Drops every installed patch: the script context and all it defined.
  void discardAllPatches();

  // Screens a script may open by name.
  void registerScreen(const std::string& name, ScreenOpener open);
  // For screens that take no value (a value given is ignored).
  void registerScreen(const std::string& name, std::function<void()> open);
  // For screens that open only for some values.
  void registerCheckingScreen(const std::string& name, CheckingOpener open);
  void unregisterScreen(const std::string& name);
  // Opens the screen at once; asked by a running script, when its run has ended well. False
  // when no screen has that name or it refuses the value.
  bool openScreen(const std::string& name, const nlohmann::json& value = nullptr);

 private:
  using Deadline = std::chrono::steady_clock::time_point;
  // False when no worker runs after it (none could start, or the program ends).
  bool start(Deadline deadline);
  // Spawns the worker process on the descriptor `child`: false when it cannot be started.
  bool spawnWorker(int child);
  // What the worker said last of its context.
  void takeCounts(const nlohmann::json& message);
  // Ends the worker and every process of its group at once (the context goes with it).
  void stopWorker();
  // True when an idle worker has ended (it was killed); it is reaped then.
  bool workerEnded();
  // Opens what the ended run asked for when it ended well, else drops it.
  void settleAskedOpens(bool ranWell);

  pid_t worker_ = 0;
  std::string workerPath_;
  // A worker could not start: none is tried again.
  bool unavailable_ = false;
  std::unique_ptr<PatchScriptChannel> channel_;
  // Written by stopScripts, to end the wait for a running script.
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::atomic<bool> stopped_{false};
  bool running_ = false;
  std::chrono::milliseconds timeLimit_ = kDefaultTimeLimit;
  std::chrono::milliseconds startLimit_ = kDefaultStartLimit;
  std::size_t memoryLimit_ = kDefaultMemoryLimit;
  std::size_t memoryInUse_ = 0;
  std::size_t damagedBlocks_ = 0;
  std::size_t workerDamagedBlocks_ = 0;
  std::map<std::string, CheckingOpener> screens_;
  // The screens the running script asked for, opened when its run has ended well.
  std::vector<std::function<void()>> askedOpens_;
};

}  // namespace platform
