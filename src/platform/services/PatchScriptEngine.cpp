#include "platform/services/PatchScriptEngine.h"

#include <duktape.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/base/Log.h"

namespace platform {

struct PatchScriptRunLimit {
  using Clock = std::chrono::steady_clock;
  // Runs under way (the destruction of the script context counts as one).
  int runs = 0;
  Clock::time_point started;
  Clock::time_point deadline;
  bool timedOut = false;
  std::atomic<bool> stopped{false};
  // The script context's memory, as its allocator counts it (bytes asked for).
  std::size_t memoryLimit = 0;
  std::size_t memoryInUse = 0;
  bool memoryRefused = false;
  // Blocks whose guard bytes the engine wrote over.
  std::size_t damagedBlocks = 0;

  // Asked by Duktape every so many instructions; once true it stays true until the run has
  // unwound, so a script cannot catch its way past it.
  bool shouldStop() {
    if (runs == 0) return false;
    if (stopped.load() || memoryRefused) return true;
    if (!timedOut && Clock::now() >= deadline) timedOut = true;
    return timedOut;
  }
  void begin(std::chrono::milliseconds limit) {
    if (runs++ > 0) return;
    started = Clock::now();
    deadline = started + limit;
    timedOut = false;
    memoryRefused = false;
  }
  // True when the outermost run has ended.
  bool end() { return --runs == 0; }
  bool pastDeadline() const { return timedOut || Clock::now() > deadline; }
};

}  // namespace platform

extern "C" duk_bool_t syw_duktape_exec_timeout_check(void* udata) {
  auto* limit = static_cast<platform::PatchScriptRunLimit*>(udata);
  return limit && limit->shouldStop() ? 1 : 0;
}

namespace platform {

namespace {
constexpr const char* kEngineKey =
    "\xff"
    "engine";

PatchScriptEngine* engineOf(duk_context* ctx) {
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kEngineKey);
  auto* engine = static_cast<PatchScriptEngine*>(duk_get_pointer(ctx, -1));
  duk_pop_2(ctx);
  return engine;
}

duk_ret_t scriptLog(duk_context* ctx) {
  Log::info(std::string("patch script: ") + duk_safe_to_string(ctx, 0));
  return 0;
}

constexpr const char* kPlainDataKey =
    "\xff"
    "plainData";

// Made when the engine starts, before any script runs, from the built-ins as they are then: a
// function that writes the JSON text of a plain-data value (null, true/false, finite numbers,
// texts, arrays without holes, objects whose prototype is Object.prototype or none), else
// answers undefined. Each part of the value is read once, as it is written, so what is checked
// (depth, kind, size) is what is handed over, whatever a getter answers. A script that replaces
// a built-in later changes nothing here; whatever the text, the application only parses it as
// JSON and checks its size again.
constexpr const char* kPlainDataScript = R"JS(
(function (isArray, getPrototypeOf, create, keys, quote, objectPrototype, finite, joinAll,
           maxDepth, maxLength) {
  return function (value) {
    // Pieces in an object without a prototype (no inherited setter sees them), joined once at
    // the end: adding to one growing text would copy it each time.
    var pieces = create(null), count = 0, length = 0;
    function add(piece) {
      pieces[count++] = piece;
      length += piece.length;
    }
    function write(value, depth) {
      if (depth > maxDepth) return false;
      var type = typeof value;
      if (value === null) {
        add('null');
      } else if (type === 'string' || type === 'boolean') {
        add(quote(value));
      } else if (type === 'number') {
        if (!finite(value)) return false;
        add(quote(value));
      } else if (type !== 'object') {
        return false;
      } else if (isArray(value)) {
        var items = value.length;
        add('[');
        for (var i = 0; i < items; i++) {
          if (i > 0) add(',');
          if (!(i in value) || !write(value[i], depth + 1)) return false;
        }
        add(']');
      } else {
        var prototype = getPrototypeOf(value);
        if (prototype !== objectPrototype && prototype !== null) return false;
        var names = keys(value);
        add('{');
        for (var k = 0; k < names.length; k++) {
          if (k > 0) add(',');
          add(quote(names[k]));
          add(':');
          if (!write(value[names[k]], depth + 1)) return false;
        }
        add('}');
      }
      return length <= maxLength;
    }
    if (!write(value, 0)) return undefined;
    pieces.length = count;
    return joinAll(pieces, '');
  };
})(Array.isArray, Object.getPrototypeOf, Object.create, Object.keys, JSON.stringify,
   Object.prototype,
   isFinite, Function.prototype.call.bind(Array.prototype.join), MAXIMUM_DEPTH, MAXIMUM_SIZE)
)JS";

// The script value at `index` as JSON, or nothing when it is not plain data. The writing runs
// in a protected call: an error thrown on the way (a getter's) refuses the value.
std::optional<nlohmann::json> plainData(duk_context* ctx, duk_idx_t index) {
  index = duk_normalize_index(ctx, index);
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kPlainDataKey);
  duk_dup(ctx, index);
  std::optional<nlohmann::json> value;
  if (duk_pcall(ctx, 1) == DUK_EXEC_SUCCESS && duk_is_string(ctx, -1)) {
    duk_size_t size = 0;
    const char* text = duk_get_lstring(ctx, -1, &size);
    if (size <= PatchScriptEngine::kMaximumValueSize) {
      auto parsed = nlohmann::json::parse(text, text + size, nullptr, false);
      if (!parsed.is_discarded()) value = std::move(parsed);
    }
  }
  duk_pop_2(ctx);
  return value;
}

duk_ret_t scriptOpenScreen(duk_context* ctx) {
  const std::string name = duk_safe_to_string(ctx, 0);
  PatchScriptEngine* engine = engineOf(ctx);
  nlohmann::json value = nullptr;
  if (duk_get_top(ctx) > 1 && !duk_is_undefined(ctx, 1)) {
    auto data = plainData(ctx, 1);
    if (!data) {
      Log::warning("patch script: openScreen(" + name +
                   ") refused: its value is not plain data (numbers, texts, lists, objects)");
      duk_push_false(ctx);
      return 1;
    }
    value = std::move(*data);
  }
  duk_push_boolean(ctx, engine && engine->openScreen(name, value));
  return 1;
}

// Each block of the script context starts with its size, so the allocator can count what the
// context holds and refuse what would pass the cap, and ends with guard bytes: Duktape is not
// built with the sanitizers, so a write past a block is found by its guard when it comes back.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);
constexpr std::size_t kBlockGuard = 16;
constexpr unsigned char kGuardByte = 0xA5;

std::size_t blockSize(const char* block) { return *reinterpret_cast<const std::size_t*>(block); }

// Counts a block whose guard was written over (and reports it once a block).
void checkGuard(PatchScriptRunLimit& limit, const char* block) {
  const char* guard = block + kBlockHeader + blockSize(block);
  for (std::size_t i = 0; i < kBlockGuard; ++i) {
    if (static_cast<unsigned char>(guard[i]) != kGuardByte) {
      ++limit.damagedBlocks;
      Log::error("patch script engine: a block of " + std::to_string(blockSize(block)) +
                 " bytes was written past its end");
      return;
    }
  }
}

void* scriptRealloc(void* udata, void* pointer, duk_size_t size) {
  auto& limit = *static_cast<PatchScriptRunLimit*>(udata);
  char* block = pointer ? static_cast<char*>(pointer) - kBlockHeader : nullptr;
  const std::size_t old = block ? blockSize(block) : 0;
  const std::size_t others = limit.memoryInUse - old;
  if (size > limit.memoryLimit || others > limit.memoryLimit - size) {
    limit.memoryRefused = true;
    return nullptr;
  }
  if (block) checkGuard(limit, block);
  auto* grown = static_cast<char*>(std::realloc(block, kBlockHeader + size + kBlockGuard));
  if (!grown) {
    limit.memoryRefused = true;
    return nullptr;
  }
  *reinterpret_cast<std::size_t*>(grown) = size;
  std::memset(grown + kBlockHeader + size, kGuardByte, kBlockGuard);
  limit.memoryInUse = others + size;
  return grown + kBlockHeader;
}

void* scriptAlloc(void* udata, duk_size_t size) { return scriptRealloc(udata, nullptr, size); }

void scriptFree(void* udata, void* pointer) {
  if (!pointer) return;
  auto& limit = *static_cast<PatchScriptRunLimit*>(udata);
  char* block = static_cast<char*>(pointer) - kBlockHeader;
  checkGuard(limit, block);
  limit.memoryInUse -= blockSize(block);
  std::free(block);
}

void fatal(void*, const char* message) {
  Log::error(std::string("patch script engine: fatal error: ") + (message ? message : ""));
  std::abort();
}
}  // namespace

PatchScriptEngine& PatchScriptEngine::shared() {
  static auto* engine = new PatchScriptEngine();
  return *engine;
}

PatchScriptEngine::PatchScriptEngine() : limit_(std::make_unique<PatchScriptRunLimit>()) {}

PatchScriptEngine::~PatchScriptEngine() { discardAllPatches(); }

void PatchScriptEngine::start() {
  if (context_) return;
  limit_->memoryLimit = memoryLimit_;
  context_ = duk_create_heap(scriptAlloc, scriptRealloc, scriptFree, limit_.get(), fatal);
  if (!context_) {
    Log::error("patch script engine: no memory for a script context");
    return;
  }
  duk_push_global_stash(context_);
  duk_push_pointer(context_, this);
  duk_put_prop_string(context_, -2, kEngineKey);
  duk_pop(context_);

  duk_push_object(context_);
  duk_push_c_function(context_, scriptLog, 1);
  duk_put_prop_string(context_, -2, "log");
  duk_push_c_function(context_, scriptOpenScreen, DUK_VARARGS);
  duk_put_prop_string(context_, -2, "openScreen");
  duk_put_global_string(context_, "syw");

  std::string script = kPlainDataScript;
  script.replace(script.find("MAXIMUM_DEPTH"), 13, std::to_string(kMaximumValueDepth));
  script.replace(script.find("MAXIMUM_SIZE"), 12, std::to_string(kMaximumValueSize));
  duk_push_global_stash(context_);
  if (duk_peval_lstring(context_, script.data(), script.size()) == 0) {
    duk_put_prop_string(context_, -2, kPlainDataKey);
  } else {
    Log::error(std::string("patch script engine: ") + duk_safe_to_string(context_, -1));
    duk_pop(context_);
  }
  duk_pop(context_);
}

std::size_t PatchScriptEngine::memoryInUse() const { return limit_->memoryInUse; }

std::size_t PatchScriptEngine::damagedBlocks() const { return limit_->damagedBlocks; }

PatchScriptEngine::Outcome PatchScriptEngine::run(const std::string& script) {
  auto& limit = *limit_;
  if (limit.stopped) return Outcome::Stopped;
  start();
  if (!context_) return Outcome::OutOfMemory;
  limit.begin(timeLimit_);
  const bool failed = duk_peval_lstring(context_, script.data(), script.size()) != 0;
  // A run that ended past its time (inside one native call, where the check between
  // instructions does not reach) or caught the refusal of its memory has not ended well either.
  Outcome outcome = limit.stopped          ? Outcome::Stopped
                    : limit.memoryRefused  ? Outcome::OutOfMemory
                    : limit.pastDeadline() ? Outcome::TimedOut
                    : failed               ? Outcome::Failed
                                           : Outcome::Ran;
  switch (outcome) {
    case Outcome::Ran:
      break;
    case Outcome::Stopped:
      Log::warning("patch script stopped: the program ends");
      break;
    case Outcome::OutOfMemory:
      Log::error("patch script stopped: it asked for more than its " +
                 std::to_string(memoryLimit_ / 1024) + " KiB");
      break;
    case Outcome::TimedOut:
      Log::error("patch script stopped: it ran past its " + std::to_string(timeLimit_.count()) +
                 " ms");
      break;
    case Outcome::Failed:
      Log::error(std::string("patch script failed: ") + duk_safe_to_string(context_, -1));
      break;
  }
  duk_pop(context_);
  if (limit.end()) settleAskedOpens(outcome == Outcome::Ran);
  return outcome;
}

void PatchScriptEngine::settleAskedOpens(bool ranWell) {
  auto opens = std::move(askedOpens_);
  askedOpens_.clear();
  if (!ranWell) {
    if (!opens.empty())
      Log::warning("patch script: " + std::to_string(opens.size()) +
                   " screen opens it asked for are dropped");
    return;
  }
  for (auto& open : opens) {
    if (limit_->stopped) return;
    open();
  }
}

void PatchScriptEngine::stopScripts() { limit_->stopped = true; }

void PatchScriptEngine::discardAllPatches() {
  if (!context_) return;
  // Finalizers run as the context goes: under the same limit as a run.
  limit_->begin(timeLimit_);
  duk_destroy_heap(context_);
  context_ = nullptr;
  limit_->end();
}

void PatchScriptEngine::registerScreen(const std::string& name, ScreenOpener open) {
  if (!open) {
    screens_[name] = nullptr;
    return;
  }
  screens_[name] = [open = std::move(open)](const nlohmann::json& value) {
    return [open, value] { open(value); };
  };
}

void PatchScriptEngine::registerCheckingScreen(const std::string& name, CheckingOpener open) {
  screens_[name] = std::move(open);
}

void PatchScriptEngine::registerScreen(const std::string& name, std::function<void()> open) {
  if (!open) {
    screens_[name] = nullptr;
    return;
  }
  screens_[name] = [open = std::move(open)](const nlohmann::json&) { return open; };
}

void PatchScriptEngine::unregisterScreen(const std::string& name) { screens_.erase(name); }

bool PatchScriptEngine::openScreen(const std::string& name, const nlohmann::json& value) {
  auto it = screens_.find(name);
  if (it == screens_.end() || !it->second) {
    Log::warning("patch script: no screen named " + name);
    return false;
  }
  // A copy: the opener may register or unregister screens.
  auto check = it->second;
  auto open = check(value);
  if (!open) return false;
  if (limit_->runs > 0) {
    askedOpens_.push_back(std::move(open));
  } else {
    open();
  }
  return true;
}

}  // namespace platform
