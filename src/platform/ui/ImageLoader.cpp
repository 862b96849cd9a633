#include "platform/ui/ImageLoader.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/base/BackgroundPool.h"
#include "platform/base/Crypto.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/TemporaryFiles.h"
#include "platform/base/URLPath.h"
#include "platform/media/PictureDecoder.h"
#include "platform/net/DownloadTask.h"
#include "platform/net/HttpSession.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace platform {

namespace {

constexpr const char* kErrorDomain = "platform.image";

// ".png" for "http://host/a/b.png?w=1", else nothing.
std::string extensionOf(const std::string& url) {
  const std::string ext = URLPath::extension(url);
  if (ext.empty() || ext.size() > 5) return "";
  for (char c : ext) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return "";
  }
  return "." + ext;
}

// A picture larger than this is never held in memory: its bytes stay in the disk cache.
constexpr std::size_t kMostHeldBytes = ImageLoader::kMemoryBytes / 8;

std::shared_ptr<const std::string> readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::make_shared<const std::string>(std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>());
}

}  // namespace

ImageLoader& ImageLoader::shared() {
  static ImageLoader loader;
  return loader;
}

HttpSession& ImageLoader::session() {
  if (!session_) {
    SessionConfiguration configuration;
    configuration.callbackQueue = SessionConfiguration::CallbackQueue::Main;
    session_ = HttpSession::make(configuration);
  }
  return *session_;
}

void ImageLoader::resetIfHomeChanged() {
  auto home = Folders::home();
  if (home == memoryHome_) return;
  // A new home is a new start of the application: nothing of the last one is kept.
  memoryHome_ = home;
  clearMemory();
  keyFilter_ = nullptr;
  for (auto& [key, download] : downloads_) {
    if (download.task) download.task->cancel();
  }
  downloads_.clear();
  operations_.clear();
  viewOperations_.clear();
  urls_.clear();
}

// ---- Loading

void ImageLoader::setImage(const std::shared_ptr<ImageView>& view,
                           const std::optional<std::string>& url, ImagePtr placeholder,
                           Progress progress, Completion completion) {
  if (!view) return;
  view->setImage(placeholder);
  std::weak_ptr<ImageView> weak = view;
  load(
      view.get(), url,
      [weak](ImagePtr image) {
        if (auto v = weak.lock()) v->setImage(image);
      },
      std::move(progress), std::move(completion));
}

void ImageLoader::setImage(const std::shared_ptr<Button>& button,
                           const std::optional<std::string>& url, unsigned state,
                           ImagePtr placeholder, Completion completion) {
  loadIntoButton(button, url, state, std::move(placeholder), std::move(completion),
                 &Button::setImage);
}

void ImageLoader::setBackgroundImage(const std::shared_ptr<Button>& button,
                                     const std::optional<std::string>& url, unsigned state,
                                     ImagePtr placeholder, Completion completion) {
  loadIntoButton(button, url, state, std::move(placeholder), std::move(completion),
                 &Button::setBackgroundImage);
}

void ImageLoader::loadIntoButton(const std::shared_ptr<Button>& button,
                                 const std::optional<std::string>& url, unsigned state,
                                 ImagePtr placeholder, Completion completion,
                                 void (Button::*set)(ImagePtr, unsigned)) {
  if (!button) return;
  ((*button).*set)(std::move(placeholder), state);
  std::weak_ptr<Button> weak = button;
  load(
      button.get(), url,
      [weak, state, set](ImagePtr image) {
        if (auto b = weak.lock()) ((*b).*set)(std::move(image), state);
      },
      nullptr, std::move(completion));
}

void ImageLoader::loadImage(const std::string& url, Progress progress, Completion completion) {
  load(nullptr, url, nullptr, std::move(progress), std::move(completion));
}

void ImageLoader::cancel(const View& view) {
  auto it = viewOperations_.find(&view);
  if (it == viewOperations_.end()) return;
  const unsigned long long id = it->second;
  viewOperations_.erase(it);
  auto op = operations_.find(id);
  if (op == operations_.end()) return;
  const std::string key = cacheKey(op->second.url);
  operations_.erase(op);
  auto download = downloads_.find(key);
  if (download == downloads_.end()) return;
  std::erase(download->second.loads, id);
  // The download goes on while another load waits for it; one whose answer is being read ends
  // with nobody to tell.
  if (download->second.loads.empty() && !download->second.arrived) {
    if (download->second.task) download->second.task->cancel();
    downloads_.erase(download);
  }
}

std::optional<std::string> ImageLoader::imageURL(const View& view) const {
  auto it = urls_.find(&view);
  if (it == urls_.end() || it->second.view.lock().get() != &view) return std::nullopt;
  return it->second.url;
}

void ImageLoader::load(const View* owner, const std::optional<std::string>& url, Apply apply,
                       Progress progress, Completion completion) {
  resetIfHomeChanged();
  std::erase_if(urls_, [](const auto& entry) { return entry.second.view.expired(); });
  if (owner) {
    cancel(*owner);
    urls_.erase(owner);
  }
  if (!url || url->empty()) {
    if (completion)
      completion(nullptr, Error(kErrorDomain, Error::kBadURL, "no address"), CacheType::None, "");
    return;
  }
  if (owner) urls_[owner] = {owner->weak_from_this(), *url};
  // A picture in a cache is shown at once: its header is read here, which is cheap, and the
  // screen is laid out once with it rather than again when it comes (measured: a signed-in
  // start spent about 15 % more CPU on layout when the disk cache was read off the main queue).
  CacheType cached = CacheType::Memory;
  ImagePtr image = imageFromMemoryCache(*url);
  if (!image) cached = CacheType::Disk, image = imageFromDiskCache(*url);
  if (image) {
    if (apply) apply(image);
    if (completion) completion(image, std::nullopt, cached, *url);
    return;
  }
  const unsigned long long id = nextId_++;
  operations_[id] = {*url, std::move(apply), std::move(progress), std::move(completion)};
  if (owner) viewOperations_[owner] = id;
  // A download of the same picture under way is joined: one request, one image for all.
  const std::string key = cacheKey(*url);
  if (auto under = downloads_.find(key); under != downloads_.end()) {
    under->second.loads.push_back(id);
    return;
  }
  downloads_[key].loads.push_back(id);
  download(key, *url);
}

ImageLoader::Download* ImageLoader::downloadOf(const std::string& key, unsigned long long serial) {
  auto it = downloads_.find(key);
  return it == downloads_.end() || it->second.serial != serial ? nullptr : &it->second;
}

void ImageLoader::download(const std::string& key, const std::string& url) {
  const unsigned long long serial = nextId_++;
  // Into a file: pictures of many megabytes downloading side by side are never in memory.
  auto task = session().downloadTask(
      HttpRequest(url),
      [this, key, serial, url](const std::optional<std::filesystem::path>& file,
                               const HttpResponse& response, const std::optional<Error>& error) {
        finish(key, serial, url, response.statusCode, file, error);
      });
  task->setDownloadProgressHandler([this, key, serial](const HttpTask::Progress& p) {
    const Download* download = downloadOf(key, serial);
    if (!download) return;
    // A copy: a handler may cancel a load.
    const auto loads = download->loads;
    for (const auto id : loads) {
      auto op = operations_.find(id);
      if (op != operations_.end() && op->second.progress) {
        op->second.progress(p.totalBytes, p.totalBytesExpected);
      }
    }
  });
  Download& entry = downloads_[key];
  entry.serial = serial;
  entry.task = task;
  task->resume();
}

void ImageLoader::finish(const std::string& key, unsigned long long serial, const std::string& url,
                         int status, const std::optional<std::filesystem::path>& file,
                         const std::optional<Error>& error) {
  Download* download = downloadOf(key, serial);
  if (!download) return;  // cancelled, or a test world that has ended
  std::optional<Error> failure = error;
  if (!failure && (status < 200 || status >= 300)) {
    failure = Error(kErrorDomain, status, "HTTP status " + std::to_string(status));
  }
  // The task removes its file once this returns: the loader takes it over under a name of its
  // own (a rename: nothing is copied).
  const auto arrived = DownloadTask::makeTemporaryFile();
  std::error_code ec;
  if (!failure && file) std::filesystem::rename(*file, arrived, ec);
  if (!failure && (!file || ec)) {
    failure = Error(kErrorDomain, Error::kUnknown, "the downloaded picture cannot be kept");
  }
  if (failure) {
    std::filesystem::remove(arrived, ec);
    settle(key, serial, url, {}, failure);
    return;
  }
  // The picture's header is read and its file made the disk cache's off the main queue; the
  // loads stay cancellable meanwhile, and loads of the same picture that come meanwhile join
  // them.
  download->arrived = true;
  download->task.reset();
  TemporaryFiles::shared().hold(arrived);
  const auto cached = diskCacheFile(url);
  std::filesystem::create_directories(diskCachePath(), ec);
  auto arrival = std::make_shared<Arrival>();
  BackgroundPool::shared().run(
      [arrived, cached, arrival] { *arrival = takeArrival(arrived, cached); },
      [this, key, serial, url, arrived, arrival] {
        TemporaryFiles::shared().release(arrived);
        std::optional<Error> notPicture;
        if (!arrival->image) notPicture = Error(kErrorDomain, Error::kUnknown, "not a picture");
        settle(key, serial, url, *arrival, notPicture);
      });
}

ImageLoader::Arrival ImageLoader::pictureInFile(const std::filesystem::path& file,
                                                std::size_t length) {
  const auto size = EncodedPicture::sizeOfFile(file);
  if (!size) return {};
  auto encoded = std::make_shared<EncodedPicture>(
      file, length, length <= kMostHeldBytes ? readBytes(file) : nullptr);
  return {Image::fromEncoded(encoded, *size), encoded};
}

ImageLoader::Arrival ImageLoader::takeArrival(const std::filesystem::path& arrived,
                                              const std::filesystem::path& file) {
  std::error_code ec;
  const auto length = std::filesystem::file_size(arrived, ec);
  // A picture refused for its header is not kept, nor read past its header.
  if (ec || !EncodedPicture::sizeOfFile(arrived)) {
    std::filesystem::remove(arrived, ec);
    return {};
  }
  // Whole or not at all: a picture's cache file appears complete, whenever the program ends.
  std::filesystem::rename(arrived, file, ec);
  if (!ec) return pictureInFile(file, static_cast<std::size_t>(length));
  // No disk cache (its folder gone): the picture is shown from memory, and kept nowhere.
  Log::warning("image cache: cannot write " + file.string());
  auto bytes = readBytes(arrived);
  std::filesystem::remove(arrived, ec);
  const auto size = PictureDecoder::sizeOfData(*bytes);
  if (!size) return {};
  return {Image::fromEncoded(std::make_shared<EncodedPicture>(bytes), *size), nullptr};
}

void ImageLoader::settle(const std::string& key, unsigned long long serial, const std::string& url,
                         const Arrival& arrival, const std::optional<Error>& failure) {
  Download* download = downloadOf(key, serial);
  if (!download) return;  // a test world that has ended
  const auto loads = std::move(download->loads);
  downloads_.erase(key);
  if (loads.empty()) return;  // every load was cancelled while its header was read
  const ImagePtr& image = arrival.image;
  if (image && arrival.encoded) remember(key, image, arrival.encoded);
  if (failure) Log::info("image load failed: " + url + ": " + failure->text());
  for (const auto id : loads) {
    auto op = operations_.find(id);
    if (op == operations_.end()) continue;
    const Operation load = std::move(op->second);
    operations_.erase(op);
    std::erase_if(viewOperations_, [id](const auto& entry) { return entry.second == id; });
    if (image && load.apply) load.apply(image);
    if (load.completion) load.completion(image, failure, CacheType::None, load.url);
  }
}

// ---- Caches

void ImageLoader::setCacheKeyFilter(std::function<std::string(const std::string&)> filter) {
  resetIfHomeChanged();
  keyFilter_ = std::move(filter);
}

std::string ImageLoader::cacheKey(const std::string& url) const {
  return keyFilter_ ? keyFilter_(url) : url;
}

ImagePtr ImageLoader::imageFromMemoryCache(const std::string& url) {
  resetIfHomeChanged();
  return recall(cacheKey(url));
}

ImagePtr ImageLoader::imageFromDiskCache(const std::string& url) {
  if (auto image = imageFromMemoryCache(url)) return image;
  const auto file = diskCacheFile(url);
  std::error_code ec;
  const auto length = std::filesystem::file_size(file, ec);
  if (ec) return nullptr;
  auto arrival = pictureInFile(file, static_cast<std::size_t>(length));
  if (arrival.image) remember(cacheKey(url), arrival.image, arrival.encoded);
  return arrival.image;
}

bool ImageLoader::isCachedOnDisk(const std::string& url) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(diskCacheFile(url), ec);
}

bool ImageLoader::storeImageData(const std::string& data, const std::string& url) {
  resetIfHomeChanged();
  if (!PictureDecoder::sizeOfData(data)) return false;
  // Written whole under another name first, as a download is.
  const auto written = DownloadTask::makeTemporaryFile();
  {
    std::ofstream out(written, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(diskCachePath(), ec);
  const auto file = diskCacheFile(url);
  std::filesystem::rename(written, file, ec);
  if (ec) {
    std::filesystem::remove(written, ec);
    return false;
  }
  auto arrival = pictureInFile(file, data.size());
  if (!arrival.image) return false;
  remember(cacheKey(url), arrival.image, arrival.encoded);
  return true;
}

void ImageLoader::remember(const std::string& key, const ImagePtr& image,
                           const std::shared_ptr<EncodedPicture>& encoded) {
  if (auto old = memoryIndex_.find(key); old != memoryIndex_.end()) {
    if (old->second->encoded->held()) heldBytes_ -= old->second->encoded->length();
    memory_.erase(old->second);
    memoryIndex_.erase(old);
  }
  memory_.push_front({key, image, encoded});
  memoryIndex_[key] = memory_.begin();
  if (encoded->held()) heldBytes_ += encoded->length();
  // The least recently used let their bytes go to the disk cache first; the image stays.
  for (auto it = memory_.rbegin(); heldBytes_ > kMemoryBytes && it != memory_.rend(); ++it) {
    if (!it->encoded->held()) continue;
    heldBytes_ -= it->encoded->length();
    it->encoded->letGo();
  }
  while (memory_.size() > kMemoryPictures) {
    const Kept& last = memory_.back();
    if (last.encoded->held()) heldBytes_ -= last.encoded->length();
    memoryIndex_.erase(last.key);
    memory_.pop_back();
  }
}

ImagePtr ImageLoader::recall(const std::string& key) {
  auto it = memoryIndex_.find(key);
  if (it == memoryIndex_.end()) return nullptr;
  memory_.splice(memory_.begin(), memory_, it->second);
  return memory_.front().image;
}

std::filesystem::path ImageLoader::diskCachePath() const { return Folders::caches() / kDiskFolder; }

std::filesystem::path ImageLoader::diskCacheFile(const std::string& url) const {
  return diskCachePath() / (Crypto::md5Hex(cacheKey(url)) + extensionOf(url));
}

std::uintmax_t ImageLoader::diskCacheSize() const {
  std::uintmax_t total = 0;
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(diskCachePath(), ec)) {
    if (entry.is_regular_file(ec)) total += entry.file_size(ec);
  }
  return total;
}

std::size_t ImageLoader::diskCacheCount() const {
  std::size_t count = 0;
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(diskCachePath(), ec)) {
    if (entry.is_regular_file(ec)) ++count;
  }
  return count;
}

void ImageLoader::clearMemory() {
  memory_.clear();
  memoryIndex_.clear();
  heldBytes_ = 0;
}

void ImageLoader::clearDisk(std::function<void()> completion) {
  std::error_code ec;
  std::filesystem::remove_all(diskCachePath(), ec);
  if (ec) Log::warning("image cache: cannot empty " + diskCachePath().string());
  if (completion) MainQueue::shared().async(std::move(completion));
}

}  // namespace platform
