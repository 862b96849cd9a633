// Streaming a large media file through a network item against the plain download task, on the
// same file in the same run: the item should keep at least 0.8 of the download's pace, and its
// memory should not grow with the file (its bytes go to a temporary file).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "ProcessStatus.h"
#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/media/Player.h"
#include "platform/net/HttpSession.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/MediaFixtures.h"

namespace {

using platform::testing::FakeService;
using Clock = std::chrono::steady_clock;

// The clock starts before the request is built and stops after the completion handler has run. The
// handler works on this function's locals by reference, so the function must not return before it
// has finished.
double downloadSeconds(const std::string& url) {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  const auto start = Clock::now();
  platform::HttpSession::shared()
      ->downloadTask(platform::HttpRequest(url),
                     [&](const std::optional<std::filesystem::path>&, const platform::HttpResponse&,
                         const std::optional<platform::Error>&) {
                       // The lock is held through the notify: the waiter needs the same mutex to
                       // wake, so it cannot return and destroy the mutex and condition variable
                       // while the handler still uses them.
                       std::lock_guard lock(mutex);
                       finished = true;
                       done.notify_all();
                     })
      ->resume();
  std::unique_lock lock(mutex);
  // The predicate covers a download that ends before the wait begins; its notification would
  // otherwise be missed.
  done.wait(lock, [&] { return finished; });
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds until the item has every byte; nothing when it failed.
std::optional<double> itemSeconds(const std::string& url) {
  auto& queue = platform::MainQueue::shared();
  const auto start = Clock::now();
  auto item = platform::PlayerItem::withURL(url);
  auto player = platform::Player::withItem(item);
  const bool complete = queue.runUntil(
      [&] {
        return item->asset()->isComplete() ||
               item->status.get() == platform::PlayerItem::Status::Failed;
      },
      120);
  // The wait also ends when the item fails, so a true result alone does not mean that the bytes
  // arrived; the asset is asked once more.
  if (!complete || !item->asset()->isComplete()) return std::nullopt;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_NetworkItemAgainstDownload(benchmark::State& state) {
  const auto home = platform::Folders::makeTemporaryHome("syw-bench");
  platform::Folders::setHome(home);
  platform::MainQueue::shared().resetForTesting();
  // 16 kHz mono 16-bit: 32000 bytes a second.
  const auto mebibytes = state.range(0);
  // For the argument 64: 64 << 20 is 67108864 bytes, and divided by 32000 that gives about 2097
  // seconds of sound.
  const double seconds = static_cast<double>(mebibytes << 20) / 32000;
  platform::testing::MediaFixtures::writeWav(home / "long.wav", seconds, 16000, 1, 440, 0.3);
  FakeService service;
  {
    auto bytes = platform::testing::MediaFixtures::read(home / "long.wav");
    service.serveFile("/media/long.wav", std::move(bytes),
                      FakeService::FileOptions().withType("audio/wav"));
  }
  const auto url = service.url("/media/long.wav");
  const double size = static_cast<double>(std::filesystem::file_size(home / "long.wav"));

  double itemTotal = 0;
  double downloadTotal = 0;
  long peakGrowth = 0;
  for (auto _ : state) {
    downloadTotal += downloadSeconds(url);
    // VmHWM is the process's highest resident memory so far. Read after the download and before
    // the item, it leaves the download's own peak out; growth counts only where the item goes
    // beyond every earlier peak.
    const long before = ProcessStatus::kib("VmHWM");
    auto item = itemSeconds(url);
    if (!item) {
      state.SkipWithError("the item did not stream to its end");
      break;
    }
    itemTotal += *item;
    peakGrowth = std::max(peakGrowth, ProcessStatus::kib("VmHWM") - before);
    // Only the item's time is reported for the iteration, although the download runs inside the
    // same loop.
    state.SetIterationTime(*item);
  }
  const auto runs = static_cast<double>(state.iterations());
  // After an error on the first pass there may be no item time, and the divisions below need a
  // total above zero.
  if (runs > 0 && itemTotal > 0) {
    state.counters["item_MiB/s"] = size * runs / itemTotal / (1 << 20);
    state.counters["download_MiB/s"] = size * runs / downloadTotal / (1 << 20);
    // Both totals cover the same bytes, so the ratio of times turned over is the ratio of paces: 2
    // s for the download and 2.5 s for the item give 0.8.
    state.counters["item/download"] = downloadTotal / itemTotal;
    state.counters["peak_growth_MiB"] = static_cast<double>(peakGrowth) / 1024;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(size * runs));
  // With an error code, a failed removal of the folder does not throw.
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
}
BENCHMARK(BM_NetworkItemAgainstDownload)
    ->Arg(64)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
