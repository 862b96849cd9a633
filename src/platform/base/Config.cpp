/*
 * Keeps one JSON tree of settings behind a mutex and answers dotted-path lookups in it. A reload
 * empties the tree and merges the two files in turn, so the later one wins where both name a key.
 * A file that can't be read or holds no object is logged and changes nothing.
 */
#include "platform/base/Config.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/base/Folders.h"
#include "platform/base/JsonText.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"

namespace platform {

using nlohmann::json;

namespace {
// "service.production" becomes the JSON pointer "/service/production".
json::json_pointer pointer(const std::string& dottedKey) {
  std::string path;
  for (const auto& part : Text::split(dottedKey, '.')) path += "/" + part;
  return json::json_pointer(path);
}
}  // namespace

Config& Config::shared() {
  static auto* config = new Config();
  return *config;
}

Config::Config() { reload(); }

void Config::reload() {
  {
    // Released before load, since merge takes the same mutex again.
    std::lock_guard lock(mutex_);
    values_ = json::object();
  }
  load(Folders::resource("config.json"));
  if (const char* extra = std::getenv("SYW_CONFIG"); extra && *extra) load(extra);
}

void Config::load(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    Log::error("config: cannot read " + file.string());
    return;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = JsonText::parse(text.str());
  if (parsed.is_discarded() || !parsed.is_object()) {
    Log::error("config: " + file.string() + " is not a JSON object");
    return;
  }
  merge(parsed);
}

void Config::merge(const json& overrides) {
  std::lock_guard lock(mutex_);
  // A null in the overrides removes its key, and an array replaces the old one whole.
  values_.merge_patch(overrides);
}

json Config::value(const std::string& dottedKey) const {
  std::lock_guard lock(mutex_);
  auto p = pointer(dottedKey);
  return values_.contains(p) ? values_.at(p) : json();
}

std::string Config::string(const std::string& dottedKey, const std::string& fallback) const {
  auto v = value(dottedKey);
  // A missing key and a stored null both end in the fallback.
  if (v.is_null()) return fallback;
  return Text::describe(v);
}

void Config::set(const std::string& dottedKey, const json& value) {
  std::lock_guard lock(mutex_);
  // Missing levels on the path are created.
  values_[pointer(dottedKey)] = value;
}

}  // namespace platform
