// Drawing whole screens of the sample data at scale 2 (750 × 1334 pixels), in this process
// against the sample service, signed in as `sample` past the guides: the course map, the
// reading circle and a content detail, with their pictures already decoded (BM_DrawScreen) and
// with every picture to decode (BM_DrawScreenFirst, the picture cache emptied before each
// draw). The floor is cairo filling the same surface once (BM_CairoFillFloor). Goals: a screen
// in 15 ms or less, a first draw in 60 ms or less (Release build, one core); compare each to
// the floor as a ratio, run with --benchmark_repetitions and
// --benchmark_enable_random_interleaving.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Config.h"
#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/draw/PictureCache.h"
#include "platform/draw/Renderer.h"
#include "server/SampleService.h"
#include "shell/YQAppLauncher.h"

namespace {

namespace fs = std::filesystem;

constexpr double kScale = 2;

// The application signed in as `sample` against the sample service, past the launch guide and
// the course map's guide, as docs/screenshots/walk.txt walks it.
class DrawWorld {
 public:
  static DrawWorld& shared() {
    static DrawWorld* world = new DrawWorld();  // the application lives to the end
    return *world;
  }

  // Shows one of "course-map", "reading-circle", "content-detail"; false when it did not come.
  bool show(const std::string& screen) {
    if (screen == shown_) return true;
    // Back to the roots of the tabs, then along the way to the screen.
    while (run("back")) {
    }
    bool ok = true;
    if (screen == "course-map") {
      ok = run("tap 课堂") && run("wait 1");
    } else {
      ok = run("tap 发现") && run("tap 阅读圈") && run("wait 2");
      if (ok && screen == "content-detail") ok = run("tap 绘本导读第 6 期") && run("wait 2");
    }
    shown_ = ok ? screen : "";
    return ok;
  }

 private:
  DrawWorld() : home_(platform::Folders::makeTemporaryHome("syw-draw-bench")) {
    platform::Folders::setHome(home_);
    sywservice::ServiceOptions options;
    options.dataDir = home_ / "service";
    options.resourcesDir = sywservice::ServiceOptions::defaultResourcesDir();
    service_ = std::make_unique<sywservice::SampleService>(options);
    service_->start();
    platform::Config::shared().set("service.test", service_->baseURL());
    platform::Config::shared().set("service.production", service_->baseURL());
    platform::MainQueue::shared().useRealClock();
    launcher_.launch();
    for (const char* line : {"swipe left",
                             "swipe left",
                             "swipe left",
                             "tap other-launch-guide-button",
                             "tap 登录",
                             "tap 星果用户名/手机号/邮箱",
                             "type sample",
                             "tap 密码",
                             "type syw-sample",
                             "tap 登录",
                             "wait 3",
                             "tap classroom-course-map-guide1",
                             "tap classroom-course-map-guide2",
                             "tap classroom-course-map-guide3",
                             "tap classroom-course-map-guide4",
                             "tap classroom-course-map-guide5",
                             "wait 1",
                             "tap classroom-course-map-guide6",
                             "tap classroom-course-map-guide7",
                             "wait 1"}) {
      if (!run(line)) std::fprintf(stderr, "DrawBench: the walk stopped at %s\n", line);
    }
    shown_ = "course-map";
  }

  bool run(const std::string& line) {
    std::string error;
    return launcher_.execute(line, error);
  }

  fs::path home_;
  std::unique_ptr<sywservice::SampleService> service_;
  YQAppLauncher launcher_;
  std::string shown_;
};

void BM_DrawScreen(benchmark::State& state, const std::string& screen) {
  if (!DrawWorld::shared().show(screen)) {
    state.SkipWithError("the screen did not come");
    return;
  }
  platform::Renderer renderer;
  renderer.drawScreen(kScale);  // its pictures decoded
  for (auto _ : state) benchmark::DoNotOptimize(renderer.drawScreen(kScale));
}
BENCHMARK_CAPTURE(BM_DrawScreen, course_map, "course-map")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawScreen, reading_circle, "reading-circle")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawScreen, content_detail, "content-detail")->Unit(benchmark::kMillisecond);

void BM_DrawScreenFirst(benchmark::State& state, const std::string& screen) {
  if (!DrawWorld::shared().show(screen)) {
    state.SkipWithError("the screen did not come");
    return;
  }
  platform::Renderer renderer;
  for (auto _ : state) {
    state.PauseTiming();
    platform::PictureCache::shared().clear();
    state.ResumeTiming();
    benchmark::DoNotOptimize(renderer.drawScreen(kScale));
  }
}
BENCHMARK_CAPTURE(BM_DrawScreenFirst, course_map, "course-map")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawScreenFirst, reading_circle, "reading-circle")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawScreenFirst, content_detail, "content-detail")
    ->Unit(benchmark::kMillisecond);

// The floor: a surface of the screen's pixels made and filled once.
void BM_CairoFillFloor(benchmark::State& state) {
  for (auto _ : state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 750, 1334);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.96);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_surface_destroy(surface);
  }
}
BENCHMARK(BM_CairoFillFloor)->Unit(benchmark::kMillisecond);

}  // namespace
