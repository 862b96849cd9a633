#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct duk_hthread;

namespace platform {

// When the running script must stop (its time limit, the program's end).
struct PatchScriptRunLimit;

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
// Every run of a script has a time limit: a script still running past it is stopped (as is
// one running when the program ends), and a run that ended but took longer (inside one native
// call, say a regular expression) counts as past it all the same. The limit also holds while
// the script context is destroyed (its finalizers run then). A script's memory is capped: an
// allocation past the cap is refused and the run fails, whatever the script catches. The
// screens a run asks for open when it has ended well; a run that did not drops them.
// Nothing else of the application, the file system or the network is reachable from a script.
// Main thread only.
class PatchScriptEngine {
 public:
  // Given the script's value as JSON (null when the script gave none).
  using ScreenOpener = std::function<void(const nlohmann::json& value)>;
  // For screens that open only for some values: the open to carry out, or nothing when the
  // value opens no screen.
  using CheckingOpener = std::function<std::function<void()>(const nlohmann::json& value)>;
  // The value's deepest nesting that a script may hand over.
  static constexpr int kMaximumValueDepth = 32;
  // The largest value a script may hand over, in bytes of its JSON text.
  static constexpr std::size_t kMaximumValueSize = 64 * 1024;
  // Long enough for anything a patch does; a script past it is stuck.
  static constexpr std::chrono::milliseconds kDefaultTimeLimit{2000};
  // Far more than any patch needs; a script past it is running away.
  static constexpr std::size_t kDefaultMemoryLimit = 64 * 1024 * 1024;

  enum class Outcome {
    Ran,
    Failed,       // an error; the engine goes on
    TimedOut,     // stopped at its time limit, or ended past it
    OutOfMemory,  // asked for memory past its cap
    Stopped,      // stopped because the program ends
  };

  static PatchScriptEngine& shared();
  PatchScriptEngine();
  ~PatchScriptEngine();
  PatchScriptEngine(const PatchScriptEngine&) = delete;
  PatchScriptEngine& operator=(const PatchScriptEngine&) = delete;

  // Makes a fresh script context when none is running.
  void start();
  bool isStarted() const { return context_ != nullptr; }
  // Runs `script` (starting the engine when needed), with a log line when it did not end well.
  Outcome run(const std::string& script);
  // The same: true when it ran.
  bool evaluate(const std::string& script) { return run(script) == Outcome::Ran; }
  void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
  // Bytes the script context may hold; applies to contexts started after it.
  void setMemoryLimit(std::size_t bytes) { memoryLimit_ = bytes; }
  // Bytes the script context holds now.
  std::size_t memoryInUse() const;
  // Blocks of the script context that were written past their end (found by their guard
  // bytes as they were given back or grown).
  std::size_t damagedBlocks() const;
  // Stops the running script, and runs none after it: the program ends. Any thread.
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
  // Opens what the ended run asked for when it ended well, else drops it.
  void settleAskedOpens(bool ranWell);

  duk_hthread* context_ = nullptr;
  std::unique_ptr<PatchScriptRunLimit> limit_;
  std::chrono::milliseconds timeLimit_ = kDefaultTimeLimit;
  std::size_t memoryLimit_ = kDefaultMemoryLimit;
  std::map<std::string, CheckingOpener> screens_;
  // The screens the running script asked for, opened when its run has ended well.
  std::vector<std::function<void()>> askedOpens_;
};

}  // namespace platform
