#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

struct duk_hthread;

namespace platform {

// Evaluates patch scripts (JavaScript, on Duktape). A script sees only a small allow-list of
// bindings, all under the global object `syw`:
//   syw.log(text)            writes a log line
//   syw.openScreen(name[, value])
//                            opens a screen registered under `name`, handing it `value`: plain
//                            data (numbers, texts, true/false, null, lists and objects of
//                            them); false, with a log line, when no screen has that name or
//                            the value is anything else (a function, a date, a cycle, ...);
//                            false also when the screen's opener refuses the value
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

  static PatchScriptEngine& shared();
  PatchScriptEngine();
  ~PatchScriptEngine();
  PatchScriptEngine(const PatchScriptEngine&) = delete;
  PatchScriptEngine& operator=(const PatchScriptEngine&) = delete;

  // Makes a fresh script context when none is running.
  void start();
  bool isStarted() const { return context_ != nullptr; }
  // Runs `script` (starting the engine when needed); false, with a log line, on an error.
  bool evaluate(const std::string& script);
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
  std::map<std::string, CheckingOpener> screens_;
};

}  // namespace platform
