#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/media/MediaInfo.h"
#include "platform/media/MediaSource.h"
#include "platform/media/ResourceLoader.h"
#include "platform/net/Error.h"

namespace platform {

// A media resource at an address: a file (a path or "file://"), an http(s) address (streamed
// through the project's HTTP client) or a private scheme (fed by the resource loader's
// delegate). Loading reads what the bytes hold with FFmpeg on a worker thread; the result
// reaches the asset on the main queue, so a test sees it after running the main queue, never
// by waiting. Main-thread use only.
class MediaAsset : public std::enable_shared_from_this<MediaAsset> {
 public:
  enum class KeyStatus { Unknown, Loading, Loaded, Failed };
  using ChangeId = unsigned long long;

  static std::shared_ptr<MediaAsset> withURL(const std::string& url);
  explicit MediaAsset(std::string url);
  ~MediaAsset();
  MediaAsset(const MediaAsset&) = delete;
  MediaAsset& operator=(const MediaAsset&) = delete;

  const std::string& url() const { return url_; }
  ResourceLoader& resourceLoader() { return resourceLoader_; }

  // `done` runs on the main queue once the keys' values are known or failed.
  void loadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> done);
  KeyStatus statusOfValue(const std::string& key) const;
  // Loaded, and the bytes are media that plays.
  bool isPlayable() const;
  // Seconds: NaN until loaded, infinity for a stream without an end.
  double duration() const;
  const MediaInfo& info() const { return info_; }
  // Why the asset failed (no file, HTTP status, transport, loader, undecodable).
  const std::optional<Error>& error() const { return error_; }

  // Starts fetching and reading (once).
  void load();
  // Stops fetching; what has arrived stays.
  void cancelLoading();
  std::int64_t bytesAvailable() const;
  std::int64_t totalBytes() const;
  bool isComplete() const;
  // The file holding all its bytes once complete (a stream's downloaded copy); nothing before.
  std::optional<std::filesystem::path> completeFile() const;
  // Where the bytes that have arrived without a gap from `position` end, in seconds.
  double loadedDuration(double position = 0) const;
  // The player jumped to `position`: the bytes there are fetched first where the source can.
  void requestFrom(double position);

  // Called on the main queue after every change of what is known or has arrived.
  ChangeId addChangeHandler(std::function<void()> handler);
  void removeChangeHandler(ChangeId id);

 private:
  enum class State { Idle, Loading, Loaded, Failed };

  void progressed();
  void completed();
  void failed(const Error& error);
  void probeIfDue();
  void probed(bool needsMoreBytes, const MediaInfo& info, std::int64_t probedBytes);
  void settle();
  void changed();

  std::string url_;
  ResourceLoader resourceLoader_;  // declared before the source, which uses it to its end
  std::shared_ptr<MediaSource> source_;
  State state_ = State::Idle;
  MediaInfo info_;
  std::optional<Error> error_;
  std::set<std::string> keys_;
  std::vector<std::function<void()>> waiting_;
  bool probing_ = false;
  std::int64_t nextProbeAt_ = 0;
  std::map<ChangeId, std::function<void()>> handlers_;
  ChangeId nextHandler_ = 1;
};

}  // namespace platform
