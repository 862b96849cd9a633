// Pictures and video frames from outside become pixels of our own: libswscale works in whole
// blocks and must never be handed a buffer of ours, and scaled pictures stay within the limit.
#include <dlfcn.h>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/version.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/macros.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "platform/media/AssetImageGenerator.h"
#include "platform/media/CameraScene.h"
#include "platform/media/GuardBytes.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/PictureDecoder.h"
#include "platform/media/PixelConversion.h"
#include "platform/net/Error.h"
#include "platform/testing/MediaFixtures.h"

using namespace platform;

namespace {

const std::filesystem::path kPictureSeeds =
    std::filesystem::path(SYW_SOURCE_DIR) / "fuzz" / "seeds" / "picture";
const std::filesystem::path kVideoSeeds =
    std::filesystem::path(SYW_SOURCE_DIR) / "fuzz" / "seeds" / "video_frame";

constexpr std::size_t kGuardBytes = 256;
constexpr std::uint8_t kGuard = 0xA5;

std::string seedBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_FALSE(bytes.str().empty()) << file;
  return bytes.str();
}

// A frame of FFmpeg's in a planar YUV format, every pixel of one colour.
PixelConversion::FramePtr solidYuvFrame(AVPixelFormat format, int width, int height, std::uint8_t y,
                                        std::uint8_t u, std::uint8_t v) {
  auto frame = PixelConversion::allocate(format, width, height);
  if (!frame) return frame;
  const int chromaHeight = format == AV_PIX_FMT_YUV420P ? (height + 1) / 2 : height;
  for (int row = 0; row < height; ++row) {
    std::fill_n(frame->data[0] + row * frame->linesize[0], width, y);
  }
  for (int row = 0; row < chromaHeight; ++row) {
    std::fill_n(frame->data[1] + row * frame->linesize[1], (width + 1) / 2, u);
    std::fill_n(frame->data[2] + row * frame->linesize[2], (width + 1) / 2, v);
  }
  return frame;
}

int channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// Each of R, G, B within a few steps of the expected colour (decoders round differently).
bool near(std::uint32_t rgb, std::uint32_t expected) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(channel(rgb, shift) - channel(expected, shift)) > 6) return false;
  }
  return true;
}

// A JPEG of `width` × `height` pixels, each the same `sample` of `components` bytes in
// `space`, as libjpeg writes it (a CMYK picture with Adobe's marker: its values inverted).
std::string solidJpeg(J_COLOR_SPACE space, int components, std::vector<JSAMPLE> sample, int width,
                      int height) {
  platform::testing::MediaFixtures::JpegWriting how;
  how.space = space;
  how.components = components;
  how.quality = 95;
  return platform::testing::MediaFixtures::jpeg(
      width, height, how, [&sample, width](int, JSAMPLE* row) {
        for (int x = 0; x < width; ++x)
          std::copy(sample.begin(), sample.end(), row + x * sample.size());
      });
}

bool nearlyRed(std::uint32_t rgb) {
  return (rgb >> 16) >= 0xF0 && ((rgb >> 8) & 0xFF) <= 0x10 && (rgb & 0xFF) <= 0x10;
}

}  // namespace

// 4:2:0 and 4:2:2 pictures narrower than libswscale's 16-pixel blocks: converted into a buffer
// of exactly width × height × 4 bytes, nothing after it changes (directly into our buffer,
// libswscale wrote up to 60 bytes past it), and every pixel has the picture's colour.
TEST(PixelConversionTest, NarrowPicturesConvertWithinTheBufferToTheRightPixels) {
  struct Case {
    int width, height, outWidth, outHeight;
  };
  const Case cases[] = {{1, 4, 1, 4},   {5, 4, 5, 4},   {9, 4, 9, 4},  {15, 16, 15, 16},
                        {2, 2, 2, 2},   {17, 3, 17, 3}, {1, 4, 3, 12}, {16, 16, 7, 7},
                        {64, 2, 64, 2}, {1, 1, 1, 1}};
  for (const auto format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " +
                   std::to_string(c.outWidth) + "x" + std::to_string(c.outHeight) +
                   (format == AV_PIX_FMT_YUV420P ? " 4:2:0" : " 4:2:2"));
      // Red in the video range of BT.601.
      const auto frame = solidYuvFrame(format, c.width, c.height, 81, 90, 240);
      ASSERT_TRUE(frame);
      const std::size_t size = static_cast<std::size_t>(c.outWidth) * c.outHeight * 4;
      std::vector<std::uint8_t> buffer(size + kGuardBytes, kGuard);
      ASSERT_TRUE(
          PixelConversion::toBGRA(*frame, c.outWidth, c.outHeight, buffer.data(), c.outWidth * 4));
      std::size_t changed = 0;
      for (std::size_t i = size; i < buffer.size(); ++i) changed += buffer[i] != kGuard;
      EXPECT_EQ(changed, 0u) << "bytes written past the buffer";
      DecodedImage image{c.outWidth, c.outHeight,
                         std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + size)};
      for (int y = 0; y < c.outHeight; ++y) {
        for (int x = 0; x < c.outWidth; ++x) {
          ASSERT_TRUE(nearlyRed(image.rgbAt(x, y)))
              << x << "," << y << ": " << std::hex << image.rgbAt(x, y);
          ASSERT_EQ(image.pixels[(static_cast<std::size_t>(y) * c.outWidth + x) * 4 + 3], 255);
        }
      }
    }
  }
}

// The guard kept after a buffer a decoding library writes into finds a write past it.
TEST(GuardBytesTest, AWritePastTheBufferIsFoundAndTheBufferKeepsItsSize) {
  std::vector<std::uint8_t> bytes(3, 9);
  GuardBytes::allocate(bytes, 5);
  ASSERT_EQ(bytes.size(), 5 + GuardBytes::kCount);
  std::fill_n(bytes.begin(), 5, 7);
  const auto* kept = bytes.data();
  EXPECT_TRUE(GuardBytes::remove(bytes, 5));
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(5, 7));
  EXPECT_EQ(bytes.data(), kept) << "the buffer the guard was written after";

  std::vector<std::uint8_t> overrun;
  GuardBytes::allocate(overrun, 5);
  overrun[5 + GuardBytes::kCount - 1] = 0;
  EXPECT_FALSE(GuardBytes::remove(overrun, 5));
  EXPECT_EQ(overrun.size(), 5u);
}

// Every picture of the seeds that its own library reads (libpng, libjpeg-turbo, giflib) is
// decoded into a buffer with a guard after it: each decodes whole, to the size its header
// gives, so no library wrote past the pixels (that refuses the picture).
TEST(PictureDecoderTest, StillPicturesDecodeWithinTheirBuffers) {
  for (const char* name :
       {"small.png", "small.jpg", "small.gif", "picture-thin-8192x1.png",
        "picture-jpeg-1x4-sws-overflow.jpg", "picture-jpeg-5x4-sws-overflow.jpg"}) {
    SCOPED_TRACE(name);
    std::ifstream in(kPictureSeeds / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const auto size = PictureDecoder::sizeOfData(bytes.str());
    ASSERT_TRUE(size);
    std::string error;
    const auto image = PictureDecoder::decodeData(bytes.str(), &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, size->width);
    EXPECT_EQ(image->height, size->height);
    EXPECT_EQ(image->pixels.size(), static_cast<std::size_t>(size->width) * size->height * 4);
  }
}

// A picture of our own scaled (libswscale also reads past the rows it is given): the result
// keeps the colours, and the source is left as it was.
TEST(PixelConversionTest, AScaledPictureOfOurOwnKeepsItsColours) {
  DecodedImage image{3, 2, {}};
  for (int i = 0; i < 6; ++i) image.pixels.insert(image.pixels.end(), {0, 0xFF, 0, 0xFF});
  const auto before = image.pixels;
  const auto scaled = PixelConversion::scaleBGRA(image, 7, 5);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->width, 7);
  EXPECT_EQ(scaled->height, 5);
  ASSERT_EQ(scaled->pixels.size(), 7u * 5 * 4);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) EXPECT_EQ(scaled->rgbAt(x, y), 0x00FF00u) << x << "," << y;
  }
  EXPECT_EQ(image.pixels, before);
  EXPECT_FALSE(PixelConversion::scaleBGRA(DecodedImage{}, 4, 4));
}

// The reproducers: narrow JPEGs (4:2:0) that ended the program when shown as an avatar, and
// an 8 × 8 MPEG-4 video whose cover ended it when picked.
TEST(PictureDecoderTest, NarrowJpegsDecodeToTheirPixels) {
  struct Case {
    const char* file;
    int width, height;
    std::uint32_t first, last;  // 0xRRGGBB
  };
  // Grey ramps, dark at the top left and brighter pixel by pixel in reading order.
  for (const auto& c : {Case{"picture-jpeg-1x4-sws-overflow.jpg", 1, 4, 0x000307, 0xB4B9BD},
                        Case{"picture-jpeg-5x4-sws-overflow.jpg", 5, 4, 0x000307, 0xE4E9ED},
                        Case{"small.jpg", 5, 4, 0x000307, 0xE4E9ED}}) {
    SCOPED_TRACE(c.file);
    const auto bytes = seedBytes(kPictureSeeds / c.file);
    for (int round = 0; round < 20; ++round) {
      const auto image = PictureDecoder::decodeData(bytes);
      ASSERT_TRUE(image);
      EXPECT_EQ(image->width, c.width);
      EXPECT_EQ(image->height, c.height);
      ASSERT_EQ(image->pixels.size(), static_cast<std::size_t>(c.width) * c.height * 4);
      for (std::size_t i = 3; i < image->pixels.size(); i += 4) ASSERT_EQ(image->pixels[i], 255);
      EXPECT_TRUE(near(image->rgbAt(0, 0), c.first)) << std::hex << image->rgbAt(0, 0);
      EXPECT_TRUE(near(image->rgbAt(c.width - 1, c.height - 1), c.last))
          << std::hex << image->rgbAt(c.width - 1, c.height - 1);
      for (int i = 1; i < c.width * c.height; ++i) {
        EXPECT_GT(channel(image->rgbAt(i % c.width, i / c.width), 8),
                  channel(image->rgbAt((i - 1) % c.width, (i - 1) / c.width), 8))
            << "pixel " << i;
      }
    }
    const auto fromFile = PictureDecoder::decode(kPictureSeeds / c.file);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->pixels, PictureDecoder::decodeData(bytes)->pixels);
  }
}

// Grey and print (CMYK) JPEGs come out in their colours too.
TEST(PictureDecoderTest, GreyAndCmykJpegsDecodeToTheirColours) {
  struct Case {
    const char* what;
    J_COLOR_SPACE space;
    std::vector<JSAMPLE> sample;
    std::uint32_t rgb;
  };
  const Case cases[] = {
      {"grey", JCS_GRAYSCALE, {0x80}, 0x808080},
      {"colour", JCS_RGB, {0x20, 0x90, 0xE0}, 0x2090E0},
      // Adobe's inverted CMYK: no cyan, full magenta, no yellow, no black.
      {"magenta ink", JCS_CMYK, {0xFF, 0x00, 0xFF, 0xFF}, 0xFF00FF},
      {"half black", JCS_CMYK, {0xFF, 0xFF, 0xFF, 0x80}, 0x808080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bytes = solidJpeg(c.space, static_cast<int>(c.sample.size()), c.sample, 9, 5);
    const auto image = PictureDecoder::decodeData(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 9);
    EXPECT_EQ(image->height, 5);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 9; ++x) {
        ASSERT_TRUE(near(image->rgbAt(x, y), c.rgb)) << std::hex << image->rgbAt(x, y);
      }
    }
  }
}

TEST(PictureDecoderTest, TheNarrowVideosPictureIsWholeAndOfItsColours) {
  const auto movie = kVideoSeeds / "video-mpeg4-8x8-sws-overflow.mp4";
  AssetImageGenerator generator(MovieAsset::assetWithURL(movie));
  for (int round = 0; round < 10; ++round) {
    const auto picture = generator.copyImageAtTime({0, 600});
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 8);
    EXPECT_EQ(picture->height, 8);
    ASSERT_EQ(picture->pixels.size(), 8u * 8 * 4);
    // Green growing to the right and downwards, from dark at the top left.
    EXPECT_TRUE(near(picture->rgbAt(0, 0), 0x002200)) << std::hex << picture->rgbAt(0, 0);
    EXPECT_TRUE(near(picture->rgbAt(7, 7), 0x07A26E)) << std::hex << picture->rgbAt(7, 7);
    for (int y = 0; y < 8; ++y) {
      for (int x = 1; x < 8; ++x) {
        EXPECT_GT(channel(picture->rgbAt(x, y), 8), channel(picture->rgbAt(x - 1, y), 8));
        EXPECT_GT(channel(picture->rgbAt(y, x), 8), channel(picture->rgbAt(y, x - 1), 8));
      }
    }
  }
  // The same through the photo reader, which takes any video file as its first picture.
  const auto still = PictureDecoder::decode(movie);
  ASSERT_TRUE(still);
  EXPECT_EQ(still->width, 8);
  EXPECT_EQ(still->pixels, generator.copyImageAtTime({0, 600})->pixels);
}

// Aspect fill of a thin picture to a record photo's square asked for gigapixels (8192 × 1
// filled to 1620: 13,271,040 × 1620) and overflowed int (2,000,000 × 1 gave 0 × 0).
TEST(PictureDecoderTest, ScaledPicturesStayWithinTheLimit) {
  using Mode = PictureDecoder::ContentMode;
  struct Case {
    int width, height, toWidth, toHeight;
    Mode mode;
    int outWidth, outHeight;
  };
  const Case cases[] = {
      {8192, 1, 1620, 1620, Mode::AspectFill, 8192, 1},
      {2000000, 1, 1620, 1620, Mode::AspectFill, 8192, 1},
      {1, 8192, 1620, 1620, Mode::AspectFill, 1, 8192},
      {100, 1, 1620, 1620, Mode::AspectFill, 8192, 82},
      {300, 400, 150, 150, Mode::AspectFill, 150, 200},
      {300, 400, 150, 150, Mode::AspectFit, 113, 150},
      {8192, 1, 1620, 1620, Mode::AspectFit, 1620, 1},
      {2000000, 1, 1620, 1620, Mode::AspectFit, 1620, 1},
      {1000, 1, 100000, 100000, Mode::AspectFit, 8192, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                 (c.mode == Mode::AspectFill ? " filled to " : " fitted to ") +
                 std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight));
    DecodedImage image{
        c.width, c.height,
        std::vector<std::uint8_t>(static_cast<std::size_t>(c.width) * c.height * 4, 0x80)};
    std::string error;
    const auto out = PictureDecoder::scaled(image, c.toWidth, c.toHeight, c.mode, &error);
    EXPECT_EQ(out.width, c.outWidth);
    EXPECT_EQ(out.height, c.outHeight);
    EXPECT_EQ(out.pixels.size(), static_cast<std::size_t>(c.outWidth) * c.outHeight * 4);
    EXPECT_LE(static_cast<std::int64_t>(out.width) * out.height, CameraScene::kMaxPixels);
    EXPECT_TRUE(error.empty()) << error;
  }
  std::string error;
  EXPECT_EQ(PictureDecoder::scaled(DecodedImage{}, 10, 10, Mode::AspectFill, &error).width, 0);
  EXPECT_FALSE(error.empty());
}

TEST(PictureDecoderTest, TheThinPngDecodesAndScalesToTheLargestSizeWithinTheLimit) {
  const auto bytes = seedBytes(kPictureSeeds / "picture-thin-8192x1.png");
  const auto size = PictureDecoder::sizeOfData(bytes);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 8192);
  EXPECT_EQ(size->height, 1);
  const auto image = PictureDecoder::decodeData(bytes);
  ASSERT_TRUE(image);
  const auto filled =
      PictureDecoder::scaled(*image, 1620, 1620, PictureDecoder::ContentMode::AspectFill);
  EXPECT_EQ(filled.width, 8192);
  EXPECT_EQ(filled.height, 1);
}

// Still pictures are read without FFmpeg: showing a picture must not load its ~100 shared
// libraries, whether it is read whole or for drawing small (a BMP too, and the pictures from
// outside that cost hundreds of megabytes); a picture file of another kind does. Each check
// runs in a fresh process (a death test), where nothing loaded FFmpeg.
TEST(PictureDecoderDeathTest, StillPicturesDoNotLoadFFmpegButOtherKindsDo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto ffmpegLoaded = [] {
    return dlopen("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                  RTLD_NOW | RTLD_NOLOAD) != nullptr;
  };
  EXPECT_EXIT(
      {
        bool read = true;
        for (const char* file : {"small.png", "small.jpg", "small.gif", "small.bmp",
                                 "picture-jpeg-1x4-sws-overflow.jpg", "picture-thin-8192x1.png"}) {
          const auto bytes = seedBytes(kPictureSeeds / file);
          read = read && PictureDecoder::decodeData(bytes) && PictureDecoder::sizeOfData(bytes);
          read = read && PictureDecoder::decode(kPictureSeeds / file);
        }
        // A BMP's size comes from its header (the image loader asks it at every cache hit), and
        // so does its refusal.
        read = read && PictureDecoder::sizeOfData(
                           seedBytes(kPictureSeeds / "picture-thin-bmp-rle8-2097152x2.bmp"));
        read = read && !PictureDecoder::sizeOfData(
                           seedBytes(kPictureSeeds / "picture-bmp-rle8-8192x8192.bmp"));
        // Drawn small, as an avatar: refused or reduced, never through FFmpeg.
        for (const char* file :
             {"picture-bmp-rle8-8192x8192.bmp", "picture-gif-8192x8192.gif",
              "picture-png-8192x8192-interlaced.png", "picture-gif-huge-screen.gif"}) {
          PictureDecoder::decodeNear(seedBytes(kPictureSeeds / file), {80, 80});
        }
        std::exit(read && !ffmpegLoaded() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        PictureDecoder::decode(kPictureSeeds / "picture-pgm16-overflow.pgm");
        std::exit(ffmpegLoaded() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// libswscale refuses a one-row Bayer picture; the frame it never wrote was copied out as the
// picture (a picked video's cover, uploaded on publish). A refused conversion is no picture.
TEST(PixelConversionTest, AConversionLibswscaleRefusesGivesNoPicture) {
  const auto movie = kVideoSeeds / "video-bayer-16x1-uninitialized-pixels.nut";
  AssetImageGenerator generator(MovieAsset::assetWithURL(movie));
  Error error;
  EXPECT_FALSE(generator.copyImageAtTime({0, 600}, nullptr, &error));
  EXPECT_FALSE(error.text().empty());
  EXPECT_FALSE(PictureDecoder::decode(movie));
}

// A picture of one colour scaled down stays that colour to its last column: libswscale reads
// past a source's rows, and read the unwritten padding of the frame it was copied into.
TEST(PixelConversionTest, AOneColourPictureScaledDownKeepsItsColourToTheEdges) {
  int wrong = 0;
  for (int width = 2; width <= 48; width += 3) {
    for (int height : {1, 2, 7, 33}) {
      DecodedImage image{width, height,
                         std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
      for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        std::copy_n("\x30\x90\xD0\xFF", 4, image.pixels.begin() + static_cast<std::ptrdiff_t>(i));
      }
      for (int toWidth : {1, width / 2, width - 1}) {
        if (toWidth < 1) continue;
        const auto out = PixelConversion::scaleBGRA(image, toWidth, std::max(1, height / 2));
        ASSERT_TRUE(out);
        for (int y = 0; y < out->height; ++y) {
          for (int x = 0; x < out->width; ++x) {
            if (out->rgbAt(x, y) != 0xD09030u ||
                out->pixels[(y * out->width + x) * 4 + 3] != 0xFF) {
              ++wrong;
              ADD_FAILURE() << width << "x" << height << " to " << out->width << "x" << out->height
                            << ": " << x << "," << y << " is " << std::hex << out->rgbAt(x, y);
              x = out->width;
              y = out->height;
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Every frame made for libswscale has its rows aligned and padded and room after its last row;
// a frame without them (an exact allocation) is told apart, so losing the padding fails here.
TEST(PixelConversionTest, FramesForLibswscaleAreCheckedForTheirPadding) {
  for (const auto format : {AV_PIX_FMT_BGRA, AV_PIX_FMT_RGB24, AV_PIX_FMT_YUV420P, AV_PIX_FMT_NV12,
                            AV_PIX_FMT_GRAY8, AV_PIX_FMT_YUVA420P, AV_PIX_FMT_BAYER_RGGB8}) {
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{5, 4}, std::pair{16, 32},
                                        std::pair{33, 33}, std::pair{640, 64}}) {
      SCOPED_TRACE(std::to_string(format) + ": " + std::to_string(width) + "x" +
                   std::to_string(height));
      auto frame = PixelConversion::allocate(format, width, height);
      ASSERT_TRUE(frame);
      EXPECT_TRUE(PixelConversion::isPadded(*frame));
    }
  }
  // Rows as long as the picture's, as an exact allocation makes them.
  auto exactRows = PixelConversion::allocate(AV_PIX_FMT_BGRA, 5, 4);
  ASSERT_TRUE(exactRows);
  exactRows->linesize[0] = 5 * 4;
  EXPECT_FALSE(PixelConversion::isPadded(*exactRows));
  // A buffer that ends at the last row.
  for (const auto format : {AV_PIX_FMT_BGRA, AV_PIX_FMT_YUV420P}) {
    auto cut = PixelConversion::allocate(format, 16, 8);
    ASSERT_TRUE(cut);
    const int last = format == AV_PIX_FMT_BGRA ? 0 : 2;
    const int rows = format == AV_PIX_FMT_BGRA ? 8 : 4;
    cut->buf[0]->size =
        static_cast<std::size_t>(cut->data[last] + cut->linesize[last] * rows - cut->buf[0]->data);
    EXPECT_FALSE(PixelConversion::isPadded(*cut)) << format;
  }
}
