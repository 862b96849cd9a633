#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/base/SerialQueue.h"
#include "platform/media/MovieAsset.h"
#include "platform/net/Error.h"

namespace platform {

// Re-encodes a movie into a smaller MPEG-4 file with FFmpeg: medium quality is H.264 whose
// longer side is at most 480 and shorter side at most 360 pixels, AAC stereo at 64 kbit/s, the
// video's transform kept; optimised for network use it has its index at the front. Reads and
// writes as it goes, never the whole movie at once. The export runs on a thread of its own and
// calls back there; a failed or cancelled export leaves no output file.
class ExportSession : public std::enable_shared_from_this<ExportSession> {
 public:
  enum class Status { Unknown, Waiting, Exporting, Completed, Failed, Cancelled };
  static constexpr const char* kPresetMediumQuality = "medium";

  // Nothing for a preset other than medium quality.
  static std::shared_ptr<ExportSession> exportSessionWithAsset(MovieAssetPtr asset,
                                                               const std::string& preset);
  ~ExportSession();

  const std::filesystem::path& outputURL() const { return output_; }
  void setOutputURL(std::filesystem::path output) { output_ = std::move(output); }
  const std::string& outputFileType() const { return fileType_; }
  void setOutputFileType(std::string type) { fileType_ = std::move(type); }
  bool shouldOptimizeForNetworkUse() const { return fastStart_; }
  void setShouldOptimizeForNetworkUse(bool optimize) { fastStart_ = optimize; }

  void exportAsynchronouslyWithCompletionHandler(std::function<void()> done);
  // Exports asked for whose completion handler has not yet returned, of every session.
  static int exportsUnderWay();
  void cancelExport();
  Status status() const;
  std::optional<Error> error() const;
  // 0 to 1.
  double progress() const { return progress_.load(); }

  explicit ExportSession(MovieAssetPtr asset);

  // Stands in for the re-encoding, for tests that export the same few small movies many times:
  // called with the movie, the output to write and the real re-encoding (which it may run).
  // Status, cancellation and completion stay as they are. An empty function re-encodes again.
  using Transcoder =
      std::function<bool(const std::filesystem::path& movie, const std::filesystem::path& output,
                         const std::function<bool()>& reencode)>;
  static void setTranscoderForTesting(Transcoder transcoder);

 private:
  void run();
  bool transcode(Error& error);
  bool reencode(Error& error);

  MovieAssetPtr asset_;
  std::filesystem::path output_;
  std::string fileType_ = "mp4";
  bool fastStart_ = false;
  mutable std::mutex mutex_;
  Status status_ = Status::Unknown;
  std::optional<Error> error_;
  std::atomic<bool> cancelled_{false};
  std::atomic<double> progress_{0};
  SerialQueue queue_{"platform.export"};
};

using ExportSessionPtr = std::shared_ptr<ExportSession>;

}  // namespace platform
