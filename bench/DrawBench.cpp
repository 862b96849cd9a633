// Drawing whole screens of the sample data at scale 2 (750 × 1334 pixels), in this process
// against the sample service, signed in as `sample` past the guides: the course map, the
// reading circle, a content detail and a text content of 100,000 lines, with their pictures
// already decoded (BM_DrawScreen) and with every picture to decode (BM_DrawScreenAllToDecode,
// the picture cache emptied before each draw); and the first draw of a fresh `syw` process
// (BM_DrawScreenFirst, below). The floor is cairo filling the same surface once
// (BM_CairoFillFloor). Goals: a screen in 15 ms or less, the 100,000-line text under 50 ms, a
// first draw in 60 ms or less (Release build, one core); compare each to the floor as a ratio,
// run with --benchmark_repetitions and --benchmark_enable_random_interleaving.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SampleWorld.h"
#include "platform/base/Config.h"
#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/draw/PictureCache.h"
#include "platform/draw/Renderer.h"
#include "server/SampleService.h"
#include "server/ServiceStore.h"
#include "shell/YQAppLauncher.h"

namespace {

namespace fs = std::filesystem;

constexpr double kScale = 2;
constexpr int kLongTextLines = 100'000;
constexpr const char* kLongTextContent = "5101";

// The text of one of `sample`'s text contents becomes kLongTextLines lines.
bool giveLongText(sywservice::SampleService& service) {
  auto content = service.store().get("content", kLongTextContent);
  if (!content) return false;
  std::string text;
  for (int i = 1; i <= kLongTextLines; ++i)
    text += "第 " + std::to_string(i) + " 行：Tom 和妈妈一起读 Brown Bear。\n";
  (*content)["content"] = text;
  service.store().put("content", kLongTextContent, *content);
  return true;
}

// The application signed in as `sample` against the sample service, past the launch guide and
// the course map's guide, as a person walks there.
class DrawWorld {
 public:
  static DrawWorld& shared() {
    static DrawWorld* world = new DrawWorld();  // the application lives to the end
    return *world;
  }

  // Shows one of "course-map", "reading-circle", "content-detail", "long-text" (a text content
  // of kLongTextLines lines); false when it did not come.
  bool show(const std::string& screen) {
    if (screen == shown_) return true;
    // Back to the roots of the tabs, then along the way to the screen.
    while (run("back")) {
    }
    bool ok = true;
    if (screen == "course-map") {
      ok = run("tap 课堂") && run("wait 1");
    } else if (screen == "long-text") {
      ok =
          makeLongText() &&
          run("open-url syw://yw/content/detail?id=" + std::string(kLongTextContent) + "&type=5") &&
          run("wait 2");
    } else {
      ok = run("tap 发现") && run("tap 阅读圈") && run("wait 2");
      if (ok && screen == "content-detail") ok = run("tap 绘本导读第 6 期") && run("wait 2");
    }
    shown_ = ok ? screen : "";
    return ok;
  }

 private:
  bool makeLongText() { return giveLongText(*service_); }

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
BENCHMARK_CAPTURE(BM_DrawScreen, long_text, "long-text")->Unit(benchmark::kMillisecond);

// Every picture to decode in a process that has drawn before (its libraries loaded, its font
// open): the picture cache emptied before each draw.
void BM_DrawScreenAllToDecode(benchmark::State& state, const std::string& screen) {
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
BENCHMARK_CAPTURE(BM_DrawScreenAllToDecode, course_map, "course-map")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawScreenAllToDecode, reading_circle, "reading-circle")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawScreenAllToDecode, content_detail, "content-detail")
    ->Unit(benchmark::kMillisecond);

// The first picture of a process that has loaded nothing for drawing yet: the `syw` program
// (beside the benchmarks) started on a home where `sample` is signed in past the course map's
// guide and led to the screen, then ending without a picture, after one `screenshot` and after
// two. Differences of the processes' CPU time: "first_shot_cpu_ms", the first screenshot with
// all it loads (cairo, FreeType and what they pull in, the font, every picture decoded) and its
// PNG; "second_shot_cpu_ms", the same screenshot again (drawn warm, and its PNG); their
// difference "first_over_warm_cpu_ms" is what a first draw costs more than a warm one
// (BM_DrawScreen). "cpu_ms" is the process with one screenshot. Goal: a first draw in 60 ms or
// less.
class FirstDrawWorld {
 public:
  static FirstDrawWorld& shared() {
    static FirstDrawWorld world;
    return world;
  }

  samplebench::StartWorld start;
  fs::path signedIn;

 private:
  FirstDrawWorld() {
    signedIn = start.folder / "signed-in";
    samplebench::signInSample(start, signedIn);
    const fs::path guide = start.folder / "guide.txt";
    std::ofstream commands(guide);
    for (int i = 1; i <= 7; ++i) {
      commands << "tap classroom-course-map-guide" << i << "\n";
      if (i == 5) commands << "wait 1\n";
    }
    commands.close();
    samplebench::runProgram(samplebench::programPath(), signedIn, start.config, {"--interactive"},
                            guide);
    giveLongText(*start.service);
  }
};

void BM_DrawScreenFirst(benchmark::State& state, const std::string& way) {
  const fs::path program = samplebench::programPath();
  if (!fs::exists(program)) {
    state.SkipWithError("build the syw program first");
    return;
  }
  auto& world = FirstDrawWorld::shared();
  const std::string shot = "screenshot " + (world.start.folder / "first.png").string() + "\n";
  std::vector<fs::path> inputs;
  for (int shots = 0; shots <= 2; ++shots) {
    inputs.push_back(world.start.folder / ("shots-" + std::to_string(shots) + ".txt"));
    std::ofstream input(inputs.back());
    input << "wait 2\n" << way;
    for (int i = 0; i < shots; ++i) input << shot;
  }
  double seconds[3] = {0, 0, 0};
  for (auto _ : state) {
    for (int shots = 0; shots <= 2; ++shots) {
      state.PauseTiming();
      const fs::path home = world.start.folder / "first-home";
      fs::remove_all(home);
      fs::copy(world.signedIn, home, fs::copy_options::recursive);
      state.ResumeTiming();
      const auto usage = samplebench::runProgram(program, home, world.start.config,
                                                 {"--interactive"}, inputs[shots]);
      if (!usage.ok || usage.cairo != (shots > 0)) {
        state.SkipWithError("syw failed, or drew where it should not");
        return;
      }
      seconds[shots] += usage.cpuSeconds;
    }
  }
  if (state.iterations() == 0) return;
  const double ms = 1000 / static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = seconds[1] * ms;
  state.counters["first_shot_cpu_ms"] = (seconds[1] - seconds[0]) * ms;
  state.counters["second_shot_cpu_ms"] = (seconds[2] - seconds[1]) * ms;
  state.counters["first_over_warm_cpu_ms"] = (2 * seconds[1] - seconds[0] - seconds[2]) * ms;
}
BENCHMARK_CAPTURE(BM_DrawScreenFirst, course_map, "")->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK_CAPTURE(BM_DrawScreenFirst, reading_circle, "tap 发现\ntap 阅读圈\nwait 2\n")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK_CAPTURE(BM_DrawScreenFirst, content_detail,
                  "tap 发现\ntap 阅读圈\nwait 2\ntap 绘本导读第 6 期\nwait 2\n")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK_CAPTURE(BM_DrawScreenFirst, long_text,
                  "open-url syw://yw/content/detail?id=5101&type=5\nwait 2\n")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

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
