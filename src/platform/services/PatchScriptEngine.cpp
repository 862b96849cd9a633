#include "platform/services/PatchScriptEngine.h"

#include <duktape.h>

#include "platform/base/Log.h"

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

duk_ret_t scriptOpenScreen(duk_context* ctx) {
  const std::string name = duk_safe_to_string(ctx, 0);
  PatchScriptEngine* engine = engineOf(ctx);
  duk_push_boolean(ctx, engine && engine->openScreen(name));
  return 1;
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

PatchScriptEngine::PatchScriptEngine() = default;

PatchScriptEngine::~PatchScriptEngine() { discardAllPatches(); }

void PatchScriptEngine::start() {
  if (context_) return;
  context_ = duk_create_heap(nullptr, nullptr, nullptr, nullptr, fatal);
  duk_push_global_stash(context_);
  duk_push_pointer(context_, this);
  duk_put_prop_string(context_, -2, kEngineKey);
  duk_pop(context_);

  duk_push_object(context_);
  duk_push_c_function(context_, scriptLog, 1);
  duk_put_prop_string(context_, -2, "log");
  duk_push_c_function(context_, scriptOpenScreen, 1);
  duk_put_prop_string(context_, -2, "openScreen");
  duk_put_global_string(context_, "syw");
}

bool PatchScriptEngine::evaluate(const std::string& script) {
  start();
  if (duk_peval_lstring(context_, script.data(), script.size()) != 0) {
    Log::error(std::string("patch script failed: ") + duk_safe_to_string(context_, -1));
    duk_pop(context_);
    return false;
  }
  duk_pop(context_);
  return true;
}

void PatchScriptEngine::discardAllPatches() {
  if (!context_) return;
  duk_destroy_heap(context_);
  context_ = nullptr;
}

void PatchScriptEngine::registerScreen(const std::string& name, ScreenOpener open) {
  screens_[name] = std::move(open);
}

void PatchScriptEngine::unregisterScreen(const std::string& name) { screens_.erase(name); }

bool PatchScriptEngine::openScreen(const std::string& name) {
  auto it = screens_.find(name);
  if (it == screens_.end() || !it->second) {
    Log::warning("patch script: no screen named " + name);
    return false;
  }
  it->second();
  return true;
}

}  // namespace platform
