/*
 * Turns three differently shaped descriptions of a video into one list of playable sources. A
 * single table of definitions ties together the key, level, label and model field of each quality,
 * and each reader matches its input against it. The readers keep the order they find, so callers
 * that need levels in order pass the result through the sort. The cloud lookups are wrapped as
 * plain functions that may be empty.
 */
#include "content/YQContentVideoSources.h"

#include "platform/base/Text.h"
#include "player/YQTXYVideoPlayModel.h"
#include "player/YQTXYViewModel.h"
#include "records/Conversions.h"

namespace {
// The definitions a content video comes in.
struct Definition {
  const char* level;  // the file-id answer's "definition"
  const char* entry;  // the content's own "video_play_url" entry
  const char* label;
  std::int64_t typeLevel;
  // A pointer to member, so that the path answer can be read in the same loop as the keyed
  // entries.
  records::Text YQTXYVideoPlayModel::*playURL;
};

// Built on the first call and shared by all readers. The rows run from lowest to highest, which
// gives two of the readers their level order.
const std::vector<Definition>& definitions() {
  static const std::vector<Definition> table = {
      {"10", "f10", "标清", 10, &YQTXYVideoPlayModel::play_url_f10},
      {"20", "f20", "高清", 20, &YQTXYVideoPlayModel::play_url_f20},
      {"30", "f30", "超清", 30, &YQTXYVideoPlayModel::play_url_f30},
  };
  return table;
}

DUDurodiVideoModel sourceOf(const Definition& definition, const nlohmann::json& address) {
  // An address that cannot be read does not drop the source: it is still listed, with what the
  // reader returned.
  return {definition.typeLevel, std::string(definition.label), records::Address::read(address)};
}
}  // namespace

YQContentVideoSources::Lookups YQContentVideoSources::Lookups::of(
    const std::shared_ptr<YQTXYViewModel>& model) {
  Lookups lookups;
  // Without an object both functions stay empty, so callers must test them before a call.
  if (!model) return lookups;
  lookups.byPath = [model](const std::string& path, PathDone done) {
    model->videoPlayInfoWithPath(path, std::move(done));
  };
  lookups.byFileId = [model](const std::optional<std::string>& fileId, FileIdDone done) {
    model->videoPlayInfoWithFileId(fileId, std::move(done));
  };
  return lookups;
}

bool YQContentVideoSources::hasLowDefinition(const nlohmann::json& videoPlayURL) {
  // Tests for the key alone; an "f10" entry holding null also counts.
  return videoPlayURL.is_object() && videoPlayURL.contains("f10");
}

YQContentVideoSources::List YQContentVideoSources::fromPlayURLs(
    const nlohmann::json& videoPlayURL) {
  List list;
  if (!videoPlayURL.is_object()) return list;
  for (const auto& definition : definitions()) {
    const auto entry = videoPlayURL.find(definition.entry);
    if (entry != videoPlayURL.end()) list.push_back(sourceOf(definition, *entry));
  }
  return list;
}

YQContentVideoSources::List YQContentVideoSources::fromPlayModel(const YQTXYVideoPlayModel& model) {
  List list;
  for (const auto& definition : definitions()) {
    const auto& address = model.*definition.playURL;
    if (address) list.push_back(sourceOf(definition, *address));
  }
  return list;
}

std::optional<YQContentVideoSources::List> YQContentVideoSources::fromPlaySet(
    const nlohmann::json& answer) {
  // Only the presence of "code" is tested, not its value. A missing code gives no list, while a
  // missing or malformed "playSet" gives an empty one.
  if (!answer.is_object() || !answer.contains("code")) return std::nullopt;
  List list;
  const auto playSet = answer.find("playSet");
  if (playSet == answer.end() || !playSet->is_array()) return list;
  for (const auto& item : *playSet) {
    if (!item.is_object()) continue;
    const std::string level = platform::Text::describe(item, "definition");
    for (const auto& definition : definitions()) {
      // An item with definition "20" becomes the level 20 source, and one with "40" matches no row
      // and is left out. Two items of the same definition are both kept.
      if (level == definition.level) {
        list.push_back(sourceOf(definition, item.value("url", nlohmann::json())));
      }
    }
  }
  return list;
}

YQContentVideoSources::List YQContentVideoSources::sorted(List list) {
  return YQTXYViewModel::sortSource(std::move(list));
}
