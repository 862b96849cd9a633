// Pictures from outside as a comment's avatar (30 × 30 points at scale 2, round), each drawn the
// first time through a renderer of its own (and a list of eight of the largest the readers still
// draw, below): the pictures that broke the program
// (fuzz/seeds/picture/, as they came from the network) against a normal 96 × 96 PNG avatar.
// Counters: `peak_mib`, the most the process's resident memory rose above where it stood before
// the drawing (its high-water mark reset first); `ffmpeg_loaded`, 1 once an FFmpeg library is
// mapped into the process; `drawn`, 1 when the picture was read and drawn, 0 when it was
// refused (a placeholder). Goal: no picture costs more than 16 MiB or 100 ms more than the
// normal avatar, and none loads FFmpeg.
//
//     build/release/bench/syw_bench --benchmark_filter=Avatar
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ProcessStatus.h"
#include "platform/draw/PictureCache.h"
#include "platform/draw/PngEncoder.h"
#include "platform/draw/Renderer.h"
#include "platform/draw/RgbaPicture.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSeeds = fs::path(SYW_SOURCE_DIR) / "fuzz/seeds/picture";

bool ffmpegLoaded() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find("libavcodec") != std::string::npos ||
        line.find("libavformat") != std::string::npos ||
        line.find("libswscale") != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::string normalAvatar() {
  platform::RgbaPicture picture{96, 96, std::vector<std::uint8_t>(96 * 96 * 4)};
  for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
    picture.pixels[i] = static_cast<std::uint8_t>(i / 4 % 96 * 2);
    picture.pixels[i + 1] = 160;
    picture.pixels[i + 2] = static_cast<std::uint8_t>(i / 4 / 96 * 2);
    picture.pixels[i + 3] = 255;
  }
  return *platform::PngEncoder::encode(picture, 6);
}

void BM_AvatarFirstDraw(benchmark::State& state, const std::string& file) {
  std::string bytes;
  if (file.empty()) {
    bytes = normalAvatar();
  } else {
    std::ifstream in(kSeeds / file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (bytes.empty()) {
      state.SkipWithError(("cannot read " + (kSeeds / file).string()).c_str());
      return;
    }
  }
  // cairo and the font loaded once, as in a program that has drawn before.
  {
    platform::PictureCache cache;
    platform::Renderer renderer{cache};
    auto warm = std::make_shared<platform::ImageView>(platform::Image::fromData(normalAvatar()));
    warm->setFrame({0, 0, 30, 30});
    renderer.drawView(*warm, 2);
  }
  double peak = 0;
  bool drawn = false;
  for (auto _ : state) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = ProcessStatus::kib("VmRSS");
    platform::PictureCache cache;
    platform::Renderer renderer{cache};
    auto image = platform::Image::fromData(bytes);
    auto avatar = std::make_shared<platform::ImageView>(image);
    avatar->setFrame({0, 0, 30, 30});
    avatar->layer().setCornerRadius(15);
    avatar->setClipsToBounds(true);
    benchmark::DoNotOptimize(renderer.drawView(*avatar, 2));
    peak = std::max(peak, static_cast<double>(ProcessStatus::kib("VmHWM") - before) / 1024);
    // A refusal is remembered without a surface (an image whose header is refused is none).
    drawn = image && cache.find("data:" + std::to_string(image->sourceId())) != nullptr;
  }
  state.counters["peak_mib"] = peak;
  state.counters["ffmpeg_loaded"] = ffmpegLoaded() ? 1 : 0;
  state.counters["drawn"] = drawn ? 1 : 0;
}

// The normal avatar first (no file), then each picture that broke the program.
const struct {
  const char* name;
  const char* file;
} kAvatars[] = {
    {"normal_png_96", ""},
    {"bmp_rle8_8192", "picture-bmp-rle8-8192x8192.bmp"},
    {"gif_huge_screen_88_bytes", "picture-gif-huge-screen.gif"},
    {"gif_offset_screen_47_bytes", "picture-gif-offset-screen-126468x440-slow.gif"},
    {"gif_8192", "picture-gif-8192x8192.gif"},
    {"png_8192_interlaced", "picture-png-8192x8192-interlaced.png"},
    {"png_8192", "picture-png-8192x8192-avatar-crashes-drawing.png"},
    {"png_thin_8192x1", "picture-thin-8192x1.png"},
    {"png_thin_640x9", "picture-thin-png-640x9-fit-367x2-gives-107x2.png"},
    {"gif_thin_640x9", "picture-thin-gif-640x9-fit-367x2-gives-107x2.gif"},
    {"jpeg_thin_2262x5", "picture-thin-jpeg-2262x5-near-385x1-gives-283x1.jpg"},
    {"jpeg_1x4", "picture-jpeg-1x4-sws-overflow.jpg"},
    {"jpeg_5x4", "picture-jpeg-5x4-sws-overflow.jpg"},
    {"jpeg_huffman_overflow", "picture-jpeg-huffman-overflow.jpg"},
    {"jpeg_dht_before_frame", "picture-jpeg-dht-before-frame.jpg"},
    {"pgm16", "picture-pgm16-overflow.pgm"},
    {"png_text_chunk_2gib", "picture-png-text-chunk-2GiB-header.png"},
    {"png_ztxt_chunk_1gib", "picture-png-ztxt-chunk-1GiB-header.png"},
    {"png_thin_33554432x2", "picture-thin-png-33554432x2-read-whole.png"},
    {"png_thin_interlaced_33554432x2", "picture-thin-png-interlaced-33554432x2.png"},
    {"png_thin_2x1048576", "picture-thin-png-2x1048576.png"},
    {"bmp_thin_rle8_2097152x2", "picture-thin-bmp-rle8-2097152x2.bmp"},
    {"bmp_thin_rle8_1048576x1", "picture-thin-bmp-rle8-1048576x1.bmp"},
    {"jpeg_progressive_8192", "picture-jpeg-progressive-8192x8192-190MB.jpg"},
    {"png_1x1_stream_of_2gib", "picture-png-1x1-stream-inflates-2GiB.png"},
    {"jpeg_progressive_256_scans", "picture-jpeg-progressive-6144x6144-256-scans.jpg"},
};

const bool kRegistered = [] {
  for (const auto& avatar : kAvatars) {
    benchmark::RegisterBenchmark((std::string("BM_AvatarFirstDraw/") + avatar.name).c_str(),
                                 BM_AvatarFirstDraw, std::string(avatar.file))
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

// A PNG made here of `width` × `height`, 8 or 16 bits a sample of RGBA, with detail everywhere
// (its rows compress as a drawing's might, and libpng's writer picks their filters).
std::string detailedPng(int width, int height, int depth) {
  platform::testing::MediaFixtures::PngWriting how;
  how.depth = depth;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4 * depth / 8;
  return platform::testing::MediaFixtures::png(
      width, height, how, [rowBytes](int y, std::uint8_t* row) {
        for (std::size_t i = 0; i < rowBytes; ++i) {
          row[i] = static_cast<png_byte>(((i * 7) ^ (y * 3u)) + (i / 64) * (y / 64u));
        }
      });
}

// A comment list's eight avatars, each a picture of its own (no read shared), drawn the first
// time by one renderer, as a screenshot draws them: the largest pictures the PNG reader still
// draws (the tallest, 64 × 1,048,576 of 8-bit RGBA; the largest square, 8192 × 8192) and the
// 16-bit one of the tallest shape it refuses (it took about a second each) against normal
// avatars. Counters: `drawn`, how many of the eight were read and drawn.
void BM_AvatarListFirstDraw(benchmark::State& state, const std::string& name,
                            const std::function<std::string()>& make) {
  // Each picture made once, when first drawn.
  static std::map<std::string, std::string> made;
  if (!made.count(name)) made[name] = make();
  const std::string& bytes = made[name];
  int drawn = 0;
  for (auto _ : state) {
    platform::PictureCache cache;
    platform::Renderer renderer{cache};
    auto list = std::make_shared<platform::View>();
    list->setFrame({0, 0, 30, 8 * 40});
    std::vector<std::shared_ptr<const platform::Image>> images;
    for (int i = 0; i < 8; ++i) {
      images.push_back(platform::Image::fromData(bytes));
      auto avatar = std::make_shared<platform::ImageView>(images.back());
      avatar->setFrame({0, 40.0 * i, 30, 30});
      list->addSubview(avatar);
    }
    benchmark::DoNotOptimize(renderer.drawView(*list, 2));
    drawn = 0;
    for (const auto& image : images) {
      drawn += image && cache.find("data:" + std::to_string(image->sourceId())) != nullptr;
    }
  }
  state.counters["drawn"] = drawn;
}

const bool kListsRegistered = [] {
  const std::pair<const char*, std::function<std::string()>> lists[] = {
      {"normal_png_96", normalAvatar},
      {"png_tallest_drawn_64x1048576_rgba8", [] { return detailedPng(64, 1048576, 8); }},
      {"png_largest_drawn_8192x8192_rgba8", [] { return detailedPng(8192, 8192, 8); }},
      {"png_refused_64x1048576_rgba16", [] { return detailedPng(64, 1048576, 16); }},
  };
  for (const auto& [name, make] : lists) {
    benchmark::RegisterBenchmark((std::string("BM_AvatarListFirstDraw/") + name).c_str(),
                                 BM_AvatarListFirstDraw, std::string(name), make)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  return true;
}();

}  // namespace
