/*
 * Builds player items and finds the caching loader behind them again. The loader is attached to
 * its item under one key, through which the cancel and seek helpers reach it; they do nothing for
 * an item without one.
 */
#include "player/DUDurodiAVURLAsset.h"

#include "foundation/YQTool.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"
#include "player/DUDurodiFile.h"
#include "player/DUDurodiResourceLoaderURL.h"

namespace {
constexpr const char* kLoaderKey = "resourceLoader";
}

std::shared_ptr<platform::PlayerItem> aa_playerItemWithURL(
    const std::string& url, std::weak_ptr<DUDurodiAVURLAssetResourceLoaderDelegate> delegate) {
  if (!platform::Text::startsWith(url, "http")) return platform::PlayerItem::withURL(url);
  if (auto cached = aa_playableCacheFileWithURL(url)) {
    return platform::PlayerItem::withURL("file://" + *cached);
  }
  if (isHighLevelMediaWithURL(url) && YQTool::isDeviceHasEnoughSpace()) {
    const auto custom = aa_customSchemeURL(url);
    const auto scheme = aa_schemeOfURL(url);
    // If either part is missing, the address falls through to direct play below.
    if (custom && scheme) {
      auto loader = std::make_shared<DUDurodiAVURLAssetResourceLoader>(url);
      loader->delegate = std::move(delegate);
      auto& defaults = platform::UserDefaults::standard();
      // One key serves all items, so each new caching item overwrites the scheme stored before it.
      defaults.setString(kAVPlayerURLSchemeKey, *scheme);
      defaults.synchronize();
      auto asset = platform::MediaAsset::withURL(*custom);
      asset->resourceLoader().setDelegate(loader);
      auto item = platform::PlayerItem::withAsset(asset);
      item->setAttachedObject(kLoaderKey, loader);
      return item;
    }
  }
  return platform::PlayerItem::withURL(url);
}

std::shared_ptr<DUDurodiAVURLAssetResourceLoader> aa_resourceLoader(
    const std::shared_ptr<platform::PlayerItem>& item) {
  if (!item) return nullptr;
  // The cast is unchecked: nothing but this loader type may be attached under kLoaderKey.
  return std::static_pointer_cast<DUDurodiAVURLAssetResourceLoader>(
      item->attachedObject(kLoaderKey));
}

void aa_cancleTask(const std::shared_ptr<platform::PlayerItem>& item) {
  if (auto loader = aa_resourceLoader(item)) loader->cancleTask();
}

void aa_setSeekFlag(const std::shared_ptr<platform::PlayerItem>& item) {
  if (auto loader = aa_resourceLoader(item)) loader->seekRequired = true;
}
