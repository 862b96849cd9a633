#pragma once

#include <functional>
#include <map>
#include <string>

struct duk_hthread;

namespace platform {

// Evaluates patch scripts (JavaScript, on Duktape). A script sees only a small allow-list of
// bindings, all under the global object `syw`:
//   syw.log(text)            writes a log line
//   syw.openScreen(name)     opens a screen registered under `name`; false when none is
// Nothing else of the application, the file system or the network is reachable from a script.
// Main thread only.
class PatchScriptEngine {
 public:
  using ScreenOpener = std::function<void()>;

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
  void unregisterScreen(const std::string& name);
  bool openScreen(const std::string& name);

 private:
  duk_hthread* context_ = nullptr;
  std::map<std::string, ScreenOpener> screens_;
};

}  // namespace platform
