// Reading codes in camera frames: a scanner keeps up with the camera when one 1280 × 720 frame
// is read in under 30 ms (the counter "ms_per_frame" shows it against that goal).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/media/CameraScene.h"
#include "platform/media/CodeReader.h"
#include "platform/testing/MediaFixtures.h"

namespace {

using platform::MetadataObjectType;

// Every benchmark here asks for all seven types, so the reader's cost includes looking for the
// kinds that are not in the frame.
const std::vector<MetadataObjectType> kScannerTypes = {
    MetadataObjectType::QRCode, MetadataObjectType::EAN8,   MetadataObjectType::EAN13,
    MetadataObjectType::Code39, MetadataObjectType::Code93, MetadataObjectType::Code39Mod43,
    MetadataObjectType::Code128};

// A camera frame of the preset 1280 × 720 showing `format` (none: a page without a code).
std::vector<std::uint8_t> cameraFrame(const std::string& format, const std::string& text) {
  // The length of the format's name keeps the files apart: "QR" gives 2, "EAN-13" gives 6 and no
  // code gives 0.
  const auto file = std::filesystem::temp_directory_path() /
                    ("syw-bench-code-" + std::to_string(format.size()) + ".png");
  // The picture is upright, 720 wide and 1280 high, while the frame asked for is 1280 × 720. Both
  // boxes are centred: 160 + 400 + 160 and 100 + 520 + 100 make 720 across.
  platform::testing::MediaFixtures::writeCodePicture(
      file, 720, 1280, format, text,
      format == "QR" ? platform::testing::MediaFixtures::CodeBox{160, 440, 400, 400}
                     : platform::testing::MediaFixtures::CodeBox{100, 540, 520, 200});
  std::string error;
  auto scene = platform::CameraScene::open(file, error);
  std::filesystem::remove(file);
  return scene ? scene->nextFrame({1280, 720}) : platform::CameraScene::blackFrame({1280, 720});
}

void readFrames(benchmark::State& state, const std::string& format, const std::string& text,
                std::size_t expected) {
  // Made once before the loop, so drawing and opening the picture stay out of the timing.
  const auto frame = cameraFrame(format, text);
  const platform::NormalizedRect whole;
  for (auto _ : state) {
    auto found =
        platform::CodeReader::read(frame.data(), 1280, 720, 1280 * 4, whole, kScannerTypes);
    // Checked on each frame, so a fast time cannot come from a reader that missed the code or
    // found one too many.
    if (found.size() != expected) state.SkipWithError("the code was not read as expected");
    benchmark::DoNotOptimize(found);
  }
  // An inverted rate is time divided by the value: 100 frames in 2 s give 2 / 0.1 = 20 ms a frame.
  state.counters["ms_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReadQrCodePer720pFrame(benchmark::State& state) {
  readFrames(state, "QR", "https://www.syw.example/syw/channel/1", 1);
}
void BM_ReadIsbnPer720pFrame(benchmark::State& state) {
  readFrames(state, "EAN-13", "9787535342690", 1);
}
void BM_ReadFrameWithoutCodePer720pFrame(benchmark::State& state) { readFrames(state, "", "", 0); }

BENCHMARK(BM_ReadQrCodePer720pFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadIsbnPer720pFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFrameWithoutCodePer720pFrame)->Unit(benchmark::kMillisecond);

}  // namespace
