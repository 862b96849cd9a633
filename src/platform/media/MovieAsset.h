#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/media/AffineTransform.h"
#include "platform/media/CaptureTypes.h"
#include "platform/media/MediaTime.h"

namespace platform {

// One track of a movie file.
struct AssetTrack {
  MediaType mediaType = MediaType::Video;
  int trackID = 0;
  // Video: the encoded picture's size, before the transform.
  double naturalWidth = 0;
  double naturalHeight = 0;
  // Video: how the picture is turned for showing (the file's display matrix).
  AffineTransform preferredTransform;
  double nominalFrameRate = 0;
  int sampleRate = 0;  // audio
  int channels = 0;
};

// A movie or sound file's header, read once with FFmpeg when made: its duration (0 when the
// file cannot be read) and its tracks (none then). Reads only what the container tells, never
// the whole file.
class MovieAsset {
 public:
  static std::shared_ptr<MovieAsset> assetWithURL(const std::filesystem::path& file);
  // The same for a file that must be a movie (MP4, MOV and their kin): any other container is
  // refused by its header, nothing of it decoded.
  static std::shared_ptr<MovieAsset> movieWithURL(const std::filesystem::path& file);

  const std::filesystem::path& url() const { return file_; }
  MediaTime duration() const { return duration_; }
  double durationSeconds() const { return duration_.toSeconds(); }
  bool isReadable() const { return readable_; }
  std::vector<AssetTrack> tracksWithMediaType(MediaType type) const;
  const std::vector<AssetTrack>& tracks() const { return tracks_; }

 private:
  // `containers`: the demuxers allowed, all when null.
  static std::shared_ptr<MovieAsset> read(const std::filesystem::path& file,
                                          const char* containers);

  std::filesystem::path file_;
  bool readable_ = false;
  MediaTime duration_{0, 600};
  std::vector<AssetTrack> tracks_;
};

using MovieAssetPtr = std::shared_ptr<MovieAsset>;

}  // namespace platform
