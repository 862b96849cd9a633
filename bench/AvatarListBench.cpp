// A comment list's 20 avatars, each at an address of its own, downloaded by the image loader
// from a server on loopback (one that sends them without copying them), kept to its disk cache
// and drawn once as a screenshot draws them (30 × 30 points at scale 2): small avatars against
// avatars of 26 MB, refused from their headers or drawn. Counter `peak_mib`: the most the
// process's resident memory rose above where it stood before the list was given its addresses
// (its high-water mark reset first); `drawn`, how many avatars were read and drawn. Goal: the
// avatars of 26 MB within 64 MiB of the small ones.
//
//     build/release/bench/syw_bench --benchmark_filter=AvatarList
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ProcessStatus.h"
#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/draw/PictureCache.h"
#include "platform/draw/PngEncoder.h"
#include "platform/draw/Renderer.h"
#include "platform/draw/RgbaPicture.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace {

constexpr int kAvatars = 20;
constexpr std::size_t kLarge = std::size_t{26} << 20;

std::string bigEndian(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

// A normal avatar: a 96 × 96 PNG.
std::string smallAvatar() {
  platform::RgbaPicture picture{96, 96, std::vector<std::uint8_t>(96 * 96 * 4, 0xA0)};
  return *platform::PngEncoder::encode(picture, 6);
}

// 26 MB whose header claims a 16-bit RGBA PNG of 64 × 1,048,576 (512 MiB of rows as stored,
// refused from the header, as the finding's avatars were).
std::string refusedAvatar() {
  platform::testing::MediaFixtures::PngWriting how;
  how.depth = 16;
  std::string png = platform::testing::MediaFixtures::png(
      64, 1, how, [](int, std::uint8_t* row) { std::fill(row, row + 64 * 8, 0x80); });
  // The height as claimed, and the header's checksum with it.
  png.replace(20, 4, bigEndian(1u << 20));
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
  png.replace(29, 4, bigEndian(static_cast<std::uint32_t>(crc)));
  return png + std::string(kLarge - png.size(), '\0');
}

// A drawn avatar of 26 MB: a PNG of 4096 × 1,600 of noise (it does not compress).
std::string drawnAvatar() {
  platform::testing::MediaFixtures::PngWriting how;
  how.compressionLevel = 1;
  std::uint32_t seed = 12345;
  return platform::testing::MediaFixtures::png(4096, 1600, how, [&seed](int, std::uint8_t* row) {
    for (int i = 0; i < 4096 * 4; ++i) {
      seed = seed * 1664525u + 1013904223u;
      row[i] = static_cast<std::uint8_t>(seed >> 24);
    }
  });
}

// Serves one picture at every address under /avatars/, from the one buffer.
class AvatarServer {
 public:
  explicit AvatarServer(std::string bytes) : bytes_(std::move(bytes)) {
    server_.Get("/avatars/(.*)", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(
          bytes_.size(), "image/png",
          [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(bytes_.data() + offset, length);
          });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Bound already: connections wait for the listening thread.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~AvatarServer() {
    server_.stop();
    thread_.join();
  }
  std::string url(int i) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/avatars/" + std::to_string(i) + ".png";
  }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

void BM_AvatarListDownloaded(benchmark::State& state, const std::function<std::string()>& make) {
  const auto home = platform::Folders::makeTemporaryHome("syw-avatar-list-bench");
  platform::Folders::setHome(home);
  auto& queue = platform::MainQueue::shared();
  queue.useRealClock();
  AvatarServer server(make());
  auto& loader = platform::ImageLoader::shared();
  // cairo, the font and the network loaded once, as in a program that has drawn before.
  {
    platform::PictureCache cache;
    platform::Renderer renderer{cache};
    auto warm = std::make_shared<platform::ImageView>();
    warm->setFrame({0, 0, 30, 30});
    loader.setImage(warm, server.url(-1));
    queue.runUntil([&] { return loader.runningCount() == 0; }, 600);
    renderer.drawView(*warm, 2);
  }
  double peak = 0;
  int drawn = 0;
  int round = 0;
  for (auto _ : state) {
    loader.clearMemory();
    std::filesystem::remove_all(loader.diskCachePath());
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = ProcessStatus::kib("VmRSS");
    {
      platform::PictureCache cache;
      platform::Renderer renderer{cache};
      auto list = std::make_shared<platform::View>();
      list->setFrame({0, 0, 30, kAvatars * 40});
      std::vector<std::shared_ptr<platform::ImageView>> avatars;
      for (int i = 0; i < kAvatars; ++i) {
        avatars.push_back(std::make_shared<platform::ImageView>());
        avatars.back()->setFrame({0, 40.0 * i, 30, 30});
        list->addSubview(avatars.back());
        loader.setImage(avatars.back(), server.url(round * kAvatars + i));
      }
      queue.runUntil([&] { return loader.runningCount() == 0; }, 600);
      benchmark::DoNotOptimize(renderer.drawView(*list, 2));
      drawn = 0;
      for (const auto& avatar : avatars) {
        const auto image = avatar->image();
        drawn += image && cache.find("data:" + std::to_string(image->sourceId())) != nullptr;
      }
    }
    peak = std::max(peak, static_cast<double>(ProcessStatus::kib("VmHWM") - before) / 1024);
    ++round;
  }
  state.counters["peak_mib"] = peak;
  state.counters["drawn"] = drawn;
  state.counters["avatar_mb"] = static_cast<double>(server.size()) / 1e6;
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
}

const bool kRegistered = [] {
  const std::pair<const char*, std::function<std::string()>> kinds[] = {
      {"small_png_96", smallAvatar},
      {"refused_from_header_26mb", refusedAvatar},
      {"drawn_26mb", drawnAvatar},
  };
  for (const auto& [name, make] : kinds) {
    benchmark::RegisterBenchmark((std::string("BM_AvatarListDownloaded/") + name).c_str(),
                                 BM_AvatarListDownloaded, make)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
  }
  return true;
}();

}  // namespace
