#pragma once

#include <memory>
#include <string>

#include "platform/media/PlayerItem.h"
#include "player/DUDurodiAVURLAssetResourceLoader.h"

// The one factory of player items for every player. An http(s) address whose finished copy is
// in the media cache plays that file; a cacheable address (highest video definition, MP3)
// streams through a caching resource loader while enough space is free; anything else plays
// directly. The item keeps its loader alive.
std::shared_ptr<platform::PlayerItem> aa_playerItemWithURL(
    const std::string& url, std::weak_ptr<DUDurodiAVURLAssetResourceLoaderDelegate> delegate);
// The loader behind an item, if any.
std::shared_ptr<DUDurodiAVURLAssetResourceLoader> aa_resourceLoader(
    const std::shared_ptr<platform::PlayerItem>& item);
// Stops the item's download (nothing for an item without a loader).
void aa_cancleTask(const std::shared_ptr<platform::PlayerItem>& item);
// Tells the item's loader that a seek follows.
void aa_setSeekFlag(const std::shared_ptr<platform::PlayerItem>& item);
