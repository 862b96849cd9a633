#include "platform/scripts/PatchScriptContext.h"

#include <duktape.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/base/Log.h"
#include "platform/media/GuardBytes.h"

namespace platform {

struct PatchScriptMemory {
  // The heap's memory, as its allocator counts it (bytes asked for).
  std::size_t limit = 0;
  std::size_t inUse = 0;
  // Once true it stays true until the run has unwound, so a script cannot catch its way past
  // the refusal.
  bool refused = false;
  std::size_t damagedBlocks = 0;
};

}  // namespace platform

// Asked by Duktape between instructions (the time limit is the worker's, kept by the program).
extern "C" duk_bool_t syw_duktape_exec_timeout_check(void* udata) {
  auto* memory = static_cast<platform::PatchScriptMemory*>(udata);
  return memory && memory->refused ? 1 : 0;
}

namespace platform {

namespace {
constexpr const char* kContextKey =
    "\xff"
    "context";

PatchScriptContext* contextOf(duk_context* ctx) {
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kContextKey);
  auto* context = static_cast<PatchScriptContext*>(duk_get_pointer(ctx, -1));
  duk_pop_2(ctx);
  return context;
}

duk_ret_t scriptLog(duk_context* ctx) {
  Log::info(std::string("patch script: ") + duk_safe_to_string(ctx, 0));
  return 0;
}

constexpr const char* kPlainDataKey =
    "\xff"
    "plainData";

// Made when the heap is made, before any script runs, from the built-ins as they are then: a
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
    if (size <= PatchScriptContext::kMaximumValueSize) {
      auto parsed = nlohmann::json::parse(text, text + size, nullptr, false);
      if (!parsed.is_discarded()) value = std::move(parsed);
    }
  }
  duk_pop_2(ctx);
  return value;
}

duk_ret_t scriptOpenScreen(duk_context* ctx) {
  const std::string name = duk_safe_to_string(ctx, 0);
  PatchScriptContext* context = contextOf(ctx);
  nlohmann::json value = nullptr;
  if (duk_get_top(ctx) > 1 && !duk_is_undefined(ctx, 1)) {
    auto data = plainData(ctx, 1);
    if (!data) {
      // A refused allocation ends the run as out of memory: the value was not at fault.
      if (!context || !context->memoryRefused())
        Log::warning("patch script: openScreen(" + name +
                     ") refused: its value is not plain data (numbers, texts, lists, objects)");
      duk_push_false(ctx);
      return 1;
    }
    value = std::move(*data);
  }
  duk_push_boolean(ctx, context && context->open(name, value));
  return 1;
}

// Each block of the heap starts with its size, so the allocator can count what the heap holds
// and refuse what would pass the cap, and ends with guard bytes: Duktape is not built with the
// sanitizers, so a write past a block is found by its guard when it comes back.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

std::size_t blockSize(const char* block) { return *reinterpret_cast<const std::size_t*>(block); }

std::uint8_t* guardOf(char* block) {
  return reinterpret_cast<std::uint8_t*>(block + kBlockHeader + blockSize(block));
}

// Counts a block whose guard was written over (and reports it once a block).
void checkGuard(PatchScriptMemory& memory, char* block) {
  if (GuardBytes::intact(guardOf(block))) return;
  ++memory.damagedBlocks;
  Log::error("patch script engine: a block of " + std::to_string(blockSize(block)) +
             " bytes was written past its end");
}

void* scriptRealloc(void* udata, void* pointer, duk_size_t size) {
  auto& memory = *static_cast<PatchScriptMemory*>(udata);
  char* block = pointer ? static_cast<char*>(pointer) - kBlockHeader : nullptr;
  const std::size_t old = block ? blockSize(block) : 0;
  const std::size_t others = memory.inUse - old;
  if (size > memory.limit || others > memory.limit - size) {
    memory.refused = true;
    return nullptr;
  }
  if (block) checkGuard(memory, block);
  auto* grown = static_cast<char*>(std::realloc(block, kBlockHeader + size + GuardBytes::kCount));
  if (!grown) {
    memory.refused = true;
    return nullptr;
  }
  *reinterpret_cast<std::size_t*>(grown) = size;
  GuardBytes::write(guardOf(grown));
  memory.inUse = others + size;
  return grown + kBlockHeader;
}

void* scriptAlloc(void* udata, duk_size_t size) { return scriptRealloc(udata, nullptr, size); }

void scriptFree(void* udata, void* pointer) {
  if (!pointer) return;
  auto& memory = *static_cast<PatchScriptMemory*>(udata);
  char* block = static_cast<char*>(pointer) - kBlockHeader;
  checkGuard(memory, block);
  memory.inUse -= blockSize(block);
  std::free(block);
}

void fatal(void*, const char* message) {
  Log::error(std::string("patch script engine: fatal error: ") + (message ? message : ""));
  std::abort();
}
}  // namespace

PatchScriptContext::PatchScriptContext(std::size_t memoryLimit, Opener open)
    : memory_(std::make_unique<PatchScriptMemory>()), open_(std::move(open)) {
  memory_->limit = memoryLimit;
  context_ = duk_create_heap(scriptAlloc, scriptRealloc, scriptFree, memory_.get(), fatal);
  if (!context_) {
    Log::error("patch script engine: no memory for a script context");
    return;
  }
  duk_push_global_stash(context_);
  duk_push_pointer(context_, this);
  duk_put_prop_string(context_, -2, kContextKey);
  duk_pop(context_);

  duk_push_object(context_);
  duk_push_c_function(context_, scriptLog, 1);
  duk_put_prop_string(context_, -2, "log");
  duk_push_c_function(context_, scriptOpenScreen, DUK_VARARGS);
  duk_put_prop_string(context_, -2, "openScreen");
  duk_put_global_string(context_, "syw");

  std::string script = kPlainDataScript;
  script.replace(script.find("MAXIMUM_DEPTH"), 13,
                 std::to_string(PatchScriptContext::kMaximumValueDepth));
  script.replace(script.find("MAXIMUM_SIZE"), 12,
                 std::to_string(PatchScriptContext::kMaximumValueSize));
  duk_push_global_stash(context_);
  if (duk_peval_lstring(context_, script.data(), script.size()) == 0) {
    duk_put_prop_string(context_, -2, kPlainDataKey);
  } else {
    Log::error(std::string("patch script engine: ") + duk_safe_to_string(context_, -1));
    duk_pop(context_);
  }
  duk_pop(context_);
}

PatchScriptContext::~PatchScriptContext() { destroy(); }

void PatchScriptContext::destroy() {
  if (!context_) return;
  duk_destroy_heap(context_);
  context_ = nullptr;
}

std::size_t PatchScriptContext::memoryInUse() const { return memory_->inUse; }

std::size_t PatchScriptContext::damagedBlocks() const { return memory_->damagedBlocks; }

bool PatchScriptContext::memoryRefused() const { return memory_->refused; }

PatchScriptContext::Outcome PatchScriptContext::run(const std::string& script, std::string& error) {
  memory_->refused = false;
  const bool failed = duk_peval_lstring(context_, script.data(), script.size()) != 0;
  // A run that caught the refusal of its memory has not ended well either.
  const Outcome outcome = memory_->refused ? Outcome::OutOfMemory
                          : failed         ? Outcome::Failed
                                           : Outcome::Ran;
  if (outcome == Outcome::Failed) error = duk_safe_to_string(context_, -1);
  duk_pop(context_);
  return outcome;
}

}  // namespace platform
