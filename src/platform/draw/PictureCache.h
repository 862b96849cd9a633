#pragma once

#include <cairo.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/base/ThreadPriority.h"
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
  // Waits for the pictures it is reading; those not started are dropped.
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // A screen drawn by one drawer (a renderer), named by a number: the pictures its latest
  // drawing asked for are those it shows. A picture not yet read that no open screen shows any
  // more when a reader would start it is dropped, not read.
  using ScreenId = std::uint64_t;
  // Asked for by no screen: read whatever the screens show.
  static constexpr ScreenId kNoScreen = 0;
  // How the pictures a drawing asks for and that are not kept yet are read.
  enum class Reading {
    // By the readers of pictures (BackgroundPool::pictures(), at a lowered priority), the
    // pictures of the screen drawn last first; once one is kept the main queue marks the screen
    // changed, so that what watches the screen draws it then.
    Background,
    // For a drawer that waits for them (waitForReads), at its priority.
    Waited,
  };
  ScreenId openScreen();
  // The screen is gone: what it showed is no longer wanted by it.
  void closeScreen(ScreenId screen);
  // A new drawing of `screen`: the pictures asked for from now on are those it shows, in place
  // of what its earlier drawings asked for.
  void beginDrawing(ScreenId screen, Reading reading);

  // The picture of `image` (its encoded data, its pixels or its resource file) at no more than
  // `within` pixels, proportions kept; nothing when it has no pixels to read or they are refused.
  SurfacePtr surface(const Image& image, PictureSize within);
  // The same without reading on the caller's thread: a picture kept (or refused) is answered at
  // once; another is asked for by `screen`'s drawing and read as that drawing reads (in the
  // background for kNoScreen), nothing answered for it meanwhile (`pending` set). A picture that
  // takes long to read holds no screen.
  SurfacePtr surfaceSoon(const Image& image, PictureSize within, bool& pending,
                         ScreenId screen = kNoScreen);
  // Waits until every picture that `screen`'s latest drawing asked for with surfaceSoon is kept
  // (or refused), never for what another screen shows, or until `givenUp` holds (looked at every
  // few milliseconds); returns whether they all are. Those not started yet are read side by side
  // by threads this one starts, at its own priority (as many as the readers of pictures and one
  // more, this thread's core lent to them); those a reader of pictures has started are raised to
  // its priority meanwhile (where the system allows it).
  bool waitForReads(ScreenId screen, const std::function<bool()>& givenUp);
  // Called with a picture's key on the thread that reads it, before it is read: tests look at
  // which pictures are read, in which order and by which thread, or hold a reader there.
  void setBeforeReadForTesting(std::function<void(const std::string& key)> hook);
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
  static Entry readPicture(const Image& image, const std::string& key, PictureSize within,
                           bool& decoded);
  void insert(Entry entry);
  void evict();

  // A picture asked for and not kept yet: queued, or being read.
  struct Read {
    Image image;
    PictureSize within;
    std::uint64_t order = 0;  // when it was first asked for
    // The screens that asked for it, each with the drawing that asked.
    std::unordered_map<ScreenId, std::uint64_t> askedIn;
    bool started = false;
    ThreadPriority::ThreadId reader = 0;  // the thread that reads it, once started
  };
  using Reads = std::unordered_map<std::string, Read>;
  struct Screen {
    std::uint64_t drawing = 0;  // its latest
    Reading reading = Reading::Background;
    std::optional<int> waiterNice;  // the priority of the thread that waits for it, if one does
  };

  // With the lock held:
  // Whether `screen`'s latest drawing asked for `read` (kNoScreen's asking never lapses).
  bool shows(const Read& read, ScreenId screen) const;
  bool wanted(const Read& read) const;
  // The priority of the most urgent thread that waits for `read`, if one does.
  std::optional<int> waitedAt(const Read& read) const;
  // Whether the readers of pictures read it: a screen drawn in the background shows it and no
  // thread waits for it.
  bool forReaders(const Read& read) const;
  // The newest drawing that shows `read`.
  std::uint64_t newestDrawing(const Read& read) const;
  // Reads whose picture no screen shows any more are dropped; then the next for the readers of
  // pictures (the newest drawing's first, then the first asked for), or for a waiter's threads
  // (`waited`: those waited for, the first asked for first).
  Reads::iterator next(bool waited);
  // One more job for the readers of pictures for each read they should read.
  void postReaderJobs();
  // Reads `it` on this thread (the lock let go meanwhile).
  void readOn(std::unique_lock<std::mutex>& lock, Reads::iterator it);
  // A reader's job, and a waiter's thread's work.
  void readInBackground();
  void readForWaiters();

  mutable std::mutex mutex_;
  std::size_t limit_;
  std::size_t bytes_ = 0;
  std::size_t decodes_ = 0;
  Entries recent_;  // most recently drawn first
  std::unordered_map<std::string, Entries::iterator> index_;
  Reads reads_;
  std::unordered_map<ScreenId, Screen> screens_;
  ScreenId nextScreen_ = kNoScreen + 1;
  std::uint64_t nextDrawing_ = 1;
  std::uint64_t nextOrder_ = 0;
  unsigned readerJobs_ = 0;     // posted to the readers of pictures and not started
  unsigned waiterThreads_ = 0;  // started by waiters and not ended
  bool closing_ = false;
  std::function<void(const std::string&)> beforeRead_;
  std::condition_variable readEnded_;
};

}  // namespace platform
