/*
 * Builds images as metadata plus a shared reference to their source, without decoding pixels.
 * Resource images go through a process-wide name cache guarded by one mutex, and a miss searches
 * the picture files and then the size table. Outside data has its header measured first, and then
 * joins already encoded pictures in one factory that checks sizes and gives out a source number.
 * Variants are made by copying an image and changing one field, so they share the source and its
 * number.
 */
#include "platform/ui/Image.h"

#include <atomic>
#include <cstddef>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/media/PictureDecoder.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#include <stb_image.h>

namespace platform {

namespace {

std::mutex& cacheMutex() {
  static std::mutex mutex;
  return mutex;
}
// Callers hold cacheMutex() for as long as they use the returned map.
std::map<std::string, ImagePtr>& namedCache() {
  static std::map<std::string, ImagePtr> cache;
  return cache;
}

// Only for the application's own resource pictures: stb_image trusts what it reads.
std::optional<Size> resourcePixelSize(const std::string& bytes) {
  int w = 0, h = 0, channels = 0;
  if (bytes.empty() || !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                              static_cast<int>(bytes.size()), &w, &h, &channels)) {
    return std::nullopt;
  }
  return Size{static_cast<double>(w), static_cast<double>(h)};
}

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Counts from 1, so 0 stays free to mean "no picture"; atomic, so images may be made on several
// threads at once.
unsigned long long nextSourceId() {
  static std::atomic<unsigned long long> lastSource{0};
  return ++lastSource;
}

// Tries the densest file first; one whose header cannot be read falls through to the next scale. A
// 90x60 pixel "@3x" file becomes 30x20 points at scale 3.
ImagePtr loadNamed(const std::string& name) {
  auto folder = Folders::resources() / "images";
  for (int scale : {3, 2, 1}) {
    auto file = folder / (name + (scale == 1 ? "" : "@" + std::to_string(scale) + "x") + ".png");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    if (auto px = resourcePixelSize(readFile(file))) {
      return std::make_shared<Image>(Size{px->width / scale, px->height / scale}, scale, name);
    }
  }
  auto table = Folders::resources() / "images.json";
  std::ifstream in(table);
  if (in) {
    // With exceptions turned off, malformed JSON gives a discarded value, which fails is_object().
    auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_object() && json.contains(name)) {
      const auto& entry = json[name];
      if (entry.is_array() && entry.size() == 2 && entry[0].is_number() && entry[1].is_number()) {
        // Table sizes are in points at scale 2: [40, 30] reports a pixel size of 80x60.
        return std::make_shared<Image>(Size{entry[0].get<double>(), entry[1].get<double>()}, 2,
                                       name);
      }
    }
  }
  Log::warning("image not found: " + name);
  return nullptr;
}

}  // namespace

Image::Image(Size size, double scale, std::optional<std::string> name)
    : size_(size), scale_(scale), name_(std::move(name)) {}

// The lock is held while loading, so simultaneous requests for a name share one image. Failures
// are not cached: an unknown name is searched for, and logged, each time.
ImagePtr Image::named(const std::string& name) {
  std::lock_guard lock(cacheMutex());
  auto& cache = namedCache();
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  auto image = loadNamed(name);
  if (image) cache[name] = image;
  return image;
}

void Image::clearNamedCache() {
  std::lock_guard lock(cacheMutex());
  namedCache().clear();
}

ImagePtr Image::fromData(const std::string& bytes, double scale) {
  // Data comes from outside (the network, the disk cache, photos): the readers made for
  // untrusted pictures read its header. No pixels are kept, so none are decoded.
  if (scale <= 0) return nullptr;
  auto picture = PictureDecoder::sizeOfData(bytes);
  if (!picture) return nullptr;
  return fromEncoded(std::make_shared<EncodedPicture>(std::make_shared<const std::string>(bytes)),
                     *picture, scale);
}

ImagePtr Image::fromEncoded(std::shared_ptr<const EncodedPicture> encoded, PictureSize size,
                            double scale) {
  if (!encoded || scale <= 0 || size.width <= 0 || size.height <= 0) return nullptr;
  auto image = std::make_shared<Image>(Size{size.width / scale, size.height / scale}, scale);
  image->encoded_ = std::move(encoded);
  image->sourceId_ = nextSourceId();
  return image;
}

ImagePtr Image::fromPixels(DecodedImage picture, double scale) {
  // Requires exactly four elements per pixel, so 2x3 needs 24. The cast comes first so that the
  // product is computed in size_t, not int.
  if (scale <= 0 || picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) {
    return nullptr;
  }
  // The dimensions are read here, before the picture is moved from below.
  auto image = std::make_shared<Image>(Size{picture.width / scale, picture.height / scale}, scale);
  image->pixels_ = std::make_shared<const DecodedImage>(std::move(picture));
  image->sourceId_ = nextSourceId();
  return image;
}

ImagePtr Image::fromFile(const std::filesystem::path& file, double scale) {
  return fromData(readFile(file), scale);
}

ImagePtr Image::withColor(const Color& color, Size size) {
  auto image = std::make_shared<Image>(size, 1);
  image->color_ = color;
  return image;
}

ImagePtr Image::withRenderingMode(ImageRenderingMode mode) const {
  auto copy = std::make_shared<Image>(*this);
  copy->renderingMode_ = mode;
  return copy;
}

// Only the size in points changes; since the scale stays, pixelSize() follows the new size, not
// the source's pixels.
ImagePtr Image::resized(Size size) const {
  auto copy = std::make_shared<Image>(*this);
  copy->size_ = size;
  return copy;
}

std::string Image::describe() const {
  if (name_) return *name_;
  if (color_) return "color " + color_->hex();
  return "image" + platform::describe(size_);
}

}  // namespace platform
