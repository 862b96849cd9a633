/*
 * Lists, looks up and saves pictures and movies as plain files of one chosen folder. Listing and
 * lookup copy the folder's path under the mutex and read the disk without it, while a save holds
 * the mutex until its file is written. Saves and movie probes share one serial queue, so a probe
 * waits behind the saves asked for before it. Both kinds of save hand a writer to one common
 * routine, which checks permission and folder first.
 */
#include "platform/media/PhotoLibrary.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

#include "platform/base/MainQueue.h"
#include "platform/base/Text.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/MediaError.h"
#include "platform/media/MovieAsset.h"

namespace platform {

namespace {

// Every failed save carries this one code; only the reason text tells the failures apart.
constexpr long kSaveFailed = -3300;

}  // namespace

std::optional<PhotoAsset::Kind> PhotoLibrary::kindOfFile(const std::filesystem::path& file) {
  // Lowercased so that "A.JPG" counts as a picture. A file named just ".png" has no extension and
  // gives nothing.
  const auto extension = Text::asciiLowercased(file.extension().string());
  if (extension == ".png" || extension == ".jpg" || extension == ".jpeg") {
    return PhotoAsset::Kind::Image;
  }
  if (extension == ".mp4" || extension == ".mov" || extension == ".m4v") {
    return PhotoAsset::Kind::Video;
  }
  return std::nullopt;
}

PhotoLibrary& PhotoLibrary::shared() {
  // Never destroyed, because queued saves keep using `this`.
  static auto* library = new PhotoLibrary();
  return *library;
}

AuthorizationStatus PhotoLibrary::authorizationStatus() {
  return Permissions::shared().photoLibrary();
}

void PhotoLibrary::requestAuthorization(std::function<void(AuthorizationStatus)> done) {
  Permissions::shared().requestPhotoLibrary(std::move(done));
}

void PhotoLibrary::setFolder(const std::optional<std::filesystem::path>& folder) {
  // Waits while a save is writing, so the folder cannot change between choosing a name and filling
  // the file.
  std::lock_guard lock(mutex_);
  folder_ = folder;
}

std::optional<std::filesystem::path> PhotoLibrary::folder() const {
  std::lock_guard lock(mutex_);
  return folder_;
}

std::optional<PhotoAsset> PhotoLibrary::assetOf(const std::filesystem::path& file) const {
  const auto kind = kindOfFile(file);
  // The name is judged first, so the disk is not asked about other kinds. A directory called
  // "x.png" is dropped here.
  if (!kind || !std::filesystem::is_regular_file(file)) return std::nullopt;
  PhotoAsset asset;
  asset.localIdentifier = file.filename().string();
  asset.mediaType = *kind;
  asset.file = file;
  return asset;
}

void PhotoLibrary::probeMovie(const PhotoAsset& asset,
                              std::function<void(const std::optional<PhotoAsset>&)> done) const {
  queue_.async([asset, done = std::move(done)] {
    std::optional<PhotoAsset> movie;
    const auto read = MovieAsset::movieWithURL(asset.file);
    const auto pictures = read->tracksWithMediaType(MediaType::Video);
    // A movie with sound but no video track is reported as nothing, and so is an asset marked as
    // an image.
    if (asset.mediaType == PhotoAsset::Kind::Video && read->isReadable() && !pictures.empty()) {
      movie = asset;
      movie->duration = read->durationSeconds();
      movie->pixelWidth = static_cast<int>(pictures.front().naturalWidth);
      movie->pixelHeight = static_cast<int>(pictures.front().naturalHeight);
    }
    MainQueue::shared().async([done, movie] { done(movie); });
  });
}

std::vector<PhotoAsset> PhotoLibrary::fetchAssets(std::optional<PhotoAsset::Kind> kind) const {
  if (authorizationStatus() != AuthorizationStatus::Authorized) return {};
  return listAssets(kind);
}

std::vector<PhotoAsset> PhotoLibrary::systemPickerAssets() const {
  return listAssets(std::nullopt);
}

// Checks no permission itself: fetchAssets does so before calling, systemPickerAssets deliberately
// does not.
std::vector<PhotoAsset> PhotoLibrary::listAssets(std::optional<PhotoAsset::Kind> kind) const {
  const auto root = folder();
  if (!root) return {};
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // With `error` passed, a folder that cannot be opened yields no entries instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(*root, error)) {
    // By name first: nothing of a file of another kind is read.
    const auto fileKind = kindOfFile(entry.path());
    if (fileKind && (!kind || *fileKind == *kind)) files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting puts IMG_0002.png before VID_0001.mp4.
  std::sort(files.begin(), files.end());
  std::vector<PhotoAsset> assets;
  for (const auto& file : files) {
    if (auto asset = assetOf(file)) assets.push_back(*asset);
  }
  return assets;
}

// Results follow the order of `identifiers`, duplicates included. Names that match no asset are
// skipped, so the result may be shorter than the request.
std::vector<PhotoAsset> PhotoLibrary::fetchAssetsWithLocalIdentifiers(
    const std::vector<std::string>& identifiers) const {
  const auto root = folder();
  if (!root || authorizationStatus() != AuthorizationStatus::Authorized) return {};
  std::vector<PhotoAsset> assets;
  for (const auto& identifier : identifiers) {
    // An identifier is a plain file name of the folder, never a path out of it.
    if (identifier.empty() || identifier.find('/') != std::string::npos || identifier == "." ||
        identifier == "..") {
      continue;
    }
    if (auto asset = assetOf(*root / identifier)) assets.push_back(*asset);
  }
  return assets;
}

// Takes the first free number for this exact extension: with only IMG_0001.jpg present, a PNG
// still becomes IMG_0001.png. Reads `folder_` directly, since folder() would lock the mutex the
// caller already holds; the folder must be set.
std::filesystem::path PhotoLibrary::newFile(const std::string& prefix,
                                            const std::string& extension) const {
  for (int number = 1;; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "%s_%04d", prefix.c_str(), number);
    auto file = *folder_ / (name + extension);
    if (!std::filesystem::exists(file)) return file;
  }
}

void PhotoLibrary::save(std::function<std::filesystem::path(std::string& error)> write,
                        SaveCompletion done) {
  // Counted before queueing, so a caller sees the save as under way as soon as this returns.
  ++savesUnderWay_;
  queue_.async([this, write = std::move(write), done = std::move(done)] {
    std::string reason;
    std::filesystem::path file;
    if (authorizationStatus() != AuthorizationStatus::Authorized) {
      reason = "the application may not change the photo library";
    } else {
      // Held through `write`, which relies on the folder checked here and on the name it picks
      // staying free.
      std::lock_guard lock(mutex_);
      if (!folder_ || !std::filesystem::is_directory(*folder_)) {
        reason = "the photo library has no folder";
      } else {
        file = write(reason);
      }
    }
    // The mutex is released by now, so `done` may call folder() or setFolder() without deadlock.
    if (done) {
      // An empty path from `write` means failure, as does never having called it.
      if (file.empty()) {
        done(false, Error(MediaError::kDomain, kSaveFailed, reason), "");
      } else {
        done(true, std::nullopt, file.filename().string());
      }
    }
    --savesUnderWay_;
  });
}

void PhotoLibrary::saveImageData(const std::string& bytes, SaveCompletion done) {
  save(
      [this, bytes](std::string& error) -> std::filesystem::path {
        // Searching backwards from position 0 can match only at the very start. The bytes choose
        // the extension, by which later listings recognise the file.
        const bool png = bytes.rfind("\x89PNG", 0) == 0;
        const bool jpeg = bytes.rfind("\xff\xd8", 0) == 0;
        if (!png && !jpeg) {
          error = "the data is no PNG or JPEG picture";
          return {};
        }
        auto file = newFile("IMG", png ? ".png" : ".jpg");
        std::ofstream out(file, std::ios::binary);
        out << bytes;
        if (!out) {
          error = "cannot write " + file.string();
          return {};
        }
        return file;
      },
      std::move(done));
}

void PhotoLibrary::saveVideoAtFileURL(const std::filesystem::path& source, SaveCompletion done) {
  save(
      [this, source](std::string& error) -> std::filesystem::path {
        // The extension is tested first, so a file of another kind is not opened.
        if (kindOfFile(source) != PhotoAsset::Kind::Video ||
            !MovieAsset::movieWithURL(source)->isReadable()) {
          error = source.filename().string() + " is no movie";
          return {};
        }
        // The copy keeps its container's extension: "Clip.MOV" may become VID_0001.mov.
        auto file = newFile("VID", Text::asciiLowercased(source.extension().string()));
        std::error_code copyError;
        if (!std::filesystem::copy_file(source, file, copyError)) {
          error = "cannot copy " + source.string() + ": " + copyError.message();
          return {};
        }
        return file;
      },
      std::move(done));
}

// Runs on the caller's thread, with neither the queue nor the mutex.
std::optional<DecodedImage> PhotoLibrary::requestImageForAsset(
    const PhotoAsset& asset, int width, int height, PictureDecoder::ContentMode mode) const {
  std::optional<DecodedImage> picture;
  if (asset.mediaType == PhotoAsset::Kind::Video) {
    AssetImageGenerator generator(MovieAsset::assetWithURL(asset.file));
    picture = generator.copyImageAtTime({0, 600});
  } else {
    picture = PictureDecoder::decode(asset.file);
  }
  if (!picture) return std::nullopt;
  // For a 4000x3000 picture and a 200x200 target, fit gives 200x150 and fill 267x200.
  auto scaled = PictureDecoder::scaled(*picture, width, height, mode);
  // A refused scaling, such as to a zero width, comes back as an empty picture and is turned into
  // nothing here.
  if (scaled.width <= 0) return std::nullopt;
  return scaled;
}

}  // namespace platform
