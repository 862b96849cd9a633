#include "platform/media/PictureDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/base/Log.h"
#include "platform/media/BmpPicture.h"
#include "platform/media/BoxReduction.h"
#include "platform/media/CameraScene.h"
#include "platform/media/GifPicture.h"
#include "platform/media/JpegPicture.h"
#include "platform/media/PictureReadBudget.h"
#include "platform/media/PictureReadCost.h"
#include "platform/media/PixelConversion.h"
#include "platform/media/PngPicture.h"

namespace platform {

namespace {

// The longest side a scaled picture may have: the side of the decoding limit's square.
constexpr int kMaxScaledSide = 8192;
static_assert(static_cast<std::int64_t>(kMaxScaledSide) * kMaxScaledSide ==
              CameraScene::kMaxPixels);

// An FFmpeg frame converted straight into the picture.
std::optional<DecodedImage> bgraOf(AVFrame* frame) {
  if (frame->width <= 0 || frame->height <= 0 ||
      static_cast<std::int64_t>(frame->width) * frame->height > CameraScene::kMaxPixels) {
    return std::nullopt;
  }
  return PixelConversion::toBGRA(*frame, frame->width, frame->height);
}

// The picture kinds the application takes from outside, told by their signatures.
struct PictureKind {
  std::string_view signature;
  std::optional<PictureSize> (*size)(std::string_view);
  // The picture, reduced by whole factors only, each side on its own, to no less than a size
  // (the picture's own side where smaller; its own size when the size is empty), never held
  // whole when it is read smaller.
  std::optional<DecodedImage> (*reduced)(std::string_view, PictureSize);
};

const PictureKind* pictureKindOf(std::string_view bytes) {
  static constexpr PictureKind kKinds[] = {
      {"\x89PNG\r\n\x1a\n", PngPicture::size, PngPicture::decode},
      {"\xFF\xD8\xFF", JpegPicture::size, JpegPicture::decode},
      {"GIF87a", GifPicture::size, GifPicture::decode},
      {"GIF89a", GifPicture::size, GifPicture::decode},
      {"BM", BmpPicture::size, BmpPicture::decode},
  };
  for (const auto& kind : kKinds) {
    if (bytes.starts_with(kind.signature)) return &kind;
  }
  return nullptr;
}

// Any picture file FFmpeg reads: its first picture.
std::optional<DecodedImage> decodeWithFFmpeg(const std::filesystem::path& file,
                                             std::string* reason) {
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) {
    *reason = "cannot read " + file.string();
    return std::nullopt;
  }
  std::optional<DecodedImage> image;
  const AVCodec* codec = nullptr;
  const int stream = CameraScene::findStreamInfo(format)
                         ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0)
                         : -1;
  AVCodecContext* decoder = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  if (stream >= 0 && codec) {
    const auto* parameters = format->streams[stream]->codecpar;
    if (static_cast<std::int64_t>(parameters->width) * parameters->height >
        CameraScene::kMaxPixels) {
      *reason = file.filename().string() + " is too large a picture";
    } else {
      decoder = avcodec_alloc_context3(codec);
      if (avcodec_parameters_to_context(decoder, parameters) >= 0 &&
          avcodec_open2(decoder, codec, nullptr) >= 0) {
        bool got = false;
        bool flushed = false;
        while (!got) {
          const int received = avcodec_receive_frame(decoder, frame);
          if (received == 0) {
            got = true;
            break;
          }
          if (received == AVERROR_EOF || flushed) break;
          if (av_read_frame(format, packet) < 0) {
            avcodec_send_packet(decoder, nullptr);
            flushed = true;
            continue;
          }
          if (packet->stream_index == stream) avcodec_send_packet(decoder, packet);
          av_packet_unref(packet);
        }
        if (got) image = bgraOf(frame);
      }
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
  return image;
}

// The first bytes of a file, enough to tell its kind.
std::string firstBytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(8, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
  return bytes;
}

}  // namespace

std::optional<DecodedImage> PictureDecoder::decodeData(const std::string& bytes,
                                                       std::string* error) {
  return decodeData(bytes, std::nullopt, error);
}

std::optional<DecodedImage> PictureDecoder::decodeData(const std::string& bytes,
                                                       const std::optional<PictureSize>& within,
                                                       std::string* error) {
  const PictureKind* kind = pictureKindOf(bytes);
  if (!kind) {
    if (error) *error = "no picture";
    return std::nullopt;
  }
  // Whole without a size; else read as decodeNear reads it (the same rows and passes of the
  // file, whatever the shape), then scaled to the size that fits the picture's own within it
  // (not the reduced picture's, whose sides were rounded up).
  const auto share = PictureReadBudget::shared().take(
      PictureReadCost::of(bytes, within ? *within : PictureSize{}));
  std::optional<DecodedImage> image;
  if (!within || within->width <= 0 || within->height <= 0) {
    image = kind->reduced(bytes, {});
  } else if (const auto own = kind->size(bytes)) {
    const auto size = BoxReduction::fittedSize(*own, *within);
    image = kind->reduced(bytes, *within);
    if (image && (image->width != size.width || image->height != size.height)) {
      image = PixelConversion::scaleBGRA(*image, size.width, size.height);
    }
  }
  if (!image && error) *error = "a damaged picture, or one larger than the limit";
  return image;
}

std::optional<DecodedImage> PictureDecoder::decodeNear(const std::string& bytes, PictureSize within,
                                                       std::string* error) {
  const PictureKind* kind = pictureKindOf(bytes);
  if (!kind) {
    if (error) *error = "no picture";
    return std::nullopt;
  }
  const auto share = PictureReadBudget::shared().take(PictureReadCost::of(bytes, within));
  auto image = kind->reduced(bytes, within);
  if (!image && error) *error = "a damaged picture, or one larger than the limit";
  return image;
}

std::optional<PictureSize> PictureDecoder::sizeOfData(std::string_view bytes) {
  const PictureKind* kind = pictureKindOf(bytes);
  if (!kind) return std::nullopt;
  return kind->size(bytes);
}

std::optional<DecodedImage> PictureDecoder::decode(const std::filesystem::path& file,
                                                   std::string* error) {
  std::string reason = file.filename().string() + " is no picture";
  std::optional<DecodedImage> image;
  if (pictureKindOf(firstBytesOf(file))) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    image = decodeData(bytes.str(), &reason);
    if (!image) reason = file.filename().string() + ": " + reason;
  } else {
    image = decodeWithFFmpeg(file, &reason);
  }
  if (!image && error) *error = reason;
  return image;
}

DecodedImage PictureDecoder::scaled(const DecodedImage& image, int width, int height,
                                    ContentMode mode, std::string* error) {
  auto refuse = [&](const std::string& why) {
    if (error) *error = why;
    Log::warning("picture not scaled: " + why);
    return DecodedImage{};
  };
  if (image.width <= 0 || image.height <= 0 || width <= 0 || height <= 0) {
    return refuse("an empty picture or size");
  }
  const double sx = static_cast<double>(width) / image.width;
  const double sy = static_cast<double>(height) / image.height;
  // Fit lies inside the target, fill covers it (one side may reach beyond); both keep the
  // picture's proportions and the whole picture.
  double scale = mode == ContentMode::AspectFill ? std::max(sx, sy) : std::min(sx, sy);
  const double longSide = std::max(image.width, image.height) * scale;
  if (longSide > kMaxScaledSide) {
    // A thin picture filled to a wide target would be gigapixels: as long as the limit allows.
    scale = static_cast<double>(kMaxScaledSide) / std::max(image.width, image.height);
    Log::info("picture " + std::to_string(image.width) + "x" + std::to_string(image.height) +
              " scaled only to a long side of " + std::to_string(kMaxScaledSide) +
              " pixels, the limit, not to cover " + std::to_string(width) + "x" +
              std::to_string(height));
  }
  const auto side = [&](int length) {
    return static_cast<int>(std::clamp<double>(std::llround(length * scale), 1, kMaxScaledSide));
  };
  auto out = PixelConversion::scaleBGRA(image, side(image.width), side(image.height));
  if (!out) return refuse("the picture cannot be scaled");
  return std::move(*out);
}

}  // namespace platform
