#pragma once

#include <cairo.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/media/DecodedImage.h"
#include "platform/ui/Image.h"

namespace platform {

using SurfacePtr = std::shared_ptr<cairo_surface_t>;

// The decoded pictures kept for drawing: one cache for the whole program, bounded in bytes,
// dropping the picture drawn least recently first. A picture is decoded by the platform's
// readers (made for untrusted input, within their pixel limit), reduced by whole factors while
// read to no less than the size it is drawn at, each side on its own (less than twice it),
// never larger than its own size; the painter's filter scales what remains. A picture the readers
// refuse is remembered as refused and logged once.
class PictureCache {
 public:
  static constexpr std::size_t kDefaultLimit = 64u << 20;

  static PictureCache& shared();
  explicit PictureCache(std::size_t limitBytes = kDefaultLimit) : limit_(limitBytes) {}
  // Waits for the pictures it is reading in the background.
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // The picture of `image` (its encoded data, its pixels or its resource file) at no more than
  // `within` pixels, proportions kept; nothing when it has no pixels to read or they are refused.
  SurfacePtr surface(const Image& image, PictureSize within);
  // The same without reading on the caller's thread: a picture kept (or refused) is answered at
  // once; another is read by the readers of pictures (BackgroundPool::pictures()), nothing
  // answered for it meanwhile (`pending` set), and once it is kept the main queue marks the
  // screen changed, so that what watches the screen draws it then. A picture that takes long to
  // read holds no screen.
  SurfacePtr surfaceSoon(const Image& image, PictureSize within, bool& pending);
  // Waits until every picture asked for with surfaceSoon is kept, lending the readers this
  // thread's core meanwhile (they read side by side, not one after another), or until `givenUp`
  // holds; returns whether they all are.
  bool waitForReads(const std::function<bool()>& givenUp);
  // A picture decoded elsewhere (a video frame), kept under `key` like the others.
  SurfacePtr keep(const std::string& key, const DecodedImage& picture);
  SurfacePtr find(const std::string& key);

  std::size_t bytes() const;
  std::size_t limit() const { return limit_; }
  void setLimit(std::size_t bytes);
  // How many pictures were decoded (refusals included) since the start.
  std::size_t decodes() const;
  void clear();

  // BGRA rows (straight alpha) as a cairo surface (premultiplied); nothing when cairo cannot
  // make it.
  static SurfacePtr surfaceOf(const DecodedImage& picture);

 private:
  struct Entry {
    std::string key;
    SurfacePtr surface;  // nothing: refused
    PictureSize size;    // what was decoded
    bool whole = false;  // decoded at the picture's own size
    std::size_t bytes = 0;
  };
  using Entries = std::list<Entry>;

  // What is kept for `key` and does for drawing within `within`, made the most recent.
  std::optional<SurfacePtr> lookUp(const std::string& key, PictureSize within);
  // The picture of pixels made here (a video's frame), reduced to no less than `within`.
  static Entry made(const DecodedImage& pixels, const std::string& key, PictureSize within);
  // Reads the picture of `image` (no lock held); `decoded` tells whether a reader was asked.
  static Entry read(const Image& image, const std::string& key, PictureSize within, bool& decoded);
  void insert(Entry entry);
  void evict();

  mutable std::mutex mutex_;
  std::size_t limit_;
  std::size_t bytes_ = 0;
  std::size_t decodes_ = 0;
  Entries recent_;  // most recently drawn first
  std::unordered_map<std::string, Entries::iterator> index_;
  std::unordered_set<std::string> reading_;  // keys read in the background now
  std::condition_variable readingEnded_;
};

}  // namespace platform
