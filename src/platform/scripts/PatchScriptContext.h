#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

struct duk_hthread;

namespace platform {

// What the context's allocator counts and refuses.
struct PatchScriptMemory;

// One Duktape heap with the bindings a patch script sees, all under the global object `syw`:
// `syw.log(text)` and `syw.openScreen(name[, value])` (see PatchScriptEngine). It runs in the
// patch script worker, which the program stops at a script's time limit; here only the memory
// cap is kept: an allocation past it is refused and the run fails, whatever the script catches.
class PatchScriptContext {
 public:
  enum class Outcome { Ran, Failed, OutOfMemory };
  // Asked for each screen a script opens, with its value as JSON (null when it gave none):
  // true when the screen opens.
  using Opener = std::function<bool(const std::string& name, const nlohmann::json& value)>;
  // The value's deepest nesting that a script may hand over.
  static constexpr int kMaximumValueDepth = 32;
  // The largest value a script may hand over, in bytes of its JSON text.
  static constexpr std::size_t kMaximumValueSize = 64 * 1024;

  PatchScriptContext(std::size_t memoryLimit, Opener open);
  ~PatchScriptContext();
  PatchScriptContext(const PatchScriptContext&) = delete;
  PatchScriptContext& operator=(const PatchScriptContext&) = delete;

  // False when there was no memory for the heap.
  bool isValid() const { return context_ != nullptr; }
  // Runs `script`; `error` is the script's error when it failed.
  Outcome run(const std::string& script, std::string& error);
  // Bytes the heap holds now.
  std::size_t memoryInUse() const;
  // Blocks that were written past their end (found by their guard bytes as they were given
  // back or grown).
  std::size_t damagedBlocks() const;
  // Destroys the heap (its finalizers run); the context is not valid after it.
  void destroy();

  // Asked by the script's binding.
  bool open(const std::string& name, const nlohmann::json& value) { return open_(name, value); }
  bool memoryRefused() const;

 private:
  std::unique_ptr<PatchScriptMemory> memory_;
  Opener open_;
  duk_hthread* context_ = nullptr;
};

}  // namespace platform
