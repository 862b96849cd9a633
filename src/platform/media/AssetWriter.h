#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/SerialQueue.h"
#include "platform/media/AssetWriterInput.h"
#include "platform/media/MediaTime.h"
#include "platform/net/Error.h"

namespace platform {

class MovieFileEncoder;

// Writes an MPEG-4 movie from appended sample buffers: H.264 video (libx264, scaled to the
// settings' size) and AAC sound, encoded on the writer's own thread, never the caller's. The
// movie's time line starts at the source time given to startSessionAtSourceTime; buffers
// before it are dropped. Finishing completes the file and calls back on the writer's thread;
// a failure or a cancel leaves no file behind. Thread-safe.
class AssetWriter : public std::enable_shared_from_this<AssetWriter> {
 public:
  enum class Status { Unknown, Writing, Completed, Failed, Cancelled };
  // Appends the writer takes ahead of its encoder before it is no longer ready for more. Under
  // the main queue's manual clock no time passes while it encodes, so it never falls behind
  // the capture and stays ready whatever it holds.
  static constexpr int kMaxPending = 8;

  // Only "mp4"; nothing with an error for another file type, a folder that does not exist or
  // a file that is already there.
  static std::shared_ptr<AssetWriter> assetWriterWithURL(const std::filesystem::path& file,
                                                         const std::string& fileType,
                                                         Error* error = nullptr);
  ~AssetWriter();

  const std::filesystem::path& outputURL() const { return file_; }
  bool shouldOptimizeForNetworkUse() const;
  void setShouldOptimizeForNetworkUse(bool optimize);

  bool canApplyOutputSettings(const VideoSettings& settings) const;
  bool canApplyOutputSettings(const AudioSettings& settings) const;
  // One input of each media type, before writing starts.
  bool canAddInput(const AssetWriterInputPtr& input) const;
  void addInput(const AssetWriterInputPtr& input);
  std::vector<AssetWriterInputPtr> inputs() const;

  // Opens the file and the encoders. False, with the error and the status Failed, when it
  // cannot.
  bool startWriting();
  void startSessionAtSourceTime(MediaTime time);
  // Completes the file after every buffer appended before; `done` runs on the writer's thread.
  void finishWritingWithCompletionHandler(std::function<void()> done);
  // Stops; the unfinished file is removed.
  void cancelWriting();

  Status status() const;
  std::optional<Error> error() const;

  explicit AssetWriter(std::filesystem::path file);

 private:
  friend class AssetWriterInput;
  bool append(AssetWriterInput& input, const SampleBufferPtr& buffer);
  bool readyForMore() const;
  void write(MediaType type, const SampleBufferPtr& buffer);
  void failWith(const Error& error);  // with the lock held

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  Status status_ = Status::Unknown;
  std::optional<Error> error_;
  bool optimizeForNetwork_ = false;
  bool finishing_ = false;
  std::optional<MediaTime> sessionStart_;
  std::vector<AssetWriterInputPtr> inputs_;
  std::unique_ptr<MovieFileEncoder> encoder_;  // used on the writer's thread once writing
  std::atomic<int> pending_{0};
  SerialQueue queue_{"platform.assetwriter"};
};

using AssetWriterPtr = std::shared_ptr<AssetWriter>;

}  // namespace platform
