/*
 * Makes small synthetic movies for the movie tests. frame() and tone() build single buffers of
 * picture and sound, squareVideo() gives the encoder settings, and writeSquareMovie() feeds them
 * all through an AssetWriter and waits for the file to be finished. The picture and sound depend
 * only on the index or sample number, so tests can predict what a movie shows.
 */
#pragma once

#include <future>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/media/AffineTransform.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/SampleBuffer.h"

namespace movietest {

// The recorder's settings for a 480 × 480 movie.
inline platform::VideoSettings squareVideo() {
  platform::VideoSettings video;
  video.width = 480;
  video.height = 480;
  // Ten bits a second for each pixel of the frame: 480 × 480 × 10 = 2304000.
  video.averageBitRate = 480 * 480 * 10;
  video.expectedSourceFrameRate = 30;
  video.maxKeyFrameInterval = 30;
  video.profileLevel = "baseline";
  video.scalingMode = "aspect fill";
  return video;
}

// A camera-like frame: a moving gradient, 4 bytes a pixel.
inline platform::SampleBufferPtr frame(const platform::FormatDescriptionPtr& format, int index,
                                       double seconds) {
  const auto size = format->dimensions();
  // Widened before multiplying, so that the product is not computed in int.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size.width) * size.height * 4);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      auto* p = &pixels[(static_cast<std::size_t>(y) * size.width + x) * 4];
      // The cast wraps at 256, so the gradient repeats across the width. Each frame moves it 4
      // columns to the left, which makes neighbouring frames differ.
      p[0] = static_cast<std::uint8_t>(x + index * 4);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>((x + y) / 2);
      p[3] = 255;
    }
  }
  // On the 90000 scale a thirtieth of a second is exactly 3000 ticks.
  return platform::SampleBuffer::videoFrame(format, platform::MediaTime::seconds(seconds, 90000),
                                            platform::MediaTime::seconds(1.0 / 30, 90000),
                                            std::move(pixels));
}

inline platform::SampleBufferPtr tone(const platform::FormatDescriptionPtr& format,
                                      std::int64_t firstSample, int count) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(count) * 2);
  for (int i = 0; i < count; ++i) {
    // The phase comes from the absolute sample number, so consecutive buffers join into one
    // unbroken wave.
    const double t = static_cast<double>(firstSample + i) / 44100;
    samples[2 * i] = samples[2 * i + 1] =
        static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * t));
  }
  return platform::SampleBuffer::audio(format, {firstSample, 44100}, std::move(samples));
}

// Writes `seconds` of 640 × 480 frames at 30 a second and a tone into a 480 × 480 movie with
// the recorder's settings, turned a quarter; true when it completed.
inline bool writeSquareMovie(const std::filesystem::path& file, double seconds,
                             bool withSound = true) {
  using namespace platform;
  auto writer = AssetWriter::assetWriterWithURL(file, "mp4");
  if (!writer) return false;
  auto videoFormat = FormatDescription::video(640, 480);
  auto audioFormat = FormatDescription::audio(44100, 2);
  auto video = AssetWriterInput::videoInput(squareVideo(), videoFormat);
  video->setExpectsMediaDataInRealTime(true);
  video->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
  writer->addInput(video);
  std::shared_ptr<AssetWriterInput> audio;
  if (withSound) {
    audio = AssetWriterInput::audioInput(AudioSettings{}, audioFormat);
    writer->addInput(audio);
  }
  if (!writer->startWriting()) return false;
  // The source clock starts at 10 s instead of 0, so the movie has the right length only if the
  // writer takes this start off the buffers' times.
  writer->startSessionAtSourceTime(MediaTime::seconds(10, 90000));
  const int frames = static_cast<int>(seconds * 30);
  std::int64_t sample = 10 * 44100;
  for (int i = 0; i < frames; ++i) {
    const double at = 10 + i / 30.0;
    if (!video->appendSampleBuffer(frame(videoFormat, i, at))) return false;
    // Sound is kept up to the end of the current frame. After frame 0 it must reach (10 + 1/30) ×
    // 44100, about 442470, so two buffers of 1024 go in and sample stands at 443048. Without sound
    // audio is null, and withSound keeps the loop from touching it.
    while (withSound && sample < static_cast<std::int64_t>((at + 1 / 30.0) * 44100)) {
      if (!audio->appendSampleBuffer(tone(audioFormat, sample, 1024))) return false;
      sample += 1024;
    }
  }
  std::promise<void> done;
  writer->finishWritingWithCompletionHandler([&done] { done.set_value(); });
  done.get_future().get();
  return writer->status() == AssetWriter::Status::Completed;
}

}  // namespace movietest
