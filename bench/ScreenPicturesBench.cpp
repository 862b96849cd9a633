// A screenshot waits only for its own pictures, at its own priority. A bookshelf of twelve covers
// is shown in the viewer (drawn as the viewer draws, its covers' reads started in the
// background), then the next screen, a comment list of twenty avatars of 800 × 600 (each a JPEG
// of its own), whose screenshot (drawn with every picture it shows) is timed. Shelves: small
// covers (200 × 300), 24-megapixel photos (6000 × 4000, 17 MB each, as a camera writes them) and
// the same photos progressive (72 MiB of coefficients while read: one holds the readers' whole
// budget). `BM_ScreenshotAfterShelf/none` is the list's screenshot with no shelf before it: run
// it beside a busy process on each of the program's cores to see what a busy core costs (and
// `none/photo_avatars`, a list whose twenty avatars are 12-megapixel photos).
// Goals: after the photos within 2 × the time after small covers; beside busy cores within 3 ×
// the time alone.
//
//     taskset -c 0,1 build/release/bench/syw_bench --benchmark_filter=ScreenshotAfterShelf
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/MainQueue.h"
#include "platform/draw/PictureCache.h"
#include "platform/draw/Renderer.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

using platform::testing::MediaFixtures;

// A JPEG of `width` × `height` with detail everywhere (a photo's size for its pixels).
std::string detailedJpeg(int width, int height, bool progressive) {
  MediaFixtures::JpegWriting how;
  how.quality = 95;
  how.progressive = progressive;
  return MediaFixtures::jpeg(width, height, how, [width](int y, JSAMPLE* row) {
    std::uint32_t noise = static_cast<std::uint32_t>(y) * 2654435761u;
    for (int i = 0; i < width * 3; ++i) {
      noise = noise * 1664525u + 1013904223u;
      row[i] = static_cast<JSAMPLE>((i / 3 + y) / 16 + (noise >> 27));
    }
  });
}

// Each picture made once, when first asked for.
const std::string& picture(const std::string& name) {
  static std::map<std::string, std::string> made;
  auto it = made.find(name);
  if (it != made.end()) return it->second;
  std::string bytes;
  if (name == "avatar") bytes = detailedJpeg(800, 600, false);
  if (name == "photo_avatar") bytes = detailedJpeg(4000, 3000, false);
  if (name == "small_covers") bytes = detailedJpeg(200, 300, false);
  if (name == "photos_24mp") bytes = detailedJpeg(6000, 4000, false);
  if (name == "photos_24mp_progressive") bytes = detailedJpeg(6000, 4000, true);
  return made.emplace(name, std::move(bytes)).first->second;
}

// A screen of `count` pictures of `bytes`, each its own, `side` points wide, in rows.
std::shared_ptr<platform::ViewController> screenOf(const std::string& bytes, int count,
                                                   double width, double height, int across) {
  auto screen = std::make_shared<platform::ViewController>();
  for (int i = 0; i < count; ++i) {
    auto view = std::make_shared<platform::ImageView>(platform::Image::fromData(bytes));
    view->setFrame(
        {10 + (width + 4) * (i % across), 70 + (height + 4) * (i / across), width, height});
    screen->view()->addSubview(view);
  }
  return screen;
}

void BM_ScreenshotAfterShelf(benchmark::State& state, const std::string& shelf,
                             const std::string& avatars) {
  platform::testing::TestHome home;
  const double scale = platform::Display::main().scale();
  const std::string& avatar = picture(avatars);
  const std::string* covers = shelf == "none" ? nullptr : &picture(shelf);
  for (auto _ : state) {
    platform::PictureCache cache;
    platform::Renderer viewer{cache};
    viewer.setReadsPicturesInBackground(true);
    platform::Renderer screenshot{cache};
    auto list = screenOf(avatar, 20, 30, 30, 1);
    {
      platform::testing::ShownScreen shown{covers ? screenOf(*covers, 12, 80, 120, 4)
                                                  : std::make_shared<platform::ViewController>()};
      viewer.drawScreen(scale);
      // A tap on a book's comments: the shelf is left.
      shown.navigation()->pushViewController(list, false);
      platform::MainQueue::shared().runUntilIdle();
      shown.window()->layoutIfNeeded();
      viewer.drawScreen(scale);
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(screenshot.drawScreen(scale));
      state.SetIterationTime(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    platform::Application::shared().resetForTesting();
  }
}

const bool kRegistered = [] {
  for (const char* shelf : {"none", "small_covers", "photos_24mp", "photos_24mp_progressive"}) {
    benchmark::RegisterBenchmark((std::string("BM_ScreenshotAfterShelf/") + shelf).c_str(),
                                 BM_ScreenshotAfterShelf, std::string(shelf), "avatar")
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  }
  benchmark::RegisterBenchmark("BM_ScreenshotAfterShelf/none/photo_avatars",
                               BM_ScreenshotAfterShelf, "none", "photo_avatar")
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  return true;
}();

}  // namespace
