#pragma once

#include <optional>
#include <string>

// One playable source of a video: the definition label shown in the player ("原始", "高清")
// and its address.
struct DUDurodiVideoModel {
  std::string type;
  std::optional<std::string> sourceURL;
  int typeLevel = 0;  // higher is sharper

  bool operator==(const DUDurodiVideoModel&) const = default;
};
