#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/Error.h"
#include "platform/ui/EncodedPicture.h"
#include "platform/ui/Image.h"

namespace platform {

class Button;
class HttpSession;
class HttpTask;
class ImageView;
class View;

// Loads pictures from addresses into image views and buttons, through the platform HTTP client,
// with a memory cache and a disk cache under the caches folder. Only a picture's size is read,
// from its header (an arrived picture's off the main queue); its pixels are never decoded. A
// picture downloads into a file, never into memory; off the main queue its header is read and
// the file becomes the disk cache's, or goes where the header is refused. The memory cache
// keeps images whose encoded bytes stay in memory within a budget, the least recently used let
// go first to the disk cache, which their images read them back from; a picture larger than an
// eighth of the budget is never held. A view shows its placeholder at once and the picture when
// it arrives; giving a view a new address cancels its earlier load (whose callbacks are then
// never called). Loads of one address (one cache key) under way at once share one download and
// one image, so that cells showing it share its read too; the download is cancelled once none
// of them waits for it. Callbacks run on the main queue; a picture already in a cache is shown
// and reported before the call returns.
class ImageLoader {
 public:
  enum class CacheType { None, Memory, Disk };
  using Progress = std::function<void(std::int64_t received, std::int64_t expected)>;
  using Completion = std::function<void(ImagePtr image, const std::optional<Error>& error,
                                        CacheType cacheType, const std::string& url)>;
  // The folder, under the caches folder, that holds the pictures on disk.
  static constexpr const char* kDiskFolder = "ImageCache";
  // The encoded bytes the memory cache holds at most, and the pictures it keeps at most.
  static constexpr std::size_t kMemoryBytes = std::size_t{16} << 20;
  static constexpr std::size_t kMemoryPictures = 1024;

  static ImageLoader& shared();

  void setImage(const std::shared_ptr<ImageView>& view, const std::optional<std::string>& url,
                ImagePtr placeholder = nullptr, Progress progress = nullptr,
                Completion completion = nullptr);
  // The image of a button for a control state.
  void setImage(const std::shared_ptr<Button>& button, const std::optional<std::string>& url,
                unsigned state, ImagePtr placeholder = nullptr, Completion completion = nullptr);
  // The background image of a button for a control state. A button has one load at a time:
  // a new address for its image or its background cancels the earlier load.
  void setBackgroundImage(const std::shared_ptr<Button>& button,
                          const std::optional<std::string>& url, unsigned state,
                          ImagePtr placeholder = nullptr, Completion completion = nullptr);
  // Loads without a view (the caches are filled as for a view).
  void loadImage(const std::string& url, Progress progress, Completion completion);
  void cancel(const View& view);
  // The address a view was last given, while its load runs or after it succeeded.
  std::optional<std::string> imageURL(const View& view) const;
  // Loads under way.
  std::size_t runningCount() const { return operations_.size(); }

  // ---- Caches
  // Turns an address into its cache key (set once at start; the address itself by default).
  void setCacheKeyFilter(std::function<std::string(const std::string& url)> filter);
  std::string cacheKey(const std::string& url) const;
  ImagePtr imageFromMemoryCache(const std::string& url);
  // From disk (also kept in memory afterwards): its header read here, its bytes held only as
  // the memory cache holds them.
  ImagePtr imageFromDiskCache(const std::string& url);
  bool isCachedOnDisk(const std::string& url) const;
  // Keeps encoded picture data for an address in both caches (the file written here); false
  // when it is no picture or cannot be written.
  bool storeImageData(const std::string& data, const std::string& url);
  std::filesystem::path diskCachePath() const;
  std::filesystem::path diskCacheFile(const std::string& url) const;
  // Bytes of the files on disk, and their number.
  std::uintmax_t diskCacheSize() const;
  std::size_t diskCacheCount() const;
  // The encoded bytes the memory cache holds now, and the pictures it keeps.
  std::size_t memoryBytes() const { return heldBytes_; }
  std::size_t memoryCount() const { return memory_.size(); }
  void clearMemory();
  // Empties the disk folder; the completion runs on the main queue.
  void clearDisk(std::function<void()> completion = nullptr);

 private:
  using Apply = std::function<void(ImagePtr)>;
  // A load waiting for its address's download.
  struct Operation {
    std::string url;
    Apply apply;
    Progress progress;
    Completion completion;
  };
  // The one download of an address (by its cache key) and the loads that wait for it.
  struct Download {
    unsigned long long serial = 0;
    std::shared_ptr<HttpTask> task;
    std::vector<unsigned long long> loads;
    bool arrived = false;  // its answer is being read
  };
  // A picture in memory: its image and the bytes it holds (or reads from the disk cache).
  struct Kept {
    std::string key;
    ImagePtr image;
    std::shared_ptr<EncodedPicture> encoded;
  };
  // What a download's file became: the picture, its bytes in the disk cache.
  struct Arrival {
    ImagePtr image;
    std::shared_ptr<EncodedPicture> encoded;
  };
  // The picture in the cache file of `length` bytes, its bytes held when it is small enough;
  // nothing when it is no picture.
  static Arrival pictureInFile(const std::filesystem::path& file, std::size_t length);
  // Reads the header of a downloaded picture's file (`arrived`) and makes it the disk cache's
  // `file`, holding its bytes when small; nothing, and the file gone, when it is no picture.
  // Off the main queue.
  static Arrival takeArrival(const std::filesystem::path& arrived,
                             const std::filesystem::path& file);
  void loadIntoButton(const std::shared_ptr<Button>& button, const std::optional<std::string>& url,
                      unsigned state, ImagePtr placeholder, Completion completion,
                      void (Button::*set)(ImagePtr, unsigned));

  ImageLoader() = default;
  void load(const View* owner, const std::optional<std::string>& url, Apply apply,
            Progress progress, Completion completion);
  // Asks the network for a picture not in the caches, under its cache key.
  void download(const std::string& key, const std::string& url);
  void finish(const std::string& key, unsigned long long serial, const std::string& url, int status,
              const std::optional<std::filesystem::path>& file, const std::optional<Error>& error);
  // Ends the loads of a download whose answer has been read: keeps, shows and reports its
  // picture.
  void settle(const std::string& key, unsigned long long serial, const std::string& url,
              const Arrival& arrival, const std::optional<Error>& failure);
  // The download of `key` when it is the one numbered `serial`, else nothing.
  Download* downloadOf(const std::string& key, unsigned long long serial);
  // Keeps a picture in memory, the most recently used, within the budget.
  void remember(const std::string& key, const ImagePtr& image,
                const std::shared_ptr<EncodedPicture>& encoded);
  // The picture in memory under `key`, now the most recently used; nothing when not there.
  ImagePtr recall(const std::string& key);
  void resetIfHomeChanged();
  HttpSession& session();

  std::shared_ptr<HttpSession> session_;
  std::function<std::string(const std::string&)> keyFilter_;
  // Most recently used first.
  std::list<Kept> memory_;
  std::unordered_map<std::string, std::list<Kept>::iterator> memoryIndex_;
  std::size_t heldBytes_ = 0;
  std::filesystem::path memoryHome_;
  std::map<unsigned long long, Operation> operations_;
  std::map<std::string, Download> downloads_;
  std::map<const View*, unsigned long long> viewOperations_;
  // The address each view was last given; the weak reference tells a view apart from a later
  // one made at the same place in memory.
  struct ViewURL {
    std::weak_ptr<const View> view;
    std::string url;
  };
  std::map<const View*, ViewURL> urls_;
  unsigned long long nextId_ = 1;
};

}  // namespace platform
