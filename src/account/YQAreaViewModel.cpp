/*
 * Reads the area-code file into groups, going from bytes to parsed JSON, then group by group and
 * entry by entry. A failure at file level gives an empty list, while a bad group or entry costs
 * only itself.
 */
#include "account/YQAreaViewModel.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/base/Folders.h"
#include "platform/base/Log.h"

using nlohmann::json;

namespace {
// The index may be absent, but if present it must be a string, so an entry with a null index is
// refused.
bool isEntry(const json& entry) {
  return entry.is_object() && entry.contains("val") && entry.at("val").is_string() &&
         entry.contains("code") && entry.at("code").is_number() &&
         (!entry.contains("index") || entry.at("index").is_string());
}
}  // namespace

std::vector<std::shared_ptr<YQAreaViewModel>> YQAreaViewModel::areaGroups() {
  return areaGroupsFromFile(platform::Folders::resource("area.json"));
}

std::vector<std::shared_ptr<YQAreaViewModel>> YQAreaViewModel::areaGroupsFromFile(
    const std::filesystem::path& file) {
  std::vector<std::shared_ptr<YQAreaViewModel>> groups;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    platform::Log::error("area codes: cannot read " + file.string());
    return groups;
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  // With exceptions turned off, malformed text gives a discarded value. That is not an array
  // either, so the check below covers both cases.
  const auto parsed = json::parse(bytes.str(), nullptr, false);
  if (!parsed.is_array()) {
    platform::Log::error("area codes: " + file.string() + " is not a list of groups");
    return groups;
  }
  for (const auto& element : parsed) {
    // A group is an object with a single key, as in {"A": [...]}. The size test comes before
    // begin(), which needs a member to point at.
    if (!element.is_object() || element.size() != 1 || !element.begin().value().is_array()) {
      platform::Log::error("area codes: a group of the wrong shape is skipped");
      continue;
    }
    auto group = std::make_shared<YQAreaViewModel>();
    group->title = element.begin().key();
    for (const auto& entry : element.begin().value()) {
      std::string error;
      auto area = isEntry(entry) ? YQAreaModel::fromJSON(entry, &error) : nullptr;
      if (!area) {
        platform::Log::error("area codes: an entry of the wrong shape in group " + group->title +
                             " is skipped");
        continue;
      }
      group->areas.push_back(std::move(area));
    }
    // A group whose entries were all skipped is still added, with an empty list.
    groups.push_back(std::move(group));
  }
  return groups;
}
