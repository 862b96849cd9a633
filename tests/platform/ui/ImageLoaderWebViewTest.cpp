#include <dlfcn.h>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/version.h>
#include <libavutil/macros.h>
}

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/HeapPeak.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Button.h"
#include "platform/ui/HtmlPageText.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebPageFetcher.h"
#include "platform/ui/WebView.h"

// The encoder writes the test pictures; its own code is not held to our warnings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#pragma GCC diagnostic pop

using namespace platform;
using platform::testing::FakeAnswer;
using platform::testing::FakeService;

namespace {

void appendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
}

// A picture of the given pixel size, encoded.
std::string encoded(int width, int height, bool jpeg) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 3), 200);
  std::string out;
  if (jpeg) {
    stbi_write_jpg_to_func(appendBytes, &out, width, height, 3, pixels.data(), 90);
  } else {
    stbi_write_png_to_func(appendBytes, &out, width, height, 3, pixels.data(), width * 3);
  }
  return out;
}

// An answer of `bytes` in pieces of 64 KiB, so that the service makes no copy of them whole.
FakeAnswer inPieces(const std::string& bytes) {
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < bytes.size(); at += 64 << 10) {
    pieces.push_back(bytes.substr(at, 64 << 10));
  }
  return FakeAnswer::chunked(std::move(pieces), "image/png");
}

class ImageLoaderTest : public ::testing::Test {
 protected:
  ImageLoaderTest() {
    service.on("GET", "/covers/a.png",
               FakeAnswer::text(encoded(300, 400, false), 200, "image/png"));
    service.on("GET", "/covers/b.jpg", FakeAnswer::text(encoded(64, 48, true), 200, "image/jpeg"));
    service.on("GET", "/covers/slow.png",
               FakeAnswer::text(encoded(10, 10, false), 200, "image/png").after(0.3));
    service.on("GET", "/covers/broken.png", FakeAnswer::text("not a picture"));
    service.on("GET", "/covers/missing.png", FakeAnswer::empty(404));
  }

  bool waitFor(const std::function<bool()>& condition) {
    return MainQueue::shared().runUntil(condition, 10);
  }

  platform::testing::TestHome home;
  FakeService service;
  ImageLoader& loader = ImageLoader::shared();
  ImagePtr placeholder = std::make_shared<Image>(Size{20, 20}, 1, "placeholder");
};

TEST_F(ImageLoaderTest, LoadsIntoAViewAfterItsPlaceholderAndCachesIt) {
  auto view = std::make_shared<ImageView>();
  std::vector<ImagePtr> finished;
  std::vector<ImageLoader::CacheType> from;
  std::int64_t lastReceived = 0;
  std::string url = service.url("/covers/a.png");
  loader.setImage(
      view, url, placeholder, [&](std::int64_t received, std::int64_t) { lastReceived = received; },
      [&](ImagePtr image, const std::optional<Error>& error, ImageLoader::CacheType type,
          const std::string& loaded) {
        EXPECT_FALSE(error);
        EXPECT_EQ(loaded, url);
        finished.push_back(image);
        from.push_back(type);
      });
  EXPECT_EQ(view->image(), placeholder) << "the placeholder first";
  EXPECT_FALSE(loader.isCachedOnDisk(url));
  ASSERT_TRUE(waitFor([&] { return !finished.empty(); }));
  ASSERT_TRUE(view->image());
  EXPECT_EQ(view->image()->pixelSize(), (Size{300, 400}));
  EXPECT_EQ(view->image(), finished[0]);
  EXPECT_GT(lastReceived, 0);
  EXPECT_EQ(from[0], ImageLoader::CacheType::None);
  EXPECT_EQ(loader.imageURL(*view), url);

  // On disk under the caches folder; a second view gets it at once, from memory.
  EXPECT_TRUE(loader.isCachedOnDisk(url));
  EXPECT_EQ(loader.diskCachePath(), Folders::caches() / "ImageCache");
  EXPECT_EQ(loader.diskCacheCount(), 1u);
  EXPECT_GT(loader.diskCacheSize(), 0u);
  auto second = std::make_shared<ImageView>();
  loader.setImage(second, url, placeholder, nullptr,
                  [&](ImagePtr image, const std::optional<Error>&, ImageLoader::CacheType type,
                      const std::string&) {
                    finished.push_back(image);
                    from.push_back(type);
                  });
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_EQ(from[1], ImageLoader::CacheType::Memory);
  EXPECT_EQ(second->image()->pixelSize(), (Size{300, 400}));
  // From disk once memory is cleared (its header only).
  loader.clearMemory();
  loader.setImage(second, url, nullptr, nullptr,
                  [&](ImagePtr, const std::optional<Error>&, ImageLoader::CacheType type,
                      const std::string&) { from.push_back(type); });
  EXPECT_EQ(from.back(), ImageLoader::CacheType::Disk);
  EXPECT_EQ(second->image()->pixelSize(), (Size{300, 400}));
  // And in memory again.
  EXPECT_EQ(loader.imageFromMemoryCache(url)->pixelSize(), (Size{300, 400}));
  EXPECT_EQ(service.requests().size(), 1u);

  bool cleared = false;
  loader.clearDisk([&] { cleared = true; });
  ASSERT_TRUE(waitFor([&] { return cleared; }));
  EXPECT_EQ(loader.diskCacheSize(), 0u);
  EXPECT_FALSE(loader.isCachedOnDisk(url));
}

TEST_F(ImageLoaderTest, JpegIntoAButtonCarriesItsPixelSize) {
  auto button = Button::make();
  bool done = false;
  loader.setImage(button, service.url("/covers/b.jpg"), ControlStateNormal, placeholder,
                  [&](ImagePtr, const std::optional<Error>&, ImageLoader::CacheType,
                      const std::string&) { done = true; });
  EXPECT_EQ(button->image(), placeholder);
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_EQ(button->image()->size(), (Size{64, 48}));
}

TEST_F(ImageLoaderTest, ButtonBackgroundImageForItsStateAndAFailedLoadKeepsThePlaceholder) {
  auto button = Button::make();
  auto selected = std::make_shared<Image>(Size{5, 5}, 1, "selected");
  button->setBackgroundImage(selected, ControlStateSelected);
  bool done = false;
  loader.setBackgroundImage(button, service.url("/covers/a.png"), ControlStateNormal, placeholder,
                            [&](ImagePtr, const std::optional<Error>&, ImageLoader::CacheType,
                                const std::string&) { done = true; });
  EXPECT_EQ(button->backgroundImage(ControlStateNormal), placeholder);
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_EQ(button->backgroundImage(ControlStateNormal)->size(), (Size{300, 400}));
  EXPECT_EQ(button->backgroundImage(ControlStateSelected), selected) << "other states stay";
  EXPECT_EQ(button->image(), nullptr) << "the image is not the background";
  // Cached: shown before the call returns.
  auto again = Button::make();
  loader.setBackgroundImage(again, service.url("/covers/a.png"), ControlStateNormal, placeholder);
  EXPECT_EQ(again->currentBackgroundImage()->size(), (Size{300, 400}));

  auto failing = Button::make();
  std::optional<Error> failure;
  done = false;
  loader.setBackgroundImage(
      failing, service.url("/covers/missing.png"), ControlStateNormal, placeholder,
      [&](ImagePtr, const std::optional<Error>& error, ImageLoader::CacheType, const std::string&) {
        failure = error;
        done = true;
      });
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_TRUE(failure);
  EXPECT_EQ(failing->backgroundImage(ControlStateNormal), placeholder);
}

TEST_F(ImageLoaderTest, FailuresKeepThePlaceholder) {
  for (const char* path : {"/covers/broken.png", "/covers/missing.png"}) {
    auto view = std::make_shared<ImageView>();
    std::optional<Error> failure;
    bool done = false;
    loader.setImage(view, service.url(path), placeholder, nullptr,
                    [&](ImagePtr image, const std::optional<Error>& error, ImageLoader::CacheType,
                        const std::string&) {
                      EXPECT_FALSE(image);
                      failure = error;
                      done = true;
                    });
    ASSERT_TRUE(waitFor([&] { return done; })) << path;
    EXPECT_TRUE(failure) << path;
    EXPECT_EQ(view->image(), placeholder) << path;
    EXPECT_FALSE(loader.isCachedOnDisk(service.url(path))) << path;
  }
  auto view = std::make_shared<ImageView>();
  bool told = false;
  loader.setImage(view, std::nullopt, placeholder, nullptr,
                  [&](ImagePtr, const std::optional<Error>& error, ImageLoader::CacheType,
                      const std::string&) { told = error.has_value(); });
  EXPECT_TRUE(told);
  EXPECT_EQ(view->image(), placeholder);
}

TEST_F(ImageLoaderTest, ANewAddressCancelsTheViewsEarlierLoad) {
  auto view = std::make_shared<ImageView>();
  int slowDone = 0, fastDone = 0;
  loader.setImage(view, service.url("/covers/slow.png"), placeholder, nullptr,
                  [&](ImagePtr, const std::optional<Error>&, ImageLoader::CacheType,
                      const std::string&) { ++slowDone; });
  loader.setImage(view, service.url("/covers/b.jpg"), placeholder, nullptr,
                  [&](ImagePtr, const std::optional<Error>&, ImageLoader::CacheType,
                      const std::string&) { ++fastDone; });
  ASSERT_TRUE(waitFor([&] { return fastDone == 1 && loader.runningCount() == 0; }));
  MainQueue::shared().runUntil([] { return false; }, 0.5);
  EXPECT_EQ(slowDone, 0) << "a cancelled load reports nothing";
  EXPECT_EQ(view->image()->size(), (Size{64, 48}));
  EXPECT_FALSE(loader.isCachedOnDisk(service.url("/covers/slow.png")));
}

// Cells showing one address at once share its download and its image (so its read too): a
// comment list whose avatars were all one address asked for it once a cell, and each copy was
// read on its own. One cell given another address leaves the others theirs.
TEST_F(ImageLoaderTest, LoadsOfOneAddressAtOnceShareOneDownloadAndOneImage) {
  const std::string url = service.url("/covers/slow.png");
  std::vector<std::shared_ptr<ImageView>> cells;
  std::vector<ImagePtr> told;
  for (int i = 0; i < 5; ++i) {
    cells.push_back(std::make_shared<ImageView>());
    loader.setImage(cells.back(), url, placeholder, nullptr,
                    [&](ImagePtr image, const std::optional<Error>& error, ImageLoader::CacheType,
                        const std::string& loaded) {
                      EXPECT_FALSE(error);
                      EXPECT_EQ(loaded, url);
                      told.push_back(image);
                    });
  }
  auto button = std::make_shared<Button>();
  loader.setImage(button, url, 0, placeholder,
                  [&](ImagePtr image, const std::optional<Error>&, ImageLoader::CacheType,
                      const std::string&) { told.push_back(image); });
  EXPECT_EQ(loader.runningCount(), 6u);
  // The first cell is reused for another address before the picture comes.
  loader.setImage(cells[0], service.url("/covers/b.jpg"), placeholder);
  ASSERT_TRUE(waitFor([&] { return told.size() == 5 && loader.runningCount() == 0; }));
  EXPECT_EQ(service.requests("GET", "/covers/slow.png").size(), 1u);
  ASSERT_TRUE(told[0]);
  for (const auto& image : told) EXPECT_EQ(image, told[0]);
  for (std::size_t i = 1; i < cells.size(); ++i) EXPECT_EQ(cells[i]->image(), told[0]) << i;
  EXPECT_EQ(button->image(), told[0]);
  EXPECT_EQ(cells[0]->image()->size(), (Size{64, 48}));
}

// A shared download goes on while any of its loads waits, and is given up with the last.
TEST_F(ImageLoaderTest, ASharedDownloadEndsWithItsLastLoad) {
  const std::string url = service.url("/covers/slow.png");
  auto first = std::make_shared<ImageView>(), second = std::make_shared<ImageView>();
  int done = 0;
  auto count = [&](ImagePtr, const std::optional<Error>&, ImageLoader::CacheType,
                   const std::string&) { ++done; };
  loader.setImage(first, url, placeholder, nullptr, count);
  loader.setImage(second, url, placeholder, nullptr, count);
  loader.cancel(*first);
  loader.cancel(*second);
  EXPECT_EQ(loader.runningCount(), 0u);
  MainQueue::shared().runUntil([] { return false; }, 0.5);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(first->image(), placeholder);
  EXPECT_FALSE(loader.isCachedOnDisk(url));
  // A later load of it downloads it anew.
  loader.setImage(first, url, placeholder, nullptr, count);
  ASSERT_TRUE(waitFor([&] { return done == 1; }));
  EXPECT_NE(first->image(), placeholder);
}

// A view that goes away takes its address with it: a new view made where the old one lay in
// memory is not taken for it.
TEST_F(ImageLoaderTest, AGoneViewsAddressIsNotAnotherViews) {
  // Both views are made in one buffer, so the second lies exactly where the first one did.
  alignas(ImageView) static std::byte buffer[sizeof(ImageView)];
  auto makeInBuffer = [] {
    return std::shared_ptr<ImageView>(new (buffer) ImageView,
                                      [](ImageView* view) { view->~ImageView(); });
  };
  std::string url = service.url("/covers/b.jpg");
  const View* place = nullptr;
  {
    auto gone = makeInBuffer();
    place = gone.get();
    bool done = false;
    loader.setImage(gone, url, placeholder, nullptr,
                    [&](ImagePtr, const std::optional<Error>&, ImageLoader::CacheType,
                        const std::string&) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(loader.imageURL(*gone), url);
  }
  auto fresh = makeInBuffer();
  ASSERT_EQ(fresh.get(), place);
  EXPECT_FALSE(loader.imageURL(*fresh));
}

TEST_F(ImageLoaderTest, TheCacheKeyFilterDecidesWhatIsTheSamePicture) {
  loader.setCacheKeyFilter([](const std::string& url) { return url.substr(0, url.find('?')); });
  std::string url = service.url("/covers/a.png");
  bool done = false;
  loader.loadImage(url + "?token=1", nullptr,
                   [&](ImagePtr, const std::optional<Error>&, ImageLoader::CacheType,
                       const std::string&) { done = true; });
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_TRUE(loader.isCachedOnDisk(url + "?token=2"));
  EXPECT_EQ(loader.cacheKey(url + "?token=2"), url);
  loader.setCacheKeyFilter(nullptr);
  EXPECT_FALSE(loader.isCachedOnDisk(url + "?token=2"));
}

// A downloaded picture goes to a file, never whole into memory: six at a time (the connections
// to one host) of a comment list's avatars of 26 MB, refused from their headers, took 251 MB. A
// picture refused from its header leaves nothing behind; one of many megabytes is kept on disk
// only, its image reading its bytes back from there; a small one is held in memory too.
TEST_F(ImageLoaderTest, ADownloadedPictureIsNeverWholeInMemory) {
  constexpr std::size_t kLarge = std::size_t{8} << 20;
  // A header claiming more pixels than the limit, then megabytes of pixels.
  std::string refused = "\x89PNG\r\n\x1a\n";
  refused +=
      std::string("\0\0\0\x0DIHDR\0\0\x23\x28\0\0\x23\x28\x08\x02\0\0\0", 21) + "\xE2\xB7\xE5\xED";
  refused += std::string(kLarge, '\0');
  // What follows a PNG's end is never read.
  const std::string large = encoded(30, 20, false) + std::string(kLarge, '\0');
  struct Case {
    std::string path;
    std::string bytes;
    std::optional<Size> size;  // none: refused
    bool held;
  };
  const Case cases[] = {
      {"/avatars/refused-1.png", refused, std::nullopt, false},
      {"/avatars/refused-2.png", refused, std::nullopt, false},
      {"/avatars/refused-3.png", refused, std::nullopt, false},
      {"/avatars/large.png", large, Size{30, 20}, false},
      {"/avatars/small.png", encoded(300, 400, false), Size{300, 400}, true},
  };
  for (const auto& c : cases) service.on("GET", c.path, inPieces(c.bytes));
  std::vector<ImagePtr> images(std::size(cases));
  std::size_t done = 0;
  {
    platform::testing::HeapPeak peak;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      loader.loadImage(service.url(cases[i].path), nullptr,
                       [&, i](ImagePtr image, const std::optional<Error>&, ImageLoader::CacheType,
                              const std::string&) {
                         images[i] = image;
                         ++done;
                       });
    }
    ASSERT_TRUE(waitFor([&] { return done == std::size(cases); }));
    if (platform::testing::HeapPeak::available()) {
      EXPECT_LT(peak.largest(), std::size_t{1} << 20) << "a picture was held whole";
    }
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.path);
    EXPECT_EQ(static_cast<bool>(images[i]), c.size.has_value());
    EXPECT_EQ(loader.isCachedOnDisk(service.url(c.path)), c.size.has_value());
    if (!images[i]) continue;
    EXPECT_EQ(images[i]->pixelSize(), *c.size);
    EXPECT_EQ(*images[i]->encodedData(), c.bytes);
  }
  // With the disk cache gone, only the bytes held in memory are left.
  std::filesystem::remove_all(loader.diskCachePath());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].path);
    if (images[i])
      EXPECT_EQ(images[i]->encodedData()->size(), cases[i].held ? cases[i].bytes.size() : 0u);
  }
}

// The memory cache holds the encoded bytes of its pictures within its budget (16 MiB, pictures
// of 2 MiB at most): the least recently used let their bytes go first, and their images read
// them back from the disk cache; a picture asked for is the most recently used. It held every
// picture it had loaded, however many.
TEST_F(ImageLoaderTest, TheMemoryCacheHoldsBytesWithinItsBudgetTheLeastRecentlyUsedLetGoFirst) {
  constexpr std::size_t kEach = std::size_t{2} << 20;
  const std::string picture = encoded(4, 4, false);
  const auto url = [this](int i) { return service.url("/kept/" + std::to_string(i) + ".png"); };
  const auto bytes = [&](int i) {
    return picture + std::string(kEach - picture.size() - 1, '\0') + static_cast<char>(i);
  };
  // Eight fit; the ninth and the tenth let the first two go.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(loader.storeImageData(bytes(i), url(i))) << i;
  ASSERT_TRUE(loader.imageFromMemoryCache(url(2)));
  // The third is now the most recently used: the fourth goes in its place.
  ASSERT_TRUE(loader.storeImageData(bytes(10), url(10)));
  std::vector<ImagePtr> images;
  for (int i = 0; i <= 10; ++i) images.push_back(loader.imageFromMemoryCache(url(i)));
  for (int i = 0; i <= 10; ++i) {
    ASSERT_TRUE(images[i]) << i;
    EXPECT_EQ(*images[i]->encodedData(), bytes(i)) << i;
  }
  std::filesystem::remove_all(loader.diskCachePath());
  for (int i = 0; i <= 10; ++i) {
    const bool letGo = i == 0 || i == 1 || i == 3;
    EXPECT_EQ(images[i]->encodedData()->size(), letGo ? 0u : kEach) << i;
  }
}

// The program may end while pictures are still on their way: the loader, made before the
// network engine, goes after it. Ending must neither crash nor leave the sanitizers anything to
// report. The ending runs in a process of its own.
TEST_F(ImageLoaderTest, TheProgramEndsCleanlyWithLoadsInFlight) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  service.on("GET", "/covers/never.png", FakeAnswer::noAnswer());
  service.on("GET", "/covers/half.png", FakeAnswer::stalledMidBody(encoded(200, 200, false), 100));
  EXPECT_EXIT(
      {
        std::vector<std::shared_ptr<ImageView>> views;
        for (const char* path : {"/covers/never.png", "/covers/half.png?1", "/covers/half.png?2"}) {
          views.push_back(std::make_shared<ImageView>());
          loader.setImage(views.back(), service.url(path), placeholder,
                          [](std::int64_t, std::int64_t) {});
        }
        loader.loadImage(service.url("/covers/never.png?n"), nullptr, nullptr);
        // Every request has reached the service (which then holds it) before the end.
        bool asked = MainQueue::shared().runUntil([&] { return service.requestCount() == 4; }, 10);
        std::error_code ec;
        std::filesystem::remove_all(home.path(), ec);
        std::exit(asked && loader.runningCount() == 4 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

// Showing pictures reads only their headers, with the small readers made for untrusted
// pictures: neither a network picture nor one from the disk cache loads FFmpeg (and the ~100
// libraries it pulls in). In a process of its own, where nothing has loaded it yet.
TEST_F(ImageLoaderTest, PicturesFromTheNetworkAndTheDiskDoNotLoadFFmpeg) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto seeds = std::filesystem::path(SYW_SOURCE_DIR) / "fuzz" / "seeds" / "picture";
  for (const char* name : {"small.gif", "picture-jpeg-1x4-sws-overflow.jpg"}) {
    std::ifstream in(seeds / name, std::ios::binary);
    service.on(
        "GET", std::string("/covers/") + name,
        FakeAnswer::text(std::string(std::istreambuf_iterator<char>(in), {}), 200, "image/*"));
  }
  // Each loads with its size, from the network and then from the disk cache.
  const auto loadsRight = [this] {
    const std::vector<std::pair<std::string, Size>> pictures = {
        {"/covers/a.png", {300, 400}},
        {"/covers/b.jpg", {64, 48}},
        {"/covers/small.gif", {1, 1}},
        {"/covers/picture-jpeg-1x4-sws-overflow.jpg", {1, 4}}};
    int right = 0;
    for (const auto& [path, size] : pictures) {
      loader.loadImage(service.url(path), nullptr,
                       [&right, size = size](ImagePtr image, const std::optional<Error>&,
                                             ImageLoader::CacheType, const std::string&) {
                         right += image && image->pixelSize() == size;
                       });
    }
    const int count = static_cast<int>(pictures.size());
    if (!MainQueue::shared().runUntil([&] { return right == count; }, 10)) return false;
    loader.clearMemory();
    for (const auto& [path, size] : pictures) {
      auto cached = loader.imageFromDiskCache(service.url(path));
      right += cached && cached->pixelSize() == size;
    }
    return right == 2 * count;
  };
  const auto ffmpegLoaded = [] {
    return dlopen("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                  RTLD_NOW | RTLD_NOLOAD) != nullptr;
  };
  EXPECT_EXIT(std::exit(loadsRight() && !ffmpegLoaded() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// The in-app page's delegate: records the calls, cancels links into the store, answers new
// windows by recording them.
class Page : public NavigationDelegate, public ScriptMessageHandler {
 public:
  std::vector<std::string> calls;
  std::vector<ScriptMessage> messages;
  bool deferDecision = false;
  std::function<void(NavigationActionPolicy)> pending;

  void decidePolicyForNavigationAction(
      WebView&, const NavigationAction& action,
      std::function<void(NavigationActionPolicy)> decide) override {
    calls.push_back(std::string("decide ") + action.request.url +
                    (action.hasTargetFrame ? "" : " (new window)"));
    if (deferDecision) {
      pending = std::move(decide);
      return;
    }
    bool store = action.request.url.rfind("https://store.example/cn/app/", 0) == 0;
    decide(store || !action.hasTargetFrame ? NavigationActionPolicy::Cancel
                                           : NavigationActionPolicy::Allow);
  }
  void didStartProvisionalNavigation(WebView& web) override {
    calls.push_back("start " + web.url().value_or(""));
  }
  void didFinishNavigation(WebView& web) override {
    calls.push_back("finish " + web.title().value_or(""));
  }
  void didFailProvisionalNavigation(WebView&, const Error& error) override {
    calls.push_back("fail " + std::to_string(error.code()));
  }
  void didReceiveScriptMessage(UserContentController&, const ScriptMessage& message) override {
    messages.push_back(message);
  }
};

class WebViewTest : public ::testing::Test {
 protected:
  WebViewTest() {
    WebViewConfiguration configuration;
    configuration.applicationNameForUserAgent = "syw-ios";
    for (const char* name : {"yw_shareContent", "yw_alert"}) {
      configuration.userContentController->addScriptMessageHandler(page, name);
    }
    configuration.userContentController->addUserScript({"document.title;"});
    web = std::make_shared<WebView>(Rect{0, 0, 375, 667}, configuration);
    web->setNavigationDelegate(page);
  }

  platform::testing::TestHome home;
  std::shared_ptr<Page> page = std::make_shared<Page>();
  WebViewPtr web;
};

TEST_F(WebViewTest, LoadsAreRecordedAndTheTestPlaysThePage) {
  HttpRequest request("https://m.example/activity");
  request.setValue("YWSID=token; path=/; domain=.example", "Cookie");
  request.setValue("syw-ios", "X-YW-Client-Type");
  web->loadRequest(request);
  ASSERT_EQ(web->loadedRequests().size(), 1u);
  auto& sent = web->loadedRequests()[0];
  EXPECT_EQ(sent.valueForHeader("Cookie"), "YWSID=token; path=/; domain=.example");
  EXPECT_EQ(sent.valueForHeader("User-Agent"), web->userAgent());
  EXPECT_TRUE(web->userAgent().ends_with(" syw-ios"));
  EXPECT_TRUE(web->isLoading());
  EXPECT_LT(web->estimatedProgress(), 0.8);

  web->pageReportsProgress(0.5);
  EXPECT_EQ(web->estimatedProgress(), 0.5);
  web->pageFinishesLoading("活动");
  EXPECT_EQ(web->title(), "活动");
  EXPECT_FALSE(web->isLoading());
  EXPECT_EQ(web->estimatedProgress(), 1);
  EXPECT_FALSE(web->canGoBack());
  ASSERT_EQ(web->injectedScripts().size(), 1u);
  EXPECT_EQ(web->injectedScripts()[0].second, "document.title;");
  EXPECT_EQ(page->calls,
            (std::vector<std::string>{"decide https://m.example/activity",
                                      "start https://m.example/activity", "finish 活动"}));
}

TEST_F(WebViewTest, TheProgramsFetcherFinishesPagesWithTheirTitleOrFailsThem) {
  platform::testing::FakeService service;
  service.on("GET", "/page",
             FakeAnswer::text("<html><head><TITLE>\n  书单\t推荐 </TITLE></head></html>", 200,
                              "text/html; charset=utf-8"));
  service.on("GET", "/plain", FakeAnswer::text("not html", 200, "text/plain"));
  service.on("GET", "/missing", FakeAnswer::empty(404));
  WebPageFetcher::install();
  auto settle = [&] { return MainQueue::shared().runUntil([&] { return !web->isLoading(); }, 10); };
  web->loadRequest(HttpRequest(service.url("/page")));
  ASSERT_TRUE(settle());
  EXPECT_EQ(web->title(), "书单 推荐");
  EXPECT_EQ(web->scrollView()->contentSize().height, 0) << "nothing in its body";
  web->loadRequest(HttpRequest(service.url("/plain")));
  ASSERT_TRUE(settle());
  EXPECT_EQ(page->calls.back(), "finish ") << "a page without a title finishes untitled";
  web->loadRequest(HttpRequest(service.url("/missing")));
  ASSERT_TRUE(settle());
  EXPECT_TRUE(page->calls.back().starts_with("fail")) << page->calls.back();
  web->loadRequest(HttpRequest("ftp://files.example/a"));
  ASSERT_TRUE(settle());
  EXPECT_EQ(page->calls.back(), "fail " + std::to_string(Error::kUnsupportedURL));
  ASSERT_EQ(service.requests("GET", "/page").size(), 1u);
  EXPECT_EQ(service.requests("GET", "/page")[0].header("User-Agent"), web->userAgent());
  WebPageFetcher::uninstall();
}

// A fetched page is laid out before it finishes: its height is that of its body's text at the
// view's width (the head, scripts and tags take none), so a row that shows it can grow.
TEST_F(WebViewTest, AFetchedPageHasTheHeightOfItsBodyText) {
  platform::testing::FakeService service;
  const std::string head = "<html><head><title>T</title><style>p{}</style></head><body>";
  auto pageOf = [&](int paragraphs) {
    std::string html = head + "<script>var a = '<p>not shown</p>';</script>";
    for (int i = 0; i < paragraphs; ++i)
      html += "<p>给孩子读绘本时，先别急着翻译 &amp; 逐句讲解</p>";
    return FakeAnswer::text(html + "</body></html>", 200, "text/html; charset=utf-8");
  };
  service.on("GET", "/one", pageOf(1));
  service.on("GET", "/three", pageOf(3));
  service.on("GET", "/empty", pageOf(0));
  WebPageFetcher::install();
  auto heightOf = [&](const char* path) {
    web->loadRequest(HttpRequest(service.url(path)));
    EXPECT_TRUE(MainQueue::shared().runUntil([&] { return !web->isLoading(); }, 10));
    return web->scrollView()->contentSize().height;
  };
  const double one = heightOf("/one");
  EXPECT_NE(web->pageText().find("给孩子读绘本时，先别急着翻译 & 逐句讲解"), std::string::npos)
      << "the page shows its body's text: " << web->pageText();
  EXPECT_EQ(web->pageText().find("not shown"), std::string::npos) << "scripts are not text";
  const double three = heightOf("/three");
  EXPECT_GT(one, 16);
  EXPECT_GT(three, 2 * one) << one << " " << three;
  EXPECT_EQ(heightOf("/empty"), 0);
  EXPECT_EQ(web->pageText(), "") << "the next page replaces the text";
  WebPageFetcher::uninstall();
}

// Only the first MiB of a page is read: a longer one has the height of that part, and one of
// megabytes of entities is read in one pass.
TEST_F(WebViewTest, AFetchedPageIsReadUpToItsCap) {
  platform::testing::FakeService service;
  std::string words;
  while (words.size() < 3 * HtmlPageText::kMaximumPageBytes)
    words += "Brown bear, what do you see? ";
  const std::string head = "<html><head><title>T</title></head><body><p>";
  const std::string page = head + words + "</p></body></html>";
  service.on("GET", "/long", FakeAnswer::text(page, 200, "text/html"));
  service.on("GET", "/first",
             FakeAnswer::text(page.substr(0, HtmlPageText::kMaximumPageBytes), 200, "text/html"));
  std::string entities = head;
  while (entities.size() < 2 * HtmlPageText::kMaximumPageBytes) entities += "&lt;";
  service.on("GET", "/entities", FakeAnswer::text(entities, 200, "text/html"));
  WebPageFetcher::install();
  auto heightOf = [&](const char* path) {
    web->loadRequest(HttpRequest(service.url(path)));
    EXPECT_TRUE(MainQueue::shared().runUntil([&] { return !web->isLoading(); }, 60));
    return web->scrollView()->contentSize().height;
  };
  const double first = heightOf("/first");
  EXPECT_GT(first, 1000);
  EXPECT_EQ(heightOf("/long"), first);
  EXPECT_EQ(web->title(), "T");
  EXPECT_GT(heightOf("/entities"), 0);
  WebPageFetcher::uninstall();
}

// A page fetched past its cap ends its text at a character's end, wherever the cap falls.
TEST_F(WebViewTest, AFetchedPageIsCutAtACharactersStart) {
  platform::testing::FakeService service;
  std::string page = "<html><head><title>T</title></head><body><p>";
  while (page.size() < HtmlPageText::kMaximumPageBytes + 8) page += "长";
  for (const std::size_t shift : {0, 1, 2}) {
    service.on("GET", "/cut" + std::to_string(shift),
               FakeAnswer::text(std::string(shift, ' ') + page, 200, "text/html"));
  }
  WebPageFetcher::install();
  for (const std::size_t shift : {0, 1, 2}) {
    web->loadRequest(HttpRequest(service.url("/cut" + std::to_string(shift))));
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return !web->isLoading(); }, 60));
    const std::string text = web->pageText();
    ASSERT_GE(text.size(), 3u) << shift;
    EXPECT_EQ(text.substr(text.size() - 3), "长") << shift;
    EXPECT_EQ(text.size() % 3, 0u) << shift;
  }
  WebPageFetcher::uninstall();
}

// The download stops at the page's cap: a page of gigabytes is never held, and one whose server
// stalls past the cap still finishes.
TEST_F(WebViewTest, AFetchedPageIsDownloadedOnlyUpToItsCap) {
  platform::testing::FakeService service;
  std::string html = "<html><head><title>Long</title></head><body><p>";
  while (html.size() < 3 * HtmlPageText::kMaximumPageBytes) html += "Brown bear, what do you see? ";
  FakeAnswer answer = FakeAnswer::text(html, 200, "text/html");
  answer.mode = FakeAnswer::Mode::StallMidBody;
  answer.dropAfter = 2 * HtmlPageText::kMaximumPageBytes;
  service.on("GET", "/stalls", answer);
  WebPageFetcher::install();
  web->loadRequest(HttpRequest(service.url("/stalls")));
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return !web->isLoading(); }, 10));
  EXPECT_EQ(page->calls.back(), "finish Long");
  EXPECT_GT(web->scrollView()->contentSize().height, 1000);
  WebPageFetcher::uninstall();
}

TEST_F(WebViewTest, LinkPoliciesHistoryAndFailures) {
  web->loadRequest(HttpRequest("https://m.example/a"));
  web->pageFinishesLoading("A");
  EXPECT_EQ(web->pageActivatesLink("https://m.example/b"), NavigationActionPolicy::Allow);
  web->pageFinishesLoading("B");
  EXPECT_TRUE(web->canGoBack());
  EXPECT_EQ(web->pageActivatesLink("https://store.example/cn/app/id1"),
            NavigationActionPolicy::Cancel);
  EXPECT_EQ(web->url(), "https://m.example/b") << "the page stays";
  EXPECT_EQ(web->pageActivatesLink("https://m.example/popup", false),
            NavigationActionPolicy::Cancel);
  EXPECT_EQ(page->calls.back(), "decide https://m.example/popup (new window)");

  page->calls.clear();
  web->goBack();
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(web->title(), "A");
  EXPECT_FALSE(web->canGoBack());
  EXPECT_TRUE(web->canGoForward());
  EXPECT_EQ(page->calls, (std::vector<std::string>{"decide https://m.example/a",
                                                   "start https://m.example/a", "finish A"}));

  page->calls.clear();
  web->loadRequest(HttpRequest("https://unreachable.example/"));
  web->pageFailsLoading(Error::net(Error::kNotConnectedToInternet));
  EXPECT_FALSE(web->isLoading());
  EXPECT_EQ(page->calls.back(), "fail -1009");

  // A delegate that decides later: nothing starts until it does.
  page->deferDecision = true;
  page->calls.clear();
  EXPECT_EQ(web->pageActivatesLink("https://m.example/c"), std::nullopt);
  EXPECT_EQ(page->calls.size(), 1u);
  page->pending(NavigationActionPolicy::Allow);
  EXPECT_EQ(page->calls.back(), "start https://m.example/c");
}

TEST_F(WebViewTest, ScriptMessagesAndEvaluation) {
  EXPECT_TRUE(web->pagePostsMessage("yw_shareContent", {{"title", "T"}, {"share_url", "u"}},
                                    "https://m.example"));
  EXPECT_FALSE(web->pagePostsMessage("yw_unknown", nlohmann::json::object(), "https://m.example"));
  ASSERT_EQ(page->messages.size(), 1u);
  EXPECT_EQ(page->messages[0].name, "yw_shareContent");
  EXPECT_EQ(page->messages[0].body["title"], "T");
  EXPECT_EQ(page->messages[0].origin, "https://m.example");

  web->setScriptAnswer("1 + 1", 2);
  nlohmann::json answer;
  web->evaluateJavaScript("soundManager.pauseAll();");
  web->evaluateJavaScript(
      "1 + 1", [&](const nlohmann::json& result, const std::optional<Error>&) { answer = result; });
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(web->evaluatedScripts(),
            (std::vector<std::string>{"soundManager.pauseAll();", "1 + 1"}));
  // Handlers are held weakly: a page gone takes its handler with it.
  page.reset();
  EXPECT_FALSE(web->pagePostsMessage("yw_alert", nlohmann::json::object(), "https://m.example"));
}

TEST_F(WebViewTest, PullToRefreshLivesInThePagesScrollView) {
  auto refresh = std::make_shared<RefreshControl>();
  web->scrollView()->addSubview(refresh);
  web->layoutIfNeeded();
  EXPECT_EQ(web->scrollView()->frame(), web->bounds());
  EXPECT_TRUE(web->scrollView()->drag({0, 200}));
  EXPECT_TRUE(refresh->isRefreshing());
}

}  // namespace

// What a page fetched without a renderer shows.
TEST(HtmlPageTextTest, TheBodyTextReadsEntitiesOnceAsItIsCopied) {
  struct Case {
    std::string html;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"<p>a &lt;b&gt; &quot;c&quot;</p>", "a <b> \"c\""},
      // An ampersand read from an entity does not start another.
      {"&amp;lt; &amp;amp;", "&lt; &amp;"},
      {"x&nbsp;y", "x y"},
      {"&unknown; & &l t;", "&unknown; & &l t;"},
      {"&lt", "&lt"},
      {"<head><title>T</title></head><body><h1>Title</h1><p>one</p><p>two<br>three</p>",
       "Title\none\ntwo\nthree"},
      {"<SCRIPT>var a = '<p>no</p>';</Script>shown<STYLE>p{}</style>", "shown"},
      {"<script>never closed", ""},
      {"  spaced \t\n out  ", "spaced out"},
      {"<p>unclosed tag <b", "unclosed tag"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::HtmlPageText::bodyText(c.html), c.text) << c.html;
}

TEST(HtmlPageTextTest, TheTitleIsTheFirstTitleElementsText) {
  struct Case {
    std::string html;
    std::optional<std::string> title;
  };
  const std::vector<Case> cases = {
      {"<html><head><TITLE>\n  书单\t推荐 </TITLE></head></html>", "书单 推荐"},
      {"<title lang=\"en\">A</title><title>B</title>", "A"},
      {"<titles>no</titles><title>Yes</title>", "Yes"},
      {"<title>cut", std::nullopt},
      {"<p>none</p>", std::nullopt},
      {"<title></title>", ""},
      {"<title a><title <title>T</title>", "T"},
      {"<Title>x<b>y</b><TITLE>Z</TITLE>", "Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::HtmlPageText::title(c.html), c.title) << c.html;
}

// The cap falls between characters: no part of one is read as text.
TEST(HtmlPageTextTest, ThePageIsCutAtACharactersStart) {
  std::string page = "<title>长</title><p>";
  while (page.size() < platform::HtmlPageText::kMaximumPageBytes + 8) page += "长";
  // Each case puts the cap one byte further into a character.
  for (const std::size_t shift : {0, 1, 2}) {
    const std::string shifted = std::string(shift, ' ') + page;
    const std::string text = platform::HtmlPageText::bodyText(shifted);
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 3), "长") << shift;
    EXPECT_EQ(text.size() % 3, 0u) << shift;
  }
}

TEST(HtmlPageTextTest, OnlyThePagesFirstBytesAreRead) {
  std::string page = "<title>T</title><p>";
  while (page.size() < platform::HtmlPageText::kMaximumPageBytes) page += "word ";
  const std::string text =
      platform::HtmlPageText::bodyText(page.substr(0, platform::HtmlPageText::kMaximumPageBytes));
  EXPECT_EQ(platform::HtmlPageText::bodyText(page + std::string(1 << 20, 'x')), text);
  EXPECT_EQ(
      platform::HtmlPageText::title(std::string(platform::HtmlPageText::kMaximumPageBytes, ' ') +
                                    "<title>Late</title>"),
      std::nullopt);
  EXPECT_EQ(platform::HtmlPageText::height("", 375), 0);
  EXPECT_EQ(platform::HtmlPageText::height("text", 16), 0) << "no room inside the margins";
  EXPECT_GT(platform::HtmlPageText::height("text", 375), 16);
}
