#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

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
// one running when the program ends).
// Nothing else of the application, the file system or the network is reachable from a script.
// Main thread only.
class PatchScriptEngine {
 public:
  // Given the script's value as JSON (null when the script gave none).
  using ScreenOpener = std::function<void(const nlohmann::json& value)>;
  // The same, answering whether the value opened a screen.
  using CheckingOpener = std::function<bool(const nlohmann::json& value)>;
  // The value's deepest nesting that a script may hand over.
  static constexpr int kMaximumValueDepth = 32;
  // The largest value a script may hand over, in bytes of its JSON text.
  static constexpr std::size_t kMaximumValueSize = 64 * 1024;
  // Long enough for anything a patch does; a script past it is stuck.
  static constexpr std::chrono::milliseconds kDefaultTimeLimit{2000};

  enum class Outcome {
    Ran,
    Failed,    // an error; the engine goes on
    TimedOut,  // stopped at its time limit
    Stopped,   // stopped because the program ends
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
  bool openScreen(const std::string& name, const nlohmann::json& value = nullptr);

 private:
  duk_hthread* context_ = nullptr;
  std::unique_ptr<PatchScriptRunLimit> limit_;
  std::chrono::milliseconds timeLimit_ = kDefaultTimeLimit;
  std::map<std::string, CheckingOpener> screens_;
};

}  // namespace platform
