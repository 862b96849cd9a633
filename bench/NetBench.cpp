// Speed of the HTTP client against a FakeService on loopback: many small JSON calls at once,
// and one large download to a temporary file.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "platform/base/Folders.h"
#include "platform/net/HttpSession.h"
#include "platform/testing/FakeService.h"

namespace {

using platform::testing::FakeAnswer;
using platform::testing::FakeService;

// Counts completions from the session's callback thread.
class Countdown {
 public:
  explicit Countdown(int count) : left_(count) {}
  void done() {
    std::lock_guard lock(mutex_);
    if (--left_ == 0) zero_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    zero_.wait(lock, [this] { return left_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable zero_;
  int left_;
};

// A home folder of the benchmark's own for the downloads' temporary files.
class BenchHome {
 public:
  BenchHome() : path_(platform::Folders::makeTemporaryHome("syw-bench")) {
    platform::Folders::setHome(path_);
  }
  ~BenchHome() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::filesystem::path path_;
};

void BM_SmallJsonCalls(benchmark::State& state) {
  BenchHome home;
  FakeService service;
  service.on("GET", "/syw/v2/babies/(\\d+)/coursemap",
             FakeAnswer::json({{"items", {{{"id", 1}, {"title", "Peppa"}}}}, {"next", "-1"}}));
  const int calls = static_cast<int>(state.range(0));
  auto session = platform::HttpSession::shared();
  int failures = 0;
  for (auto _ : state) {
    Countdown countdown(calls);
    for (int i = 0; i < calls; ++i) {
      platform::HttpRequest request(
          service.url("/syw/v2/babies/" + std::to_string(i) + "/coursemap"));
      request.setValue("application/json", "Content-Type");
      request.timeoutInterval = 30;
      session
          ->dataTask(request,
                     [&](const platform::HttpResponse& response, const std::string& body,
                         const std::optional<platform::Error>& error) {
                       if (error || response.statusCode != 200 || body.empty()) ++failures;
                       countdown.done();
                     })
          ->resume();
    }
    countdown.wait();
  }
  state.SetItemsProcessed(state.iterations() * calls);
  state.counters["failures"] = failures;
}
BENCHMARK(BM_SmallJsonCalls)->Arg(1)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_LargeDownload(benchmark::State& state) {
  BenchHome home;
  FakeService service;
  const auto size = static_cast<std::size_t>(state.range(0)) << 20;
  service.serveFile("/media/video.f30.mp4", std::string(size, 'v'),
                    FakeService::FileOptions().withType("video/mp4"));
  auto session = platform::HttpSession::shared();
  std::int64_t received = 0;
  for (auto _ : state) {
    Countdown countdown(1);
    session
        ->downloadTask(platform::HttpRequest(service.url("/media/video.f30.mp4")),
                       [&](const std::optional<std::filesystem::path>& location,
                           const platform::HttpResponse&, const std::optional<platform::Error>&) {
                         std::error_code ec;
                         if (location) received = std::filesystem::file_size(*location, ec);
                         countdown.done();
                       })
        ->resume();
    countdown.wait();
  }
  if (received != static_cast<std::int64_t>(size)) state.SkipWithError("short download");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_LargeDownload)->Arg(64)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
