#include "platform/media/PictureDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/base/Log.h"
#include "platform/base/Numbers.h"
#include "platform/media/BoxReduction.h"
#include "platform/media/CameraScene.h"
#include "platform/media/GifPicture.h"
#include "platform/media/JpegPicture.h"
#include "platform/media/PixelConversion.h"
#include "platform/media/PngPicture.h"

namespace platform {

namespace {

// The longest side a scaled picture may have: the side of the decoding limit's square.
constexpr int kMaxScaledSide = 8192;
static_assert(static_cast<std::int64_t>(kMaxScaledSide) * kMaxScaledSide ==
              CameraScene::kMaxPixels);

// The size a picture of width × height is read at to lie within `within` (proportions kept,
// never larger than it is).
PictureSize fittedSize(int width, int height, const std::optional<PictureSize>& within) {
  if (!within || within->width <= 0 || within->height <= 0 ||
      (width <= within->width && height <= within->height)) {
    return {width, height};
  }
  const double scale = std::min(static_cast<double>(within->width) / width,
                                static_cast<double>(within->height) / height);
  return {std::max(1, static_cast<int>(std::lround(width * scale))),
          std::max(1, static_cast<int>(std::lround(height * scale)))};
}

// A decoded picture brought within `within`, scaled from its own buffer.
std::optional<DecodedImage> fitted(std::optional<DecodedImage> image,
                                   const std::optional<PictureSize>& within) {
  if (!image) return image;
  const auto size = fittedSize(image->width, image->height, within);
  if (size.width == image->width && size.height == image->height) return image;
  return PixelConversion::scaleBGRA(*image, size.width, size.height);
}

// An FFmpeg frame converted (and scaled to lie within `within`) straight into the picture.
std::optional<DecodedImage> bgraOf(AVFrame* frame, const std::optional<PictureSize>& within) {
  if (frame->width <= 0 || frame->height <= 0 ||
      static_cast<std::int64_t>(frame->width) * frame->height > CameraScene::kMaxPixels) {
    return std::nullopt;
  }
  const auto size = fittedSize(frame->width, frame->height, within);
  // Scaling reads past the picture's edges: its padding must be its edge.
  if ((size.width != frame->width || size.height != frame->height) &&
      !PixelConversion::padEdges(*frame)) {
    return fitted(PixelConversion::toBGRA(*frame, frame->width, frame->height), within);
  }
  return PixelConversion::toBGRA(*frame, size.width, size.height);
}

// A BMP through FFmpeg's decoder alone (BMP is rare: FFmpeg is loaded only when one comes).
std::optional<DecodedImage> decodeBmp(std::string_view bytes,
                                      const std::optional<PictureSize>& within) {
  av_log_set_level(AV_LOG_QUIET);
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_BMP);
  if (!codec || bytes.size() > static_cast<std::size_t>(INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE)) {
    return std::nullopt;
  }
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::optional<DecodedImage> image;
  if (decoder && packet && frame) {
    // Every dimension the header claims is checked against the limit before a picture is
    // allocated; one picture needs no decoding threads.
    decoder->max_pixels = CameraScene::kMaxPixels;
    decoder->thread_count = 1;
    if (avcodec_open2(decoder, codec, nullptr) >= 0 &&
        av_new_packet(packet, static_cast<int>(bytes.size())) >= 0) {
      std::memcpy(packet->data, bytes.data(), bytes.size());
      if (avcodec_send_packet(decoder, packet) >= 0) {
        avcodec_send_packet(decoder, nullptr);
        if (avcodec_receive_frame(decoder, frame) == 0) image = bgraOf(frame, within);
      }
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  return image;
}

std::uint32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t count) {
  return Numbers::littleEndian(reinterpret_cast<const unsigned char*>(bytes.data()) + at, count);
}

// A BMP's size from its headers, as FFmpeg's decoder reads them: the file header (14 bytes),
// then the information header, whose own length tells its kind. A negative height is a picture
// stored top row first.
std::optional<PictureSize> sizeOfBmp(std::string_view bytes) {
  constexpr std::size_t kInfoAt = 14;
  if (bytes.size() < kInfoAt + 4) return std::nullopt;
  std::int64_t width = 0;
  std::int64_t height = 0;
  switch (littleEndian(bytes, kInfoAt, 4)) {
    case 12:  // OS/2 1.x: 16-bit sides
      if (bytes.size() < kInfoAt + 8) return std::nullopt;
      width = littleEndian(bytes, kInfoAt + 4, 2);
      height = littleEndian(bytes, kInfoAt + 6, 2);
      break;
    case 40:
    case 56:
    case 64:
    case 108:
    case 124:  // Windows 3.x to 5, OS/2 2.x: 32-bit signed sides
      if (bytes.size() < kInfoAt + 12) return std::nullopt;
      width = static_cast<std::int32_t>(littleEndian(bytes, kInfoAt + 4, 4));
      height = static_cast<std::int32_t>(littleEndian(bytes, kInfoAt + 8, 4));
      if (height < 0) height = -height;
      break;
    default:
      return std::nullopt;
  }
  if (width <= 0 || height <= 0 || width * height > CameraScene::kMaxPixels) return std::nullopt;
  return PictureSize{static_cast<int>(width), static_cast<int>(height)};
}

// The picture kinds the application takes from outside, told by their signatures.
struct PictureKind {
  std::string_view signature;
  std::optional<PictureSize> (*size)(std::string_view);
  // The picture, reduced by whole factors only to no less than what fits within a size.
  std::optional<DecodedImage> (*reduced)(std::string_view, PictureSize);
};

// What a reader gave, reduced further by whole factors to no less than what fits within.
std::optional<DecodedImage> reducedWithin(std::optional<DecodedImage> image, PictureSize within) {
  if (!image) return image;
  const int factor = BoxReduction::factorFor({image->width, image->height}, within);
  if (factor == 1) return image;
  return BoxReduction::reduce(*image, factor, factor);
}

// A reader of our own that reads whole (GIF).
template <std::optional<DecodedImage> (*read)(std::string_view)>
std::optional<DecodedImage> wholeThenReduced(std::string_view bytes, PictureSize within) {
  return reducedWithin(read(bytes), within);
}

// A reader that reduces while it reads (libjpeg-turbo's scaled decode, PNG row by row).
template <std::optional<DecodedImage> (*read)(std::string_view, PictureSize)>
std::optional<DecodedImage> readReduced(std::string_view bytes, PictureSize within) {
  return reducedWithin(read(bytes, within), within);
}

// A BMP goes through FFmpeg's decoder, which converts it at the fitted size.
std::optional<DecodedImage> reducedBmp(std::string_view bytes, PictureSize within) {
  return decodeBmp(bytes, within);
}

const PictureKind* pictureKindOf(std::string_view bytes) {
  static constexpr PictureKind kKinds[] = {
      {"\x89PNG\r\n\x1a\n", PngPicture::size, readReduced<PngPicture::decode>},
      {"\xFF\xD8\xFF", JpegPicture::size, readReduced<JpegPicture::decode>},
      {"GIF87a", GifPicture::size, wholeThenReduced<GifPicture::decode>},
      {"GIF89a", GifPicture::size, wholeThenReduced<GifPicture::decode>},
      {"BM", sizeOfBmp, reducedBmp},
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
        if (got) image = bgraOf(frame, std::nullopt);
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
  // Whole without a size; else reduced while read, then scaled to the fitted size exactly.
  std::optional<DecodedImage> image;
  if (!within || within->width <= 0 || within->height <= 0) {
    image = kind->reduced(bytes, {});
  } else {
    image = fitted(kind->reduced(bytes, *within), within);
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
  auto image = kind->reduced(bytes, within);
  if (!image && error) *error = "a damaged picture, or one larger than the limit";
  return image;
}

std::optional<PictureSize> PictureDecoder::sizeOfData(const std::string& bytes) {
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
