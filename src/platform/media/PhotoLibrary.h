#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Permissions.h"
#include "platform/base/SerialQueue.h"
#include "platform/media/DecodedImage.h"
#include "platform/media/PhotoAsset.h"
#include "platform/media/PictureDecoder.h"
#include "platform/net/Error.h"

namespace platform {

// The phone's photo library: here the pictures (PNG, JPEG) and movies (MP4, MOV) in a folder
// that the program ("photos FOLDER") or a test chooses, in name order; none without a folder.
// Reading and saving need the user's leave (Permissions). A saved picture or movie becomes a
// new file of the folder; the report comes on the library's own queue. Thread-safe.
class PhotoLibrary {
 public:
  using SaveCompletion = std::function<void(bool success, const std::optional<Error>& error,
                                            const std::string& localIdentifier)>;

  static PhotoLibrary& shared();
  // What a file of the library is by its name: a picture, a movie or neither.
  static std::optional<PhotoAsset::Kind> kindOfFile(const std::filesystem::path& file);

  static AuthorizationStatus authorizationStatus();
  // Answers on a worker thread.
  static void requestAuthorization(std::function<void(AuthorizationStatus)> done);

  void setFolder(const std::optional<std::filesystem::path>& folder);
  std::optional<std::filesystem::path> folder() const;

  // Every asset of `kind` (all without one), in name order, known by its name alone: a movie's
  // length and size come from probeMovie.
  std::vector<PhotoAsset> fetchAssets(std::optional<PhotoAsset::Kind> kind = std::nullopt) const;
  // Reads a movie's header on the library's queue (a file that is no movie container is
  // refused by its header, nothing of it decoded); `done` comes on the main queue with the
  // asset's length and picture size, or nothing when it is no movie.
  void probeMovie(const PhotoAsset& asset,
                  std::function<void(const std::optional<PhotoAsset>&)> done) const;
  // What the system's own image picker shows the person: every asset, whatever the application
  // may read (the picker runs outside it and hands over only what is picked).
  std::vector<PhotoAsset> systemPickerAssets() const;
  std::vector<PhotoAsset> fetchAssetsWithLocalIdentifiers(
      const std::vector<std::string>& identifiers) const;

  // Encoded picture bytes (PNG or JPEG) as a new picture.
  void saveImageData(const std::string& bytes, SaveCompletion done);
  // A copy of the movie file as a new movie.
  void saveVideoAtFileURL(const std::filesystem::path& file, SaveCompletion done);

  // The asset's picture (a movie's first frame) at the target size in pixels; nothing when it
  // cannot be read.
  std::optional<DecodedImage> requestImageForAsset(const PhotoAsset& asset, int width, int height,
                                                   PictureDecoder::ContentMode mode) const;

  // Saves asked for whose completion has not been called yet (a test moves its manual clock
  // only once none is under way).
  int savesUnderWay() const { return savesUnderWay_; }

 private:
  PhotoLibrary() = default;
  std::optional<PhotoAsset> assetOf(const std::filesystem::path& file) const;
  std::vector<PhotoAsset> listAssets(std::optional<PhotoAsset::Kind> kind) const;
  // A new file name in the folder with `extension`; with the lock held.
  std::filesystem::path newFile(const std::string& prefix, const std::string& extension) const;
  void save(std::function<std::filesystem::path(std::string& error)> write, SaveCompletion done);

  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> folder_;
  // Saves, and the probes of movies.
  mutable SerialQueue queue_{"platform.photolibrary"};
  std::atomic<int> savesUnderWay_{0};
};

}  // namespace platform
