#pragma once

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace platform {

// Deployment values (service hosts, application keys, the SMS signing salt …) read once from
// resources/config.json, then merged with the file named by SYW_CONFIG when it is set.
// Keys are dotted paths: "service.production". Tests set values directly.
class Config {
 public:
  static Config& shared();

  // Reloads from the resource folder and SYW_CONFIG (tests call this after changing folders).
  void reload();
  void load(const std::filesystem::path& file);
  // Merges `overrides` over the current values, object by object.
  void merge(const nlohmann::json& overrides);

  std::string string(const std::string& dottedKey, const std::string& fallback = "") const;
  nlohmann::json value(const std::string& dottedKey) const;
  void set(const std::string& dottedKey, const nlohmann::json& value);

 private:
  Config();
  mutable std::mutex mutex_;
  nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace platform
