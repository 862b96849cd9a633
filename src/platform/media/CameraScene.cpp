/*
 * Turns one picture or video file into a stream of BGRA camera frames through FFmpeg. open()
 * checks the file step by step and finishes by decoding the first picture, so frame_ is filled
 * before anyone asks for a frame. nextFrame() then renders frame_ to the size asked for and calls
 * decodeNext() to fetch the following picture, which starts the file over at its end. Still scenes
 * skip that second step and keep one rendered buffer per size. nextFrame() holds mutex_
 * throughout, because the decoder, frame_ and the cache are shared between calls.
 */
#include "platform/media/CameraScene.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/media/PixelConversion.h"

namespace platform {

std::shared_ptr<CameraScene> CameraScene::open(const std::filesystem::path& file,
                                               std::string& error) {
  av_log_set_level(AV_LOG_QUIET);
  // The constructor is private, so std::make_shared cannot reach it. From here on each early
  // return drops this pointer, and the destructor frees whatever was allocated so far.
  std::shared_ptr<CameraScene> scene(new CameraScene());
  scene->file_ = file;
  if (!std::filesystem::is_regular_file(file)) {
    error = "no file " + file.string();
    return nullptr;
  }
  if (avformat_open_input(&scene->format_, file.c_str(), nullptr, nullptr) < 0 ||
      !findStreamInfo(scene->format_)) {
    error = file.filename().string() + " is no picture or video";
    return nullptr;
  }
  const AVCodec* codec = nullptr;
  scene->stream_ = av_find_best_stream(scene->format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (scene->stream_ < 0 || !codec) {
    error = file.filename().string() + " is no picture or video";
    return nullptr;
  }
  const auto* stream = scene->format_->streams[scene->stream_];
  const auto* parameters = stream->codecpar;
  if (parameters->width <= 0 || parameters->height <= 0) {
    error = file.filename().string() + " is no picture or video";
    return nullptr;
  }
  // Widened to 64 bits before multiplying: 100000 × 100000 would overflow an int. The limit itself
  // is 67,108,864 pixels, and a picture of exactly that many still passes.
  if (static_cast<std::int64_t>(parameters->width) * parameters->height > kMaxPixels) {
    error = file.filename().string() + " is too large a picture (" +
            std::to_string(parameters->width) + " × " + std::to_string(parameters->height) + ")";
    return nullptr;
  }
  scene->decoder_ = avcodec_alloc_context3(codec);
  // The check above trusts the header; this limit also binds the decoder when the stream itself
  // declares another size.
  scene->decoder_->max_pixels = kMaxPixels;
  if (avcodec_parameters_to_context(scene->decoder_, parameters) < 0 ||
      avcodec_open2(scene->decoder_, codec, nullptr) < 0) {
    error = file.filename().string() + " cannot be decoded";
    return nullptr;
  }
  scene->packet_ = av_packet_alloc();
  scene->frame_ = av_frame_alloc();
  if (!scene->decodeNext()) {
    error = file.filename().string() + " holds no picture that decodes";
    return nullptr;
  }
  const auto rate = stream->r_frame_rate.num > 0 && stream->r_frame_rate.den > 0
                        ? stream->r_frame_rate
                        : stream->avg_frame_rate;
  const bool imageFormat =
      std::string(scene->format_->iformat->name).find("pipe") != std::string::npos ||
      std::string(scene->format_->iformat->name) == "image2";
  // nb_frames is 0 when the container does not tell, so only an exact 1 marks a still. Without a
  // usable rate there is no pace to play at, and the scene counts as still too.
  scene->still_ = imageFormat || rate.num <= 0 || rate.den <= 0 || stream->nb_frames == 1;
  // A rate of 120 becomes 60 and 0.5 becomes 1, while 30000/1001 stays at about 29.97. Stills keep
  // the default of 30.
  if (!scene->still_) scene->frameRate_ = std::clamp(av_q2d(rate), 1.0, 60.0);
  return scene;
}

bool CameraScene::findStreamInfo(AVFormatContext* format) {
  // FFmpeg expects one dictionary per stream known at this point; with no streams yet it gets a
  // null pointer instead of an empty array.
  std::vector<AVDictionary*> options(format->nb_streams, nullptr);
  for (auto& option : options) av_dict_set_int(&option, "max_pixels", kMaxPixels, 0);
  const bool found =
      avformat_find_stream_info(format, options.empty() ? nullptr : options.data()) >= 0;
  // FFmpeg leaves the entries it did not use in the dictionaries, and they remain the caller's to
  // free.
  for (auto& option : options) av_dict_free(&option);
  return found;
}

CameraScene::~CameraScene() {
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&decoder_);
  avformat_close_input(&format_);
}

// Asks the decoder first and feeds it a packet only when it has no picture ready, since one packet
// may yield none or several. The second attempt follows a rewind; if that pass gives no picture
// either, the result is false, which keeps an undecodable file from looping forever.
bool CameraScene::decodeNext() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    while (true) {
      const int received = avcodec_receive_frame(decoder_, frame_);
      if (received == 0) return true;
      if (received == AVERROR_EOF) break;
      const int read = av_read_frame(format_, packet_);
      if (read < 0) {
        avcodec_send_packet(decoder_, nullptr);  // drains what the decoder holds
        continue;
      }
      // Packets of other streams, such as a video's sound, are read and dropped; either way the
      // packet must be unreferenced before the next read.
      if (packet_->stream_index == stream_) avcodec_send_packet(decoder_, packet_);
      av_packet_unref(packet_);
    }
    // The end: the video starts over.
    if (av_seek_frame(format_, stream_, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // A drained decoder accepts no packets until it is flushed.
    avcodec_flush_buffers(decoder_);
  }
  return false;
}

std::vector<std::uint8_t> CameraScene::blackFrame(FrameSize size) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size.width) * size.height * 4, 0);
  // Every fourth byte is alpha, so black stays opaque: a 2 × 1 frame has 8 bytes, of which 3 and 7
  // become 255.
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return pixels;
}

std::vector<std::uint8_t> CameraScene::render(FrameSize size) const {
  // The upright view is the frame turned a quarter right: as tall as the frame is wide.
  const int viewWidth = size.height;
  const int viewHeight = size.width;
  // The smaller ratio lets the whole picture fit. For a 1920 × 1080 frame the view is 1080 × 1920,
  // so a 4000 × 3000 picture scales by 0.27 to 1080 × 810, with left 0 and top 555. Its first
  // pixel lands at frame point (555, 1079).
  const double scale = std::min(static_cast<double>(viewWidth) / frame_->width,
                                static_cast<double>(viewHeight) / frame_->height);
  const int fitWidth =
      std::clamp(static_cast<int>(std::lround(frame_->width * scale)), 1, viewWidth);
  // A very flat picture could round to a height of 0, hence the lower bound of 1.
  const int fitHeight =
      std::clamp(static_cast<int>(std::lround(frame_->height * scale)), 1, viewHeight);
  const auto fitted = PixelConversion::toBGRA(*frame_, fitWidth, fitHeight);
  if (!fitted) return blackFrame(size);

  auto pixels = blackFrame(size);
  const int left = (viewWidth - fitWidth) / 2;
  const int top = (viewHeight - fitHeight) / 2;
  // View point (vx, vy) is frame point (vy, height − 1 − vx).
  for (int y = 0; y < fitHeight; ++y) {
    const int frameX = top + y;
    for (int x = 0; x < fitWidth; ++x) {
      const int frameY = size.height - 1 - (left + x);
      std::copy_n(&fitted->pixels[(static_cast<std::size_t>(y) * fitWidth + x) * 4], 4,
                  &pixels[(static_cast<std::size_t>(frameY) * size.width + frameX) * 4]);
    }
  }
  return pixels;
}

std::vector<std::uint8_t> CameraScene::nextFrame(FrameSize size) {
  std::lock_guard lock(mutex_);
  if (size.width <= 0 || size.height <= 0) return {};
  if (still_) {
    auto& cached = stillFrames_[{size.width, size.height}];
    if (cached.empty()) cached = render(size);
    return cached;
  }
  // Rendered before decoding on, so the first call shows the picture that open() decoded.
  auto pixels = render(size);
  if (!decodeNext()) still_ = true;  // a video that stops decoding holds its last picture
  return pixels;
}

}  // namespace platform
