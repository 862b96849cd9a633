#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "account/YQAreaModel.h"

// One group of the area-code list: its index letter and its entries, in file order.
class YQAreaViewModel {
 public:
  std::string title;
  std::vector<std::shared_ptr<YQAreaModel>> areas;

  // The groups of the resource file "area.json". Whatever cannot be read (the file, a group or
  // an entry of the wrong shape) is logged and left out.
  static std::vector<std::shared_ptr<YQAreaViewModel>> areaGroups();
  static std::vector<std::shared_ptr<YQAreaViewModel>> areaGroupsFromFile(
      const std::filesystem::path& file);
};
