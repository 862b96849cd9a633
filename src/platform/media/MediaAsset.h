#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What the stand-in knows of a media file: whether it plays and how long it is. Files carry
// it themselves where the format tells (WAV headers); tests and the program register the rest.
struct MediaInfo {
  bool playable = true;
  double duration = 0;  // seconds; infinity for a stream without a known end
};

// A media asset over a file (or an address). Loading a key ("playable", "duration") completes
// on a worker thread, as on the phone; a missing or empty file fails to load.
class MediaAsset : public std::enable_shared_from_this<MediaAsset> {
 public:
  enum class KeyStatus { Unknown, Loaded, Failed };

  static std::shared_ptr<MediaAsset> withURL(const std::string& url);
  // Registers what a file holds (tests); replaces what the file itself would tell.
  static void registerInfo(const std::string& path, MediaInfo info);
  static void clearRegisteredInfo();

  const std::string& url() const { return url_; }
  void loadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> done);
  KeyStatus statusOfValue(const std::string& key) const;
  bool isPlayable() const;
  double duration() const;  // 0 until loaded

  explicit MediaAsset(std::string url);

 private:
  void load();

  std::string url_;
  mutable std::mutex mutex_;
  std::map<std::string, KeyStatus> statuses_;
  std::optional<MediaInfo> info_;
};

}  // namespace platform
