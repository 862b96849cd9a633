/*
 * Turns images into cairo surfaces and keeps them in a byte-bounded list, with one mutex over that
 * list, the queue of reads and the table of screens. A drawer either reads on its own thread
 * through surface, or calls beginDrawing, then surfaceSoon for its pictures and, if it wants to
 * wait, waitForReads. A queued read records which drawing of which screen asked for it, and that
 * number decides whether it is still wanted, who reads it and how soon. Pool jobs and waiters'
 * threads both pick work with next and hand it to readOn, which decodes with the lock released,
 * inserts the result and wakes the waiting threads.
 */
#include "platform/draw/PictureCache.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/base/BackgroundPool.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/ScreenChanges.h"
#include "platform/media/BoxReduction.h"
#include "platform/media/PictureDecoder.h"

namespace platform {

namespace {

// The key of where an image's pixels come from; "" when it has none.
std::string sourceKey(const Image& image) {
  // The prefixes keep numbers and names apart: source 7 gives "data:7", a picture named "7" gives
  // "named:7". The size is not in the key, so a picture has one entry for every size it is drawn
  // at.
  if (image.isPicture()) return "data:" + std::to_string(image.sourceId());
  if (image.name()) return "named:" + *image.name();
  return "";
}

// A resource picture's file: resources/images/<name>[@2x|@3x].png, the largest there is.
std::optional<std::filesystem::path> resourceFile(const std::string& name) {
  const auto folder = Folders::resources() / "images";
  for (const char* suffix : {"@3x", "@2x", ""}) {
    auto file = folder / (name + suffix + ".png");
    std::error_code ec;
    // The error_code overload makes a failed look at the disk count as no file instead of
    // throwing.
    if (std::filesystem::is_regular_file(file, ec)) return file;
  }
  return std::nullopt;
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// What remembering a refusal costs, so that refusals too leave when many pictures come by.
constexpr std::size_t kRefusedBytes = 256;

// How often a thread that waits for a screen's pictures looks whether it gave up, when no read
// ends meanwhile.
constexpr auto kWaiterLook = std::chrono::milliseconds(20);

}  // namespace

PictureCache& PictureCache::shared() {
  static PictureCache* cache = new PictureCache();  // surfaces may be drawn until the end
  return *cache;
}

SurfacePtr PictureCache::surfaceOf(const DecodedImage& picture) {
  // Widening the width first makes the whole product a size_t, so large sides do not overflow int.
  // The loops below rely on this check to stay inside the pixels.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() < static_cast<std::size_t>(picture.width) * picture.height * 4) {
    return nullptr;
  }
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
  // Cairo reports failure through an error surface, not a null pointer, so the status has to be
  // asked.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards;
  // otherwise it may draw from stale copies.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* in = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width * 4;
    // Rows of the surface lie a stride apart, which cairo may make longer than width * 4; the
    // source rows are packed.
    auto* out = reinterpret_cast<uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < picture.width; ++x, in += 4) {
      const uint32_t a = in[3];
      // Premultiplied as ARGB32 demands: a channel of 200 at alpha 128 becomes 200 * 128 / 255 =
      // 100. Rounding down keeps every channel at or below its alpha.
      const uint32_t b = in[0] * a / 255, g = in[1] * a / 255, r = in[2] * a / 255;
      out[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  return SurfacePtr(surface, cairo_surface_destroy);
}

PictureCache::~PictureCache() {
  std::unique_lock lock(mutex_);
  // Jobs and threads hold a bare pointer to this cache, so it must outlive them. Once this is set,
  // those that start or come back for more take no read, and the wait below ends when the last has
  // let go.
  closing_ = true;
  readEnded_.wait(lock, [this] {
    return readerJobs_ == 0 && waiterThreads_ == 0 &&
           std::none_of(reads_.begin(), reads_.end(),
                        [](const auto& r) { return r.second.started; });
  });
}

// An empty optional means the picture must be read; an optional holding null means it was refused
// and is not to be tried again.
std::optional<SurfacePtr> PictureCache::lookUp(const std::string& key, PictureSize within) {
  std::lock_guard lock(mutex_);
  auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  // One side may fall short if the other is covered: for 100x100, a kept 100x60 serves (60 * 2 >=
  // 100), a kept 100x40 does not and is read again.
  Entry& entry = *it->second;
  // Kept when refused, when whole, or when at least as large as asked now.
  if (!entry.surface || entry.whole ||
      (entry.size.width >= within.width && entry.size.height >= within.height) ||
      (entry.size.width >= within.width && entry.size.height * 2 >= within.height) ||
      (entry.size.height >= within.height && entry.size.width * 2 >= within.width)) {
    // Splicing moves the node without invalidating the iterator that index_ holds.
    recent_.splice(recent_.begin(), recent_, it->second);
    return entry.surface;
  }
  return std::nullopt;
}

PictureCache::Entry PictureCache::made(const DecodedImage& pixels, const std::string& key,
                                       PictureSize within) {
  // Made here, so trusted: reduced as a picture read is, so that a large frame drawn small
  // keeps little.
  const PictureSize own{pixels.width, pixels.height};
  const auto factors = BoxReduction::factorsToReach(own, BoxReduction::sidesWithin(own, within));
  SurfacePtr surface;
  PictureSize size = own;
  if (factors.x > 1 || factors.y > 1) {
    const auto reduced = BoxReduction::reduce(pixels, factors.x, factors.y);
    surface = surfaceOf(reduced);
    size = {reduced.width, reduced.height};
  } else {
    surface = surfaceOf(pixels);
  }
  if (!surface) return {key, nullptr, {}, false, kRefusedBytes};
  // Pixels that were not shrunk count as whole, so lookUp answers with them for any size from then
  // on.
  return {key, surface, size, size.width >= own.width && size.height >= own.height,
          static_cast<std::size_t>(size.width) * size.height * 4};
}

PictureCache::Entry PictureCache::readPicture(const Image& image, const std::string& key,
                                              PictureSize within, bool& decoded) {
  // Stays false for ready pixels and missing files, so that decodes_ counts only data given to the
  // decoder.
  decoded = false;
  if (const auto& pixels = image.pixels()) return made(*pixels, key, within);
  std::shared_ptr<const std::string> data = image.encodedData();
  if (!data && image.name()) {
    auto file = resourceFile(*image.name());
    // Sizes only (drawn as its art): remembered, so that the disk is asked once.
    if (!file) return {key, nullptr, {}, false, kRefusedBytes};
    data = std::make_shared<const std::string>(readFile(*file));
  }
  decoded = true;
  Entry entry{key, nullptr, {}, false, 0};
  std::string error;
  // When the size cannot be told, decodeNear is not called and the warning carries no reason. A
  // picture therefore implies that own is set, which the comparison below needs.
  const auto own = PictureDecoder::sizeOfData(*data);
  // Reduced while read to no less than drawn; the painter's filter scales the rest, so that
  // drawing a picture loads no scaler of FFmpeg's.
  auto picture = own ? PictureDecoder::decodeNear(*data, within, &error) : std::nullopt;
  if (picture) entry.surface = surfaceOf(*picture);
  if (entry.surface) {
    entry.size = {picture->width, picture->height};
    // A reduced picture is not whole: 1000x800 kept at 500x400 is read again when asked for at
    // 900x720.
    entry.whole = picture->width >= own->width && picture->height >= own->height;
    entry.bytes = static_cast<std::size_t>(picture->width) * picture->height * 4;
  } else {
    entry.bytes = kRefusedBytes;
    Log::warning("draw: a picture (" + image.describe() + ", " + std::to_string(data->size()) +
                 " bytes) cannot be read" + (error.empty() ? "" : ": " + error) +
                 "; a placeholder is drawn");
  }
  return entry;
}

// Two threads that miss at the same time each read the picture; the later insert replaces the
// earlier entry, and both callers keep their surface through the shared pointer.
SurfacePtr PictureCache::surface(const Image& image, PictureSize within) {
  const std::string key = sourceKey(image);
  if (key.empty()) return nullptr;
  within.width = std::max(1, within.width);
  within.height = std::max(1, within.height);
  if (auto kept = lookUp(key, within)) return *kept;
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard lock(mutex_);
    // Copied so that the hook runs without the lock and may itself call the cache.
    hook = beforeRead_;
  }
  if (hook) hook(key);
  // Read outside the lock: the readers take their time, the cache stays usable.
  bool decoded = false;
  Entry entry = readPicture(image, key, within, decoded);
  std::lock_guard lock(mutex_);
  if (decoded) ++decodes_;
  SurfacePtr surface = entry.surface;
  insert(std::move(entry));
  return surface;
}

PictureCache::ScreenId PictureCache::openScreen() {
  std::lock_guard lock(mutex_);
  const ScreenId screen = nextScreen_++;
  screens_[screen] = {nextDrawing_++, Reading::Background, std::nullopt};
  return screen;
}

void PictureCache::closeScreen(ScreenId screen) {
  std::lock_guard lock(mutex_);
  // Reads may still name this screen; shows no longer finds it, so their asking lapses without a
  // walk through them.
  screens_.erase(screen);
}

void PictureCache::beginDrawing(ScreenId screen, Reading reading) {
  std::lock_guard lock(mutex_);
  auto it = screens_.find(screen);
  if (it == screens_.end()) return;
  // A new number makes all earlier asking lapse at once. If drawing 5 asked for A and B and
  // drawing 6 asks only for A, A is stamped 6 and B stays at 5, so B is no longer shown.
  it->second.drawing = nextDrawing_++;
  it->second.reading = reading;
}

bool PictureCache::shows(const Read& read, ScreenId screen) const {
  auto asked = read.askedIn.find(screen);
  if (asked == read.askedIn.end()) return false;
  // kNoScreen has no entry in screens_, so it must be answered before the lookup.
  if (screen == kNoScreen) return true;
  auto it = screens_.find(screen);
  return it != screens_.end() && it->second.drawing == asked->second;
}

bool PictureCache::wanted(const Read& read) const {
  return std::any_of(read.askedIn.begin(), read.askedIn.end(),
                     [&](const auto& asked) { return shows(read, asked.first); });
}

std::optional<int> PictureCache::waitedAt(const Read& read) const {
  std::optional<int> nice;
  for (const auto& [screen, drawing] : read.askedIn) {
    auto it = screens_.find(screen);
    if (it == screens_.end() || !it->second.waiterNice || !shows(read, screen)) continue;
    // A lower nice value is more urgent: of waiters at 0 and 10, 0 is returned.
    if (!nice || *it->second.waiterNice < *nice) nice = it->second.waiterNice;
  }
  return nice;
}

bool PictureCache::forReaders(const Read& read) const {
  if (waitedAt(read)) return false;
  return std::any_of(read.askedIn.begin(), read.askedIn.end(), [&](const auto& asked) {
    if (!shows(read, asked.first)) return false;
    // The lookup cannot throw: shows has just found this screen in the table under the same lock.
    return asked.first == kNoScreen || screens_.at(asked.first).reading == Reading::Background;
  });
}

// Asking under kNoScreen is stamped 0 and drawings count from 1, so pictures of no screen come
// after those of any screen.
std::uint64_t PictureCache::newestDrawing(const Read& read) const {
  std::uint64_t newest = 0;
  for (const auto& [screen, drawing] : read.askedIn) {
    if (shows(read, screen)) newest = std::max(newest, drawing);
  }
  return newest;
}

// Started reads stay in the map even when unwanted, until readOn erases them; the destructor
// recognises work in progress by them.
PictureCache::Reads::iterator PictureCache::next(bool waited) {
  // A picture that left every screen before its read started is not read: the screen shown now
  // is read first, not after what was left.
  std::erase_if(reads_, [this](const auto& r) { return !r.second.started && !wanted(r.second); });
  auto best = reads_.end();
  for (auto it = reads_.begin(); it != reads_.end(); ++it) {
    const Read& read = it->second;
    if (read.started || (waited ? !waitedAt(read) : !forReaders(read))) continue;
    if (best == reads_.end()) {
      best = it;
      continue;
    }
    const Read& other = best->second;
    const std::uint64_t drawing = waited ? 0 : newestDrawing(read);
    const std::uint64_t otherDrawing = waited ? 0 : newestDrawing(other);
    // For the pool, drawing 8 with order 5 goes before drawing 7 with order 2. For waiters both
    // drawings are 0, so order alone decides.
    if (drawing > otherDrawing || (drawing == otherDrawing && read.order < other.order)) best = it;
  }
  return best;
}

void PictureCache::postReaderJobs() {
  const auto wantedByReaders =
      static_cast<unsigned>(std::count_if(reads_.begin(), reads_.end(), [this](const auto& r) {
        return !r.second.started && forReaders(r.second);
      }));
  // Jobs are counted, not tied to pictures: with three reads wanted and one job posted, two more
  // are posted. A job whose picture was dropped finds nothing and ends.
  for (; readerJobs_ < wantedByReaders; ++readerJobs_) {
    // Each job reads whichever picture comes first when it starts, if any.
    BackgroundPool::pictures().run([this] { readInBackground(); }, [] { ScreenChanges::mark(); });
  }
}

void PictureCache::readOn(std::unique_lock<std::mutex>& lock, Reads::iterator it) {
  Read& read = it->second;
  // Set before the lock is let go, or another thread would pick the same read.
  read.started = true;
  read.reader = ThreadPriority::thisThread();
  // What the read needs is copied while locked, since nothing in the cache may be touched between
  // unlock and lock.
  const std::string key = it->first;
  const Image image = read.image;
  const PictureSize within = read.within;
  const auto hook = beforeRead_;
  lock.unlock();
  if (hook) hook(key);
  bool decoded = false;
  Entry entry = readPicture(image, key, within, decoded);
  lock.lock();
  if (decoded) ++decodes_;
  insert(std::move(entry));
  // Erased by key, because surfaceSoon may have added reads meanwhile and a rehash invalidates the
  // iterator. The insert comes first, so whoever sees the read gone knows its result was already
  // stored.
  reads_.erase(key);
  readEnded_.notify_all();
}

void PictureCache::readInBackground() {
  std::unique_lock lock(mutex_);
  // The job stops counting as posted in the same locked stretch in which its read becomes started,
  // so the destructor never sees a gap between the two.
  --readerJobs_;
  auto it = closing_ ? reads_.end() : next(false);
  if (it != reads_.end()) {
    readOn(lock, it);
  } else {
    // readOn notifies by itself; without a read, the destructor must still hear that the job count
    // fell.
    readEnded_.notify_all();
  }
}

void PictureCache::readForWaiters() {
  std::unique_lock lock(mutex_);
  for (;;) {
    auto it = closing_ ? reads_.end() : next(true);
    if (it == reads_.end()) break;
    readOn(lock, it);
    // Another screen (the viewer's) may show it too.
    lock.unlock();
    // Posted with the lock released, so that mutex_ is not held while the main queue is used.
    MainQueue::shared().async([] { ScreenChanges::mark(); });
    lock.lock();
  }
  // The thread is detached, so this count is the destructor's only sign of it; nothing of the
  // cache may be used after the lock is released.
  --waiterThreads_;
  readEnded_.notify_all();
}

SurfacePtr PictureCache::surfaceSoon(const Image& image, PictureSize within, bool& pending,
                                     ScreenId screen) {
  pending = false;
  const std::string key = sourceKey(image);
  if (key.empty()) return nullptr;
  within.width = std::max(1, within.width);
  within.height = std::max(1, within.height);
  if (auto kept = lookUp(key, within)) return *kept;
  pending = true;
  std::lock_guard lock(mutex_);
  auto it = reads_.find(key);
  if (it == reads_.end()) {
    it = reads_.emplace(key, Read{image, within, nextOrder_++, {}, false, 0}).first;
  } else if (!it->second.started) {
    // Read once for every size asked for before it starts.
    it->second.within.width = std::max(it->second.within.width, within.width);
    // Asked for at 100x50 and then 60x80, the picture is read for 100x80. Once started its size is
    // fixed, and a later drawing that needs more asks again.
    it->second.within.height = std::max(it->second.within.height, within.height);
  }
  auto shown = screens_.find(screen);
  // A closed or unknown screen is treated as none, so this asking does not lapse and goes to the
  // background readers.
  if (shown == screens_.end()) screen = kNoScreen;
  it->second.askedIn[screen] = screen == kNoScreen ? 0 : shown->second.drawing;
  // Posts nothing for a picture shown only by a screen drawn as Waited; it stays queued until
  // waitForReads.
  postReaderJobs();
  return nullptr;
}

bool PictureCache::waitForReads(ScreenId screen, const std::function<bool()>& givenUp) {
  const int nice = ThreadPriority::niceOfThisThread();
  std::unique_lock lock(mutex_);
  auto waiting = screens_.find(screen);
  if (waiting == screens_.end()) return true;
  // Set before any thread starts: this is what makes next(true) find the screen's reads and the
  // pool's jobs pass them by.
  waiting->second.waiterNice = nice;
  auto left = [&] {
    return static_cast<unsigned>(std::count_if(
        reads_.begin(), reads_.end(), [&](const auto& r) { return shows(r.second, screen); }));
  };
  unsigned queued = 0;
  for (const auto& [key, read] : reads_) {
    if (!shows(read, screen)) continue;
    // Started by a reader of pictures: raised to this thread's priority until its job ends.
    if (read.started) {
      ThreadPriority::raise(read.reader, nice);
    } else {
      ++queued;
    }
  }
  // Threads started here run at this thread's priority (a new thread takes its maker's).
  const unsigned threads = std::min(queued, BackgroundPool::pictures().workers() + 1);
  for (unsigned i = 0; i < threads; ++i) {
    // Counted before the thread exists, so the destructor cannot miss one that has not run yet.
    ++waiterThreads_;
    std::thread([this] { readForWaiters(); }).detach();
  }
  bool allRead = false;
  for (;;) {
    if (left() == 0) {
      allRead = true;
      break;
    }
    lock.unlock();
    // Called without the lock, so the callback may use the cache and a slow one holds up no
    // reader. Reads may end meanwhile, hence the second count when it gives up.
    const bool gaveUp = givenUp();
    lock.lock();
    if (gaveUp) {
      allRead = left() == 0;
      break;
    }
    readEnded_.wait_for(lock, kWaiterLook);
  }
  // Looked up afresh, since the screen may have been closed, or the table rehashed, while the lock
  // was free. Clearing the priority also ends the waiter's threads after their current picture,
  // unless another waiter wants more.
  waiting = screens_.find(screen);
  if (waiting != screens_.end()) waiting->second.waiterNice.reset();
  // What is left (given up) is read in the background where a screen drawn so shows it.
  postReaderJobs();
  return allRead;
}

void PictureCache::setBeforeReadForTesting(std::function<void(const std::string& key)> hook) {
  std::lock_guard lock(mutex_);
  beforeRead_ = std::move(hook);
}

// The key is used as given and the entry counts as whole. If no surface can be made, what was kept
// under the key stays.
SurfacePtr PictureCache::keep(const std::string& key, const DecodedImage& picture) {
  auto surface = surfaceOf(picture);
  if (!surface) return nullptr;
  std::lock_guard lock(mutex_);
  insert({key,
          surface,
          {picture.width, picture.height},
          true,
          static_cast<std::size_t>(picture.width) * picture.height * 4});
  return surface;
}

// Takes no size, and answers null both for an unknown key and for a refused picture.
SurfacePtr PictureCache::find(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  recent_.splice(recent_.begin(), recent_, it->second);
  return it->second->surface;
}

void PictureCache::insert(Entry entry) {
  if (auto it = index_.find(entry.key); it != index_.end()) {
    // The replaced entry's bytes are taken off first, so a key read again at a larger size is not
    // counted twice.
    bytes_ -= it->second->bytes;
    recent_.erase(it->second);
    index_.erase(it);
  }
  bytes_ += entry.bytes;
  recent_.push_front(std::move(entry));
  // The key is read from the list, because entry was moved from.
  index_[recent_.front().key] = recent_.begin();
  evict();
}

void PictureCache::evict() {
  // The picture just drawn stays even alone over the limit: it is about to be used.
  while (bytes_ > limit_ && recent_.size() > 1) {
    const Entry& last = recent_.back();
    bytes_ -= last.bytes;
    // Must precede pop_back, which destroys the node that last refers to. A surface still held by
    // a drawer lives on, though its bytes are no longer counted.
    index_.erase(last.key);
    recent_.pop_back();
  }
}

std::size_t PictureCache::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

void PictureCache::setLimit(std::size_t bytes) {
  std::lock_guard lock(mutex_);
  limit_ = bytes;
  evict();
}

std::size_t PictureCache::decodes() const {
  std::lock_guard lock(mutex_);
  return decodes_;
}

// Queued and running reads are left alone, so their pictures still arrive afterwards; the count of
// decodes is kept too.
void PictureCache::clear() {
  std::lock_guard lock(mutex_);
  recent_.clear();
  index_.clear();
  bytes_ = 0;
}

}  // namespace platform
