// Writing the video recorder's movie and exporting it: 10 s of 480 × 480 at 30 frames a second
// (with sound) should be written at least 3 times faster than real time on one core
// ("times_real_time" ≥ 3); the export's pace is shown the same way.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <numbers>

#include "platform/media/AssetWriter.h"
#include "platform/media/ExportSession.h"
#include "platform/media/MovieAsset.h"

namespace {

using namespace platform;

// The frame count, the sample count and the two speed counters derive from this: 300 frames and
// 441000 samples for each channel.
constexpr double kSeconds = 10;

std::filesystem::path scratch(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("syw-bench-" + name);
}

// The capture session's 480 × 360 frames and 1024-sample sound buffers, made once.
struct Source {
  FormatDescriptionPtr videoFormat = FormatDescription::video(480, 360);
  FormatDescriptionPtr audioFormat = FormatDescription::audio(44100, 2);
  std::vector<SampleBufferPtr> frames;
  std::vector<SampleBufferPtr> sound;
  Source() {
    for (int i = 0; i < static_cast<int>(kSeconds * 30); ++i) {
      std::vector<std::uint8_t> pixels(480 * 360 * 4);
      for (int y = 0; y < 360; ++y) {
        for (int x = 0; x < 480; ++x) {
          auto* p = &pixels[(y * 480 + x) * 4];
          // The casts keep the low eight bits, so the gradients wrap: x = 200 in frame 20 gives
          // 260, stored as 4. Adding the frame number shifts the picture from frame to frame, so
          // that consecutive frames differ.
          p[0] = static_cast<std::uint8_t>(x + i * 3);
          p[1] = static_cast<std::uint8_t>(y + i);
          p[2] = static_cast<std::uint8_t>((x * y) >> 8);
          p[3] = 255;
        }
      }
      // At 90000 ticks a second a frame lasts 3000 ticks, a whole number, so frame 2 belongs at
      // tick 6000.
      frames.push_back(SampleBuffer::videoFrame(videoFormat, MediaTime::seconds(i / 30.0, 90000),
                                                MediaTime::seconds(1 / 30.0, 90000),
                                                std::move(pixels)));
    }
    // Steps of 1024 over 441000 samples make 431 buffers. The last starts at sample 440320 and is
    // full length too, so it reaches 344 samples past the ten seconds.
    for (std::int64_t at = 0; at < static_cast<std::int64_t>(kSeconds * 44100); at += 1024) {
      std::vector<std::int16_t> samples(2048);
      for (int i = 0; i < 1024; ++i) {
        // The phase comes from the position in the whole take, not in the buffer, which keeps the
        // tone unbroken across buffer edges. Left and right get the same value.
        samples[2 * i] = samples[2 * i + 1] = static_cast<std::int16_t>(
            8000 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(at + i) / 44100));
      }
      sound.push_back(SampleBuffer::audio(audioFormat, {at, 44100}, std::move(samples)));
    }
  }
};

// Built on the first call and then shared by both benchmarks; callers get a reference to data that
// lives until the program ends.
const Source& source() {
  static const Source made;
  return made;
}

// Writes the whole movie to the given path, replacing a file already there, and returns true only
// if the writer ends as completed. Both benchmarks use it: one times it, the other needs its
// result as input.
bool writeMovie(const std::filesystem::path& file) {
  std::filesystem::remove(file);
  auto writer = AssetWriter::assetWriterWithURL(file, "mp4");
  VideoSettings video;
  video.width = video.height = 480;
  // Ten bits for each output pixel each second: 2304000 bits a second.
  video.averageBitRate = 480 * 480 * 10;
  auto videoInput = AssetWriterInput::videoInput(video, source().videoFormat);
  videoInput->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
  auto audioInput = AssetWriterInput::audioInput(AudioSettings{}, source().audioFormat);
  writer->addInput(videoInput);
  writer->addInput(audioInput);
  if (!writer->startWriting()) return false;
  // Zero matches the time of the first frame and of the first sound buffer.
  writer->startSessionAtSourceTime({0, 90000});
  std::size_t sound = 0;
  for (const auto& frame : source().frames) {
    videoInput->appendSampleBuffer(frame);
    // Sound follows the pictures in time order: after each frame go the buffers that start before
    // it. Frame 0 at 0 s brings none; frame 1 at 0.033 s brings those at 0 and 0.023 s.
    while (sound < source().sound.size() &&
           source().sound[sound]->presentationTime() < frame->presentationTime()) {
      audioInput->appendSampleBuffer(source().sound[sound++]);
    }
  }
  std::promise<void> done;
  writer->finishWritingWithCompletionHandler([&done] { done.set_value(); });
  // The handler refers to the local promise, so the function stays here until it has been called;
  // the status is read only after that.
  done.get_future().wait();
  return writer->status() == AssetWriter::Status::Completed;
}

void BM_WriteTenSecondsOf480SquareVideo(benchmark::State& state) {
  // Makes the frames and sound before the loop, so that the first timed pass does not include
  // building them.
  source();
  const auto file = scratch("write.mp4");
  for (auto _ : state) {
    if (!writeMovie(file)) state.SkipWithError("the movie was not written");
  }
  // A rate counter is divided by the elapsed time: four movies of 10 s written in 8 s show as 5.
  state.counters["times_real_time"] = benchmark::Counter(
      kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  std::filesystem::remove(file);
}

void BM_ExportTenSecondsAtMediumQuality(benchmark::State& state) {
  const auto original = scratch("original.mp4");
  // The movie to export is written once, outside the timed loop; without it there is nothing to
  // measure, so the benchmark ends here.
  if (!writeMovie(original)) {
    state.SkipWithError("no movie to export");
    return;
  }
  const auto exported = scratch("exported.mp4");
  for (auto _ : state) {
    // Each pass writes to the same path, so the previous pass's movie is removed first.
    std::filesystem::remove(exported);
    auto session = ExportSession::exportSessionWithAsset(MovieAsset::assetWithURL(original),
                                                         ExportSession::kPresetMediumQuality);
    session->setOutputURL(exported);
    session->setShouldOptimizeForNetworkUse(true);
    std::promise<void> done;
    session->exportAsynchronouslyWithCompletionHandler([&done] { done.set_value(); });
    done.get_future().wait();
    if (session->status() != ExportSession::Status::Completed) {
      state.SkipWithError("the export failed");
    }
  }
  state.counters["times_real_time"] = benchmark::Counter(
      kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  std::filesystem::remove(original);
  std::filesystem::remove(exported);
}

// This thread sleeps while it waits for the completion handlers, and its CPU time would leave that
// wait out; real time includes it.
BENCHMARK(BM_WriteTenSecondsOf480SquareVideo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportTenSecondsAtMediumQuality)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
