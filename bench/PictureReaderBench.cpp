// Each picture reader reading a large picture at the sizes the painter asks for most (an avatar,
// a half and a whole phone screen, a full-screen square cover, the largest it draws, sizes of
// other shapes): an
// 8192 × 8192 picture made here of each kind (PNG plain and Adam7-interlaced, baseline JPEG,
// GIF, BMP). Counters: `peak_mib`, the most the process's resident memory rose above where it
// stood before the read (freed memory handed back and the high-water mark reset first);
// `width` and `height`, the picture read. The readers alone, no drawing.
//
//     build/release/bench/syw_bench --benchmark_filter=PictureReader
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <png.h>

#include "ProcessStatus.h"
#include "platform/media/BmpPicture.h"
#include "platform/media/GifPicture.h"
#include "platform/media/JpegPicture.h"
#include "platform/media/PngPicture.h"
#include "platform/testing/MediaFixtures.h"

namespace {

using platform::DecodedImage;
using platform::PictureSize;

constexpr int kSide = 8192;

// A picture with detail everywhere, so that its data compresses as a photo's or a drawing's
// might: colour (x, y) as red, green, blue; alpha opaque.
std::uint8_t redAt(int x, int y) { return static_cast<std::uint8_t>((x * 7) ^ (y * 3)); }
std::uint8_t greenAt(int x, int y) { return static_cast<std::uint8_t>((x + y) / 32); }
std::uint8_t blueAt(int x, int y) { return static_cast<std::uint8_t>((x / 64) * (y / 64)); }

std::string pngOf(bool interlaced) {
  platform::testing::MediaFixtures::PngWriting how;
  how.interlaced = interlaced;
  how.compressionLevel = 1;
  return platform::testing::MediaFixtures::png(kSide, kSide, how, [](int y, std::uint8_t* row) {
    for (int x = 0; x < kSide; ++x) {
      png_byte* p = row + static_cast<std::size_t>(x) * 4;
      p[0] = redAt(x, y), p[1] = greenAt(x, y), p[2] = blueAt(x, y), p[3] = 0xFF;
    }
  });
}

std::string jpegOf() {
  platform::testing::MediaFixtures::JpegWriting how;
  how.quality = 85;
  return platform::testing::MediaFixtures::jpeg(kSide, kSide, how, [](int y, JSAMPLE* row) {
    for (int x = 0; x < kSide; ++x) {
      row[x * 3] = redAt(x, y), row[x * 3 + 1] = greenAt(x, y), row[x * 3 + 2] = blueAt(x, y);
    }
  });
}

std::string gifOf() {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(
      &out,
      [](GifFileType* file, const GifByteType* data, int length) {
        static_cast<std::string*>(file->UserData)
            ->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
        return length;
      },
      &error);
  std::vector<GifColorType> colours(256);
  for (int i = 0; i < 256; ++i) {
    colours[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i),
                  static_cast<GifByteType>(i / 2)};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  EGifPutScreenDesc(gif, kSide, kSide, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr);
  std::vector<GifPixelType> row(kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) row[x] = redAt(x, y);
    EGifPutLine(gif, row.data(), kSide);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

std::string littleEndian(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

// A 24-bit BMP, bottom row first.
std::string bmpOf() {
  const std::uint32_t rowBytes = kSide * 3;
  std::string bmp = "BM" + littleEndian(0, 4) + littleEndian(0, 4) + littleEndian(54, 4) +
                    littleEndian(40, 4) + littleEndian(kSide, 4) + littleEndian(kSide, 4) +
                    littleEndian(1, 2) + littleEndian(24, 2) + std::string(24, '\0');
  bmp.reserve(bmp.size() + static_cast<std::size_t>(rowBytes) * kSide);
  for (int y = kSide - 1; y >= 0; --y) {
    for (int x = 0; x < kSide; ++x) {
      bmp += static_cast<char>(blueAt(x, y));
      bmp += static_cast<char>(greenAt(x, y));
      bmp += static_cast<char>(redAt(x, y));
    }
  }
  return bmp;
}

using Reader = std::optional<DecodedImage> (*)(std::string_view, PictureSize);

struct Kind {
  const char* name;
  Reader read;
  std::function<std::string()> make;
};

const Kind kKinds[] = {
    {"png", platform::PngPicture::decode, [] { return pngOf(false); }},
    {"png_interlaced", platform::PngPicture::decode, [] { return pngOf(true); }},
    {"jpeg", platform::JpegPicture::decode, jpegOf},
    {"gif", platform::GifPicture::decode, gifOf},
    {"bmp", platform::BmpPicture::decode, bmpOf},
};

// Image views stretch: each side is read on its own, so the sizes are of any shape (a whole
// phone screen at 3×, a cover half the picture's width).
const PictureSize kSizes[] = {{60, 60},     {375, 667},   {750, 1334}, {1334, 1334},
                              {4095, 4095}, {1125, 2436}, {4096, 8192}};

void BM_PictureReader(benchmark::State& state, std::size_t kindIndex, PictureSize within) {
  // Each picture made once, when first read.
  static std::vector<std::string> made(std::size(kKinds));
  const Kind& kind = kKinds[kindIndex];
  std::string& bytes = made[kindIndex];
  if (bytes.empty()) bytes = kind.make();
  double peak = 0;
  PictureSize read;
  for (auto _ : state) {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = ProcessStatus::kib("VmRSS");
    auto picture = kind.read(bytes, within);
    peak = std::max(peak, static_cast<double>(ProcessStatus::kib("VmHWM") - before) / 1024);
    if (!picture) {
      state.SkipWithError("the picture was not read");
      return;
    }
    read = {picture->width, picture->height};
    benchmark::DoNotOptimize(picture->pixels.data());
  }
  state.counters["peak_mib"] = peak;
  state.counters["width"] = read.width;
  state.counters["height"] = read.height;
}

const bool kRegistered = [] {
  for (std::size_t k = 0; k < std::size(kKinds); ++k) {
    const Kind& kind = kKinds[k];
    for (const auto& within : kSizes) {
      const std::string name = std::string("BM_PictureReader/") + kind.name + "/" +
                               std::to_string(within.width) + "x" + std::to_string(within.height);
      benchmark::RegisterBenchmark(name.c_str(), BM_PictureReader, k, within)
          ->Unit(benchmark::kMillisecond)
          ->MeasureProcessCPUTime()
          ->UseRealTime();
    }
  }
  return true;
}();

}  // namespace
