// The audio recorder's MP3 converter against LAME's library on the same PCM in the same run:
// a finished take of 20 s (44.1 kHz stereo 16-bit after a 4096-byte header) encoded whole, with
// the same settings and the same blocks, so both write the same bytes. Goal: the converter at
// least 0.95 of the library's pace (compare bytes_per_second; run with repetitions and random
// interleaving).
#include <benchmark/benchmark.h>
#include <lame/lame.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Folders.h"
#include "publish/YQRecordAudioMp3Converter.h"

namespace {

namespace fs = std::filesystem;
using Converter = YQRecordAudioMp3Converter;

constexpr int kSeconds = 20;
constexpr int kRate = 44100;

// The recorder's file of one take: a header, then a tone with some noise on both channels.
struct Take {
  Take() : folder(platform::Folders::makeTemporaryHome("syw-mp3-bench")) {
    pcm = folder / "DiaryAudioFile.caf";
    std::ofstream out(pcm, std::ios::binary);
    const std::string header(Converter::kHeaderBytes, '\0');
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    std::vector<short> samples(static_cast<std::size_t>(kRate) * kSeconds * 2);
    unsigned noise = 1;
    for (std::size_t i = 0; i < samples.size(); i += 2) {
      noise = noise * 1103515245u + 12345u;
      const double t = static_cast<double>(i / 2) / kRate;
      const double tone = 8000 * std::sin(2 * M_PI * 440 * t) + 3000 * std::sin(2 * M_PI * 660 * t);
      samples[i] = static_cast<short>(tone + static_cast<int>(noise >> 20) - 2048);
      samples[i + 1] = static_cast<short>(tone * 0.8);
    }
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * sizeof(short)));
  }
  ~Take() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  std::int64_t pcmBytes() const {
    return static_cast<std::int64_t>(fs::file_size(pcm)) - Converter::kHeaderBytes;
  }

  fs::path folder;
  fs::path pcm;
};

Take& take() {
  static Take shared;
  return shared;
}

// The converter as the recorder runs it, after the stop signal: everything left in one pass.
void BM_RecorderMp3Converter(benchmark::State& state) {
  auto& t = take();
  const fs::path mp3 = t.folder / "converter.mp3";
  for (auto _ : state) {
    auto converter = std::make_shared<Converter>(t.pcm, mp3);
    converter->isStopRecord = true;
    converter->start();
    while (!converter->isFinishConvert) std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (!converter->succeeded()) state.SkipWithError("the converter failed");
  }
  state.SetBytesProcessed(state.iterations() * t.pcmBytes());
  state.counters["mp3_bytes"] = static_cast<double>(fs::file_size(mp3));
}

// The library alone: the same settings, blocks of the same size, the same output buffer.
void BM_LameLibrary(benchmark::State& state) {
  auto& t = take();
  const fs::path mp3 = t.folder / "library.mp3";
  for (auto _ : state) {
    std::FILE* in = std::fopen(t.pcm.c_str(), "rb");
    std::FILE* out = std::fopen(mp3.c_str(), "wb");
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, kRate);
    lame_set_num_channels(lame, 2);
    lame_set_VBR(lame, vbr_default);
    lame_init_params(lame);
    std::fseek(in, Converter::kHeaderBytes, SEEK_SET);
    std::vector<short> samples(Converter::kFramesPerBlock * 2);
    std::vector<unsigned char> encoded(Converter::kOutputBytes);
    for (;;) {
      const auto frames =
          std::fread(samples.data(), Converter::kBytesPerFrame, Converter::kFramesPerBlock, in);
      if (frames == 0) break;
      const int bytes = lame_encode_buffer_interleaved(
          lame, samples.data(), static_cast<int>(frames), encoded.data(), Converter::kOutputBytes);
      std::fwrite(encoded.data(), 1, static_cast<std::size_t>(bytes), out);
    }
    const int bytes = lame_encode_flush(lame, encoded.data(), Converter::kOutputBytes);
    std::fwrite(encoded.data(), 1, static_cast<std::size_t>(bytes), out);
    lame_close(lame);
    std::fclose(out);
    std::fclose(in);
  }
  state.SetBytesProcessed(state.iterations() * t.pcmBytes());
  state.counters["mp3_bytes"] = static_cast<double>(fs::file_size(mp3));
}

BENCHMARK(BM_RecorderMp3Converter)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LameLibrary)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
