#include "platform/media/MediaAsset.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/base/BackgroundPool.h"
#include "platform/base/Text.h"

namespace platform {

namespace {
std::mutex gRegistryMutex;
std::map<std::string, MediaInfo>& registry() {
  static std::map<std::string, MediaInfo> infos;
  return infos;
}

std::string pathOf(const std::string& url) {
  return Text::startsWith(url, "file://") ? url.substr(7) : url;
}

// Duration of a PCM WAV file from its header; nothing when it is not one.
std::optional<double> wavDuration(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char header[44];
  if (!in.read(header, sizeof header)) return std::nullopt;
  if (std::string(header, 4) != "RIFF" || std::string(header + 8, 4) != "WAVE") {
    return std::nullopt;
  }
  auto u32 = [&](int at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(header[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(header[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(header[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(header[at + 3])) << 24;
  };
  const uint32_t byteRate = u32(28);
  if (byteRate == 0) return std::nullopt;
  return static_cast<double>(u32(40)) / byteRate;
}
}  // namespace

std::shared_ptr<MediaAsset> MediaAsset::withURL(const std::string& url) {
  return std::make_shared<MediaAsset>(url);
}

MediaAsset::MediaAsset(std::string url) : url_(std::move(url)) {}

void MediaAsset::registerInfo(const std::string& path, MediaInfo info) {
  std::lock_guard lock(gRegistryMutex);
  registry()[pathOf(path)] = info;
}

void MediaAsset::clearRegisteredInfo() {
  std::lock_guard lock(gRegistryMutex);
  registry().clear();
}

void MediaAsset::load() {
  const std::string path = pathOf(url_);
  std::optional<MediaInfo> info;
  {
    std::lock_guard lock(gRegistryMutex);
    if (auto it = registry().find(path); it != registry().end()) info = it->second;
  }
  std::error_code ec;
  if (!info && std::filesystem::file_size(path, ec) > 0 && !ec) {
    info = MediaInfo{true, wavDuration(path).value_or(0)};
  }
  std::lock_guard lock(mutex_);
  info_ = info;
}

void MediaAsset::loadValuesAsynchronously(const std::vector<std::string>& keys,
                                          std::function<void()> done) {
  auto self = shared_from_this();
  BackgroundPool::shared().async([self, keys, done = std::move(done)] {
    self->load();
    {
      std::lock_guard lock(self->mutex_);
      for (const auto& key : keys) {
        self->statuses_[key] = self->info_ ? KeyStatus::Loaded : KeyStatus::Failed;
      }
    }
    if (done) done();
  });
}

MediaAsset::KeyStatus MediaAsset::statusOfValue(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = statuses_.find(key);
  return it == statuses_.end() ? KeyStatus::Unknown : it->second;
}

bool MediaAsset::isPlayable() const {
  std::lock_guard lock(mutex_);
  return info_ && info_->playable;
}

double MediaAsset::duration() const {
  std::lock_guard lock(mutex_);
  return info_ ? info_->duration : 0;
}

}  // namespace platform
