#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "player/DUDurodiVideoModel.h"

class YQTXYVideoPlayModel;
class YQTXYViewModel;

// The playable sources of a video content, from its own addresses ("f10", "f20", "f30"), from
// a cloud-video lookup by file path, or from one by file id ("definition" 10, 20, 30).
class YQContentVideoSources {
 public:
  using List = std::vector<DUDurodiVideoModel>;
  using PathDone = std::function<void(std::shared_ptr<YQTXYVideoPlayModel>)>;
  using FileIdDone = std::function<void(nlohmann::json)>;

  // The two cloud-video lookups. Either may answer on any thread: callers move the answer to
  // the main queue before they use it.
  struct Lookups {
    std::function<void(const std::string& path, PathDone done)> byPath;
    std::function<void(const std::optional<std::string>& fileId, FileIdDone done)> byFileId;
    // The lookups of a cloud-video object (held by them).
    static Lookups of(const std::shared_ptr<YQTXYViewModel>& model);
  };

  // One source per entry "f10", "f20", "f30" present, in that order.
  static List fromPlayURLs(const nlohmann::json& videoPlayURL);
  static bool hasLowDefinition(const nlohmann::json& videoPlayURL);
  // One source per address present of the file-path answer, in level order.
  static List fromPlayModel(const YQTXYVideoPlayModel& model);
  // The usable items of "playSet", in the answer's order; nothing without a "code" entry.
  static std::optional<List> fromPlaySet(const nlohmann::json& answer);
  // Ordered by level, lowest first.
  static List sorted(List list);
};
