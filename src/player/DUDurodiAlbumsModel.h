#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One episode of the video player's episode list. Episodes are told apart by identity: the
// index reported for a chosen row is the position of that very record in the list.
struct DUDurodiAlbumsModel {
  std::optional<std::string> title;
  bool locked = false;  // must be bought first; the row shows a lock
};

using DUDurodiAlbumsList = std::vector<std::shared_ptr<DUDurodiAlbumsModel>>;
