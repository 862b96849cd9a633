// Pictures whose headers lie cost no more than the picture they make: a chunk past libpng's cap
// is not read, a BMP's size comes from its header, a GIF without a screen is its picture's own
// size, libjpeg's memory is bounded, and a decoded picture lives in one buffer.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "platform/media/BoxReduction.h"
#include "platform/media/PictureDecoder.h"
#include "platform/media/PixelConversion.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/ui/Image.h"

// AddressSanitizer calls these on every allocation and release (not declared by GCC's headers).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

using namespace platform;

namespace {

const std::filesystem::path kLimitSeeds =
    std::filesystem::path(SYW_SOURCE_DIR) / "fuzz" / "seeds" / "picture";

std::string limitSeed(const std::string& name) {
  std::ifstream in(kLimitSeeds / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_FALSE(bytes.str().empty()) << name;
  return bytes.str();
}

// What the hooks saw while a watch was alive (one watch at a time).
std::atomic<bool> watching{false};
std::atomic<std::size_t> watchedThreshold{0};
std::atomic<std::size_t> largestAllocation{0};
std::atomic<std::size_t> allocationsAtLeast{0};
std::atomic<std::size_t> mostAllocated{0};

void onMalloc(const volatile void*, std::size_t size) {
  if (!watching.load()) return;
  const std::size_t now = __sanitizer_get_current_allocated_bytes();
  std::size_t most = mostAllocated.load();
  while (now > most && !mostAllocated.compare_exchange_weak(most, now)) {
  }
  std::size_t seen = largestAllocation.load();
  while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
  }
  if (size >= watchedThreshold.load()) ++allocationsAtLeast;
}
void onFree(const volatile void*) {}

// The allocations made while one is alive: the largest, and how many reached a size.
class AllocationWatch {
 public:
  explicit AllocationWatch(std::size_t atLeast) {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks &&
                                  __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
    available_ = installed;
    watchedThreshold = atLeast;
    largestAllocation = 0;
    allocationsAtLeast = 0;
    if (installed) start_ = mostAllocated = __sanitizer_get_current_allocated_bytes();
    watching = true;
  }
  ~AllocationWatch() { watching = false; }
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;

  bool available() const { return available_; }
  std::size_t largest() const { return largestAllocation; }
  std::size_t countAtLeastThreshold() const { return allocationsAtLeast; }
  // The most the heap rose above where it stood when the watch began.
  std::size_t peakRise() const { return mostAllocated - start_; }

 private:
  bool available_ = false;
  std::size_t start_ = 0;
};

// ---- Pictures made here, byte by byte

std::uint32_t pngCrc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

std::string bigEndianBytes(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string littleEndianBytes(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

// A PNG chunk; `claimed` replaces the length written when given (its data then lies).
std::string pngChunk(const std::string& type, const std::string& data, std::uint32_t claimed = 0) {
  return bigEndianBytes(claimed ? claimed : static_cast<std::uint32_t>(data.size())) + type + data +
         bigEndianBytes(pngCrc32(type + data));
}

// zlib data of stored (uncompressed) blocks.
std::string storedZlibData(const std::string& raw) {
  std::string out = "\x78\x01";
  std::size_t at = 0;
  do {
    const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
    const bool last = at + length == raw.size();
    out += static_cast<char>(last ? 1 : 0);
    out += littleEndianBytes(static_cast<std::uint32_t>(length), 2);
    out += littleEndianBytes(static_cast<std::uint32_t>(~length & 0xFFFF), 2);
    out += raw.substr(at, length);
    at += length;
  } while (at < raw.size());
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (unsigned char byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return out + bigEndianBytes(b << 16 | a);
}

// An 8-bit RGB PNG of one colour, with `extra` chunks between its header and its pixels.
std::string oneColourPng(int width, int height, std::uint32_t rgb, const std::string& extra = "") {
  std::string row(1, '\0');
  for (int x = 0; x < width; ++x) {
    row += {static_cast<char>(rgb >> 16), static_cast<char>(rgb >> 8), static_cast<char>(rgb)};
  }
  std::string raw;
  for (int y = 0; y < height; ++y) raw += row;
  const std::string header =
      bigEndianBytes(width) + bigEndianBytes(height) + std::string("\x08\x02\0\0\0", 5);
  return "\x89PNG\r\n\x1a\n" + pngChunk("IHDR", header) + extra +
         pngChunk("IDAT", storedZlibData(raw)) + pngChunk("IEND", "");
}

// A BMP's file header and the start of its information header of `infoSize` bytes.
std::string bmpHeaderOf(std::uint32_t infoSize, const std::string& sides) {
  return "BM" + littleEndianBytes(1000, 4) + littleEndianBytes(0, 4) +
         littleEndianBytes(14 + infoSize + 8, 4) + littleEndianBytes(infoSize, 4) + sides;
}

int appendGifBytes(GifFileType* gif, const GifByteType* bytes, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
  return length;
}

// A GIF of a screen (0 × 0: none) and one picture at (left, top) whose rows are palette
// indexes: 0 red, 1 green, 2 blue, 3 white.
std::string gifPicture(int screenWidth, int screenHeight, int left, int top,
                       const std::vector<std::vector<GifPixelType>>& rows) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, appendGifBytes, &error);
  EXPECT_TRUE(gif);
  if (!gif) return out;
  const GifColorType colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  const int width = static_cast<int>(rows[0].size());
  const int height = static_cast<int>(rows.size());
  EXPECT_EQ(EGifPutScreenDesc(gif, screenWidth, screenHeight, 2, 0, map), GIF_OK);
  EXPECT_EQ(EGifPutImageDesc(gif, left, top, width, height, false, nullptr), GIF_OK);
  for (auto row : rows) EXPECT_EQ(EGifPutLine(gif, row.data(), width), GIF_OK);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// A progressive JPEG of 16 × 16, CMYK or YCbCr (colours at half resolution), whose frame header
// then claims `width` × `height`.
std::string progressiveJpegClaiming(int width, int height, bool cmyk) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = 16;
  info.image_height = 16;
  info.input_components = cmyk ? 4 : 3;
  info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(16 * 4, 0x80);
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  const auto frame = bytes.find("\xFF\xC2");
  EXPECT_NE(frame, std::string::npos);
  // Marker, length, precision, then height and width.
  bytes.replace(frame + 5, 4, bigEndianBytes(static_cast<std::uint32_t>(height) << 16 | width));
  return bytes;
}

// A YCbCr JPEG (colours at half resolution, as cameras write them) of one grey, baseline or
// progressive.
std::string greyJpeg(int width, int height, bool progressive) {
  platform::testing::MediaFixtures::JpegWriting how;
  how.progressive = progressive;
  return platform::testing::MediaFixtures::jpeg(width, height, how, [width](int, JSAMPLE* row) {
    std::fill(row, row + static_cast<std::ptrdiff_t>(width) * 3, JSAMPLE{0x60});
  });
}

}  // namespace

// libpng reported a chunk past its cap as a warning and then allocated and cleared what the
// chunk claimed: 2 GiB for the 42-byte reproducer, at every header read. Texts and the other
// chunks the pixels do not need are skipped unread; a picture with one still decodes.
TEST(PngPictureTest, ChunksPastTheCapAreSkippedUnread) {
  const std::string text(9 << 20, 'x');
  struct Case {
    std::string what;
    std::string bytes;
    bool decodes;
  };
  const Case cases[] = {
      {"the tEXt reproducer", limitSeed("picture-png-text-chunk-2GiB-header.png"), false},
      {"the zTXt reproducer", limitSeed("picture-png-ztxt-chunk-1GiB-header.png"), false},
      {"a tEXt claiming 64 MiB",
       oneColourPng(1, 1, 0x20C040, pngChunk("tEXt", "Comment\0x", 64 << 20)), false},
      {"a whole 9 MiB tEXt", oneColourPng(2, 1, 0x20C040, pngChunk("tEXt", "Comment" + text)),
       true},
      {"a whole 9 MiB iCCP", oneColourPng(2, 1, 0x20C040, pngChunk("iCCP", "icc" + text)), true},
      {"an unknown chunk", oneColourPng(2, 1, 0x20C040, pngChunk("abCD", "x")), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AllocationWatch watch(1 << 20);
    const auto size = PictureDecoder::sizeOfData(c.bytes);
    const auto image = PictureDecoder::decodeData(c.bytes);
    if (watch.available()) {
      EXPECT_LT(watch.largest(), 1u << 20);
    }
    EXPECT_EQ(size.has_value(), c.decodes);
    ASSERT_EQ(image.has_value(), c.decodes);
    if (!image) continue;
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->rgbAt(1, 0), 0x20C040u);
  }
}

// A BMP's size is read from its header, as FFmpeg reads it, without loading FFmpeg (the
// 1,080-byte RLE reproducer took 4.4 s and 578 MiB when its size was learnt by decoding it).
// A run-length picture past what the reader holds has none, as the reader refuses it.
TEST(PictureDecoderTest, ABmpsSizeComesFromItsHeader) {
  struct Case {
    std::string what;
    std::string bytes;
    int width, height;  // 0: refused
  };
  const Case cases[] = {
      {"the RLE reproducer", limitSeed("picture-bmp-rle8-8192x8192.bmp"), 0, 0},
      {"a run-length one the reader holds", limitSeed("picture-thin-bmp-rle8-2097152x2.bmp"),
       2097152, 2},
      {"small.bmp", limitSeed("small.bmp"), 2, 2},
      {"OS/2 1.x", bmpHeaderOf(12, littleEndianBytes(3, 2) + littleEndianBytes(5, 2)), 3, 5},
      {"top row first", bmpHeaderOf(40, littleEndianBytes(4, 4) + littleEndianBytes(-6, 4)), 4, 6},
      {"version 5", bmpHeaderOf(124, littleEndianBytes(7, 4) + littleEndianBytes(2, 4)), 7, 2},
      {"no width", bmpHeaderOf(40, littleEndianBytes(0, 4) + littleEndianBytes(6, 4)), 0, 0},
      {"a negative width", bmpHeaderOf(40, littleEndianBytes(-4, 4) + littleEndianBytes(6, 4)), 0,
       0},
      {"past the limit", bmpHeaderOf(40, littleEndianBytes(8193, 4) + littleEndianBytes(8192, 4)),
       0, 0},
      {"the most negative height",
       bmpHeaderOf(40, littleEndianBytes(1, 4) + littleEndianBytes(0x80000000u, 4)), 0, 0},
      {"an unknown header", bmpHeaderOf(20, littleEndianBytes(4, 4) + littleEndianBytes(6, 4)), 0,
       0},
      {"cut short", bmpHeaderOf(40, littleEndianBytes(4, 4)), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto size = PictureDecoder::sizeOfData(c.bytes);
    ASSERT_EQ(size.has_value(), c.width > 0);
    if (!size) continue;
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
  }
}

// A GIF that declares no screen took its first picture's far edge as its canvas: 126,468 × 440
// for a 47-byte file. Its canvas is the picture's own size now, and a declared screen crops
// what lies outside it. That picture, 65,282 × 255, is more than 47 bytes can fill: refused.
TEST(GifPictureTest, TheCanvasIsTheDeclaredScreenOrThePicturesOwnSize) {
  EXPECT_FALSE(
      PictureDecoder::sizeOfData(limitSeed("picture-gif-offset-screen-126468x440-slow.gif")));

  const std::vector<std::vector<GifPixelType>> rows = {{0, 1, 2}, {3, 0, 1}};
  struct Case {
    std::string what;
    int screenWidth, screenHeight, left, top;
    int width, height;
    std::vector<std::uint32_t> pixels;  // in reading order, 0 where nothing shows
  };
  const Case cases[] = {
      {"no screen, placed far out",
       0,
       0,
       61186,
       185,
       3,
       2,
       {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xFF0000, 0x00FF00}},
      {"a screen that holds it",
       4,
       3,
       1,
       1,
       4,
       3,
       {0, 0, 0, 0, 0, 0xFF0000, 0x00FF00, 0x0000FF, 0, 0xFFFFFF, 0xFF0000, 0x00FF00}},
      {"a screen that crops it", 2, 2, 1, 1, 2, 2, {0, 0, 0, 0xFF0000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bytes = gifPicture(c.screenWidth, c.screenHeight, c.left, c.top, rows);
    const auto size = PictureDecoder::sizeOfData(bytes);
    const auto image = PictureDecoder::decodeData(bytes);
    ASSERT_TRUE(size);
    ASSERT_TRUE(image);
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
    ASSERT_EQ(image->width, c.width);
    ASSERT_EQ(image->height, c.height);
    for (int i = 0; i < c.width * c.height; ++i) {
      const int x = i % c.width;
      const int y = i / c.width;
      EXPECT_EQ(image->rgbAt(x, y), c.pixels[i]) << x << "," << y;
      EXPECT_EQ(image->pixels[static_cast<std::size_t>(i) * 4 + 3], c.pixels[i] ? 0xFF : 0);
    }
  }
}

// A progressive picture keeps every coefficient, 8 bytes a pixel for CMYK: 6000 × 6000 would
// take 288 MB before its first scan is read (a 1 MiB file peaked at +767 MiB). It is refused
// from its header; a small one decodes.
TEST(JpegPictureTest, AProgressivePictureIsRefusedWhenItsCoefficientsPassTheLimit) {
  EXPECT_TRUE(PictureDecoder::decodeData(progressiveJpegClaiming(16, 16, true)));
  const auto large = progressiveJpegClaiming(6000, 6000, true);
  EXPECT_FALSE(PictureDecoder::sizeOfData(large));
  AllocationWatch watch(64 << 20);
  EXPECT_FALSE(PictureDecoder::decodeData(large));
  if (watch.available()) {
    EXPECT_EQ(watch.countAtLeastThreshold(), 0u);
  }
}

// The readers decoded into a buffer, grew it for its guard bytes (a second copy of the
// picture) and kept it: a picture is now decoded into the one buffer it keeps.
TEST(PictureDecoderTest, AStillPictureIsDecodedIntoTheOneBufferItKeeps) {
  constexpr int kSide = 512;
  constexpr std::size_t kPixelBytes = std::size_t{kSide} * kSide * 4;
  const std::string jpeg = greyJpeg(kSide, kSide, false);

  for (const auto& [what, bytes] :
       {std::pair{"PNG", oneColourPng(kSide, kSide, 0x606060)}, std::pair{"JPEG", jpeg}}) {
    SCOPED_TRACE(what);
    std::optional<DecodedImage> image;
    {
      AllocationWatch watch(kPixelBytes / 2);
      if (!watch.available()) GTEST_SKIP() << "needs AddressSanitizer's allocation hooks";
      image = PictureDecoder::decodeData(bytes);
      EXPECT_EQ(watch.countAtLeastThreshold(), 1u) << "allocations of half the picture or more";
      EXPECT_LT(watch.largest(), kPixelBytes + 1024);
    }
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels.size(), kPixelBytes);
    EXPECT_EQ(image->rgbAt(kSide - 1, kSide - 1) & 0xF0F0F0, 0x606060u);
  }
}

namespace {

// An 8-bit grey BMP of one shade (its decoded frame is a quarter of the BGRA picture).
std::string greyBmp(int width, int height, unsigned char shade) {
  const int rowBytes = (width + 3) / 4 * 4;
  const std::uint32_t pixelsAt = 14 + 40 + 256 * 4;
  std::string bmp = "BM" + littleEndianBytes(pixelsAt + rowBytes * height, 4) +
                    littleEndianBytes(0, 4) + littleEndianBytes(pixelsAt, 4);
  bmp += littleEndianBytes(40, 4) + littleEndianBytes(width, 4) + littleEndianBytes(height, 4) +
         littleEndianBytes(1, 2) + littleEndianBytes(8, 2) + littleEndianBytes(0, 4) +
         littleEndianBytes(rowBytes * height, 4) + littleEndianBytes(2835, 4) +
         littleEndianBytes(2835, 4) + littleEndianBytes(256, 4) + littleEndianBytes(0, 4);
  for (int i = 0; i < 256; ++i) bmp += std::string(3, static_cast<char>(i)) + '\0';
  return bmp + std::string(static_cast<std::size_t>(rowBytes) * height, static_cast<char>(shade));
}

}  // namespace

// FFmpeg's pictures (a BMP) were converted into a frame of FFmpeg's and copied out: now they
// are converted straight into the buffer the picture keeps, and read at a smaller size when
// asked, none of the picture's size is held.
TEST(PictureDecoderTest, ABmpIsConvertedIntoTheOneBufferItKeepsOrReadAtTheSizeAsked) {
  constexpr int kSide = 512;
  constexpr std::size_t kPixelBytes = std::size_t{kSide} * kSide * 4;
  const auto bmp = greyBmp(kSide, kSide, 0x60);
  std::optional<DecodedImage> image;
  {
    AllocationWatch watch(kPixelBytes / 2);
    if (!watch.available()) GTEST_SKIP() << "needs AddressSanitizer's allocation hooks";
    image = PictureDecoder::decodeData(bmp);
    EXPECT_EQ(watch.countAtLeastThreshold(), 1u) << "allocations of half the picture or more";
    EXPECT_LT(watch.largest(), kPixelBytes + 64 * 1024);
  }
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, kSide);
  EXPECT_EQ(image->pixels.size(), kPixelBytes);
  EXPECT_EQ(image->rgbAt(kSide - 1, kSide - 1), 0x606060u);

  const auto bmpAndPng = {std::pair{"BMP", bmp},
                          std::pair{"PNG", oneColourPng(kSide, kSide, 0x606060)}};
  for (const auto& [what, bytes] : bmpAndPng) {
    SCOPED_TRACE(what);
    std::optional<DecodedImage> small;
    {
      AllocationWatch watch(kPixelBytes / 2);
      small = PictureDecoder::decodeData(bytes, PictureSize{128, 64});
      // Neither is held whole: the PNG is reduced as its rows are read, the BMP converted at
      // the size.
      EXPECT_EQ(watch.countAtLeastThreshold(), 0u);
    }
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 64) << "proportions kept";
    EXPECT_EQ(small->height, 64);
    EXPECT_EQ(small->pixels.size(), std::size_t{64} * 64 * 4);
    // Grey to its edges (a conversion through YUV may be one step off).
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{32, 32}, std::pair{63, 63}}) {
      const auto rgb = small->rgbAt(x, y);
      for (int shift : {0, 8, 16}) EXPECT_NEAR(static_cast<int>((rgb >> shift) & 0xFF), 0x60, 2);
    }
  }
  // A picture within the size is read as it is.
  const auto same = PictureDecoder::decodeData(bmp, PictureSize{1024, 1024});
  ASSERT_TRUE(same);
  EXPECT_EQ(same->width, kSide);
}

// An 8192 × 8192 PNG avatar drawn 180 pixels wide is reduced as its rows are read: it is never
// held whole (256 MiB), and comes out between the drawn size and twice it, its colours kept.
TEST(PngPictureTest, ALargePngReadForASmallSizeIsReducedRowByRow) {
  const std::string png = limitSeed("picture-png-8192x8192-avatar-crashes-drawing.png");
  std::optional<DecodedImage> reduced;
  {
    AllocationWatch watch(8u << 20);
    reduced = PictureDecoder::decodeNear(png, PictureSize{180, 180});
    if (watch.available()) {
      EXPECT_EQ(watch.countAtLeastThreshold(), 0u);
    }
  }
  ASSERT_TRUE(reduced);
  EXPECT_GE(reduced->width, 180);
  EXPECT_LT(reduced->width, 360);
  EXPECT_EQ(reduced->width, reduced->height);
  // Fitted exactly when asked for a size.
  const auto fitted = PictureDecoder::decodeData(png, PictureSize{60, 60});
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted->width, 60);
  EXPECT_EQ(fitted->height, 60);
  // The same picture read whole and reduced after agrees with the rows reduced as they came.
  const auto small = PictureDecoder::decodeData(png, PictureSize{360, 360});
  ASSERT_TRUE(small);
  EXPECT_NEAR(static_cast<int>(small->rgbAt(180, 180) & 0xFF),
              static_cast<int>(reduced->rgbAt(reduced->width / 2, reduced->height / 2) & 0xFF), 24);
}

// Scaling read the whole picture into a frame of FFmpeg's first: now it is read a strip at a
// time, and the scaled picture is made in its own buffer.
TEST(PixelConversionTest, ScalingMakesNoCopyOfTheWholePicture) {
  constexpr int kSide = 512;
  constexpr std::size_t kPixelBytes = std::size_t{kSide} * kSide * 4;
  DecodedImage image{kSide, kSide, std::vector<std::uint8_t>(kPixelBytes)};
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      auto* pixel = &image.pixels[(static_cast<std::size_t>(y) * kSide + x) * 4];
      pixel[0] = static_cast<std::uint8_t>(x / 2);  // blue grows to the right
      pixel[1] = static_cast<std::uint8_t>(y / 2);  // green grows downwards
      pixel[2] = 0x40;
      pixel[3] = 0xFF;
    }
  }
  std::optional<DecodedImage> scaled;
  {
    AllocationWatch watch(kPixelBytes / 4);
    if (!watch.available()) GTEST_SKIP() << "needs AddressSanitizer's allocation hooks";
    scaled = PixelConversion::scaleBGRA(image, kSide / 2, kSide / 2);
    EXPECT_EQ(watch.countAtLeastThreshold(), 1u) << "the scaled picture alone";
    EXPECT_LT(watch.largest(), kPixelBytes / 4 + 64 * 1024);
  }
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->pixels.size(), kPixelBytes / 4);
  // Each strip lands where it belongs: the gradients run on across the strips' seams.
  for (int y = 0; y < kSide / 2; y += 7) {
    const auto rgb = scaled->rgbAt(kSide / 4, y);
    EXPECT_NEAR(static_cast<int>((rgb >> 8) & 0xFF), y, 2) << y;
    EXPECT_EQ(rgb >> 16, 0x40u) << y;
  }
}

namespace {

// An 8-bit RGB PNG, written by libpng (Adam7-interlaced unless asked), whose pixel (x, y) is
// (4x, 4y, x ^ y).
std::string interlacedGradientPng(int width, int height, bool interlaced = true) {
  platform::testing::MediaFixtures::PngWriting how;
  how.colourType = PNG_COLOR_TYPE_RGB;
  how.interlaced = interlaced;
  return platform::testing::MediaFixtures::png(width, height, how,
                                               [width](int y, std::uint8_t* row) {
                                                 for (int x = 0; x < width; ++x) {
                                                   row[x * 3] = static_cast<png_byte>(4 * x);
                                                   row[x * 3 + 1] = static_cast<png_byte>(4 * y);
                                                   row[x * 3 + 2] = static_cast<png_byte>(x ^ y);
                                                 }
                                               });
}

}  // namespace

// Pictures from outside as a comment's avatar, drawn 80 pixels wide: an interlaced PNG was read
// whole (308 MB peak for 8192 × 8192), a GIF decoded whole (446 MB), a run-length BMP went
// through FFmpeg (+86 MB), a GIF claiming a screen its 88 bytes cannot fill was allocated
// before it was refused. None now makes an allocation of 16 MB: each is read into its
// reduction, or refused from its header.
TEST(PictureDecoderTest, ThePicturesOfTheFindingsCostTheirDrawnSizeAsAvatars) {
  struct Case {
    const char* file;
    bool drawn;  // false: refused
  };
  const Case cases[] = {
      {"picture-png-8192x8192-interlaced.png", true},
      {"picture-gif-8192x8192.gif", true},
      {"picture-png-8192x8192-avatar-crashes-drawing.png", true},
      {"picture-bmp-rle8-8192x8192.bmp", false},
      {"picture-gif-huge-screen.gif", false},
      {"picture-gif-offset-screen-126468x440-slow.gif", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto bytes = limitSeed(c.file);
    std::optional<DecodedImage> avatar;
    {
      AllocationWatch watch(16u << 20);
      avatar = PictureDecoder::decodeNear(bytes, PictureSize{80, 80});
      if (watch.available()) {
        EXPECT_EQ(watch.countAtLeastThreshold(), 0u);
      }
    }
    ASSERT_EQ(avatar.has_value(), c.drawn);
    if (!avatar) continue;
    EXPECT_GE(avatar->width, 80);
    EXPECT_LT(avatar->width, 160);
    EXPECT_GE(avatar->height, 80);
    EXPECT_LT(avatar->height, 160);
    // The interlaced PNG and the GIF are of one colour, to their edges.
    if (std::string(c.file).find("avatar-crashes") == std::string::npos) {
      EXPECT_EQ(avatar->rgbAt(0, 0), avatar->rgbAt(avatar->width - 1, avatar->height - 1));
    }
  }
}

// An interlaced picture read small is read from its first passes alone: those are the picture
// on a grid of every 8th, 4th or 2nd pixel, each pixel where it belongs.
TEST(PngPictureTest, AnInterlacedPictureReadSmallIsItsPixelsOnACoarserGrid) {
  const auto png = interlacedGradientPng(64, 48);
  for (int step : {8, 4, 2}) {
    SCOPED_TRACE(step);
    const auto grid = PictureDecoder::decodeNear(png, PictureSize{64 / step, 48 / step});
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->width, 64 / step);
    ASSERT_EQ(grid->height, 48 / step);
    for (int y = 0; y < grid->height; ++y) {
      for (int x = 0; x < grid->width; ++x) {
        const int ox = x * step, oy = y * step;
        const std::uint32_t want = static_cast<std::uint32_t>(4 * ox) << 16 |
                                   static_cast<std::uint32_t>(4 * oy) << 8 |
                                   static_cast<std::uint32_t>(ox ^ oy);
        ASSERT_EQ(grid->rgbAt(x, y), want) << x << "," << y;
      }
    }
  }
  // Read whole, it is the picture.
  const auto whole = PictureDecoder::decodeData(png);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->rgbAt(63, 47), (252u << 16) | (188u << 8) | (63u ^ 47u));
}

// An interlaced picture drawn large (a full-screen cover) kept four 64-bit sums for every pixel
// it made: the 288 KB one of 8192 × 8192 peaked at 144 MiB within 1334² and 576 MiB within
// 4095², more than the whole picture (256 MiB); later 16 bytes of sums a pixel wherever its
// first passes' grid was not the size asked (the audio player's stretched background, within
// 750 × 1334, 20 bytes a pixel). It costs the picture it makes and the rows it is read with.
TEST(PngPictureTest, AnInterlacedPictureReadLargeCostsItsReducedSize) {
  const auto bytes = limitSeed("picture-png-8192x8192-interlaced.png");
  for (const PictureSize within : {PictureSize{1334, 1334}, PictureSize{4095, 4095},
                                   PictureSize{750, 1334}, PictureSize{500, 500}}) {
    SCOPED_TRACE(std::to_string(within.width) + "x" + std::to_string(within.height));
    std::optional<DecodedImage> cover;
    std::size_t peak = 0;
    {
      AllocationWatch watch(0);
      if (!watch.available()) GTEST_SKIP() << "needs AddressSanitizer's allocation hooks";
      cover = PictureDecoder::decodeNear(bytes, within);
      peak = watch.peakRise();
    }
    ASSERT_TRUE(cover);
    EXPECT_GE(cover->width, within.width);
    EXPECT_LT(cover->width, 2 * within.width);
    EXPECT_GE(cover->height, within.height);
    EXPECT_LT(cover->height, 2 * within.height);
    EXPECT_LE(peak, cover->pixels.size() + (1u << 20));
    EXPECT_EQ(cover->rgbAt(0, 0), cover->rgbAt(cover->width - 1, cover->height - 1));
  }
}

// Read smaller, an interlaced picture is the plain picture reduced by the same factors from the
// pixels of its first passes alone (a grid of every 8th, 4th, 2nd pixel across or down, no
// coarser than the factors), and costs what it makes: its passes are read in the order they
// come into the picture where each block holds one pixel of the grid or sums are few, else
// side by side. It came out of another size than the plain picture where the grid did not
// divide the factors, and a wide one reduced only across was read whole.
TEST(PngPictureTest, AnInterlacedPictureReadSmallerIsThePlainPictureReducedAlike) {
  struct Case {
    PictureSize own;
    PictureSize within;
    BoxReduction::Factors grid;  // of the first passes the reduction reads (1, 1: every pass)
  };
  const Case cases[] = {
      {{256, 256}, {60, 100}, {2, 2}},
      {{256, 256}, {20, 30}, {8, 8}},
      {{200, 120}, {40, 12}, {4, 8}},
      {{300, 200}, {50, 100}, {2, 2}},
      {{2048, 512}, {1024, 1024}, {1, 1}},
      {{256, 256}, {32, 32}, {8, 8}},  // each block one pixel of the grid: in place
      {{4096, 64}, {8, 32}, {2, 2}},   // sums of few pixels, long rows: in their order
      {{250, 88}, {83, 29}, {2, 2}},   // the last column's and row's blocks hold none of it
      {{1, 300}, {1, 7}, {1, 2}},      // passes without columns
      {{301, 20}, {1, 1}, {8, 8}},     // one pass
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.own.width) + "x" + std::to_string(c.own.height) + " within " +
                 std::to_string(c.within.width) + "x" + std::to_string(c.within.height));
    const auto interlaced = interlacedGradientPng(c.own.width, c.own.height);
    const auto plainBytes = interlacedGradientPng(c.own.width, c.own.height, false);
    const auto plain = PictureDecoder::decodeData(plainBytes);
    ASSERT_TRUE(plain);
    const auto factors =
        BoxReduction::factorsToReach(c.own, BoxReduction::sidesWithin(c.own, c.within));
    const auto want = BoxReduction::reduce(*plain, factors.x, factors.y, c.grid);
    std::optional<DecodedImage> plainRead;
    std::size_t plainPeak = 0;
    {
      AllocationWatch watch(0);
      plainRead = PictureDecoder::decodeNear(plainBytes, c.within);
      plainPeak = watch.peakRise();
    }
    ASSERT_TRUE(plainRead);
    std::optional<DecodedImage> read;
    std::size_t peak = 0;
    bool watched = false;
    {
      AllocationWatch watch(0);
      read = PictureDecoder::decodeNear(interlaced, c.within);
      peak = watch.peakRise();
      watched = watch.available();
    }
    ASSERT_TRUE(read);
    ASSERT_EQ(read->width, plainRead->width);
    ASSERT_EQ(read->height, plainRead->height);
    ASSERT_EQ(read->width, want.width);
    ASSERT_EQ(read->height, want.height);
    EXPECT_TRUE(read->pixels == want.pixels);
    // The plain read's cost, and the rows of a reader for each other pass (two as stored and
    // zlib's window).
    if (watched) EXPECT_LE(peak, plainPeak + 6 * (2 * 3 * c.own.width + (64u << 10)));
  }
}

// Thin pictures came out smaller than drawn, or fitted to their rounded-up reduction: a JPEG of
// 2262 × 5 drawn at 385 × 1 read 283 × 1; a PNG or GIF of 640 × 9 asked for within 367 × 2 came
// out 107 × 2, where 142 × 2 fits.
TEST(PictureDecoderTest, ThinPicturesAreReadNoSmallerThanDrawnAndFittedToTheirOwnShape) {
  struct Case {
    const char* file;
    PictureSize within;
    bool fitted;       // decodeData (exactly the size) or decodeNear (at least it)
    PictureSize size;  // the size fitted, or the least size near
  };
  const Case cases[] = {
      {"picture-thin-jpeg-2262x5-near-385x1-gives-283x1.jpg", {385, 1}, false, {385, 1}},
      {"picture-thin-jpeg-2262x5-near-385x1-gives-283x1.jpg", {385, 1}, true, {385, 1}},
      {"picture-thin-png-640x9-fit-367x2-gives-107x2.png", {367, 2}, true, {142, 2}},
      {"picture-thin-png-640x9-fit-367x2-gives-107x2.png", {367, 2}, false, {142, 2}},
      {"picture-thin-gif-640x9-fit-367x2-gives-107x2.gif", {367, 2}, true, {142, 2}},
      {"picture-thin-gif-640x9-fit-367x2-gives-107x2.gif", {367, 2}, false, {142, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.fitted ? " fitted" : " near"));
    const auto bytes = limitSeed(c.file);
    const auto image = c.fitted ? PictureDecoder::decodeData(bytes, c.within)
                                : PictureDecoder::decodeNear(bytes, c.within);
    ASSERT_TRUE(image);
    if (c.fitted) {
      EXPECT_EQ(image->width, c.size.width);
      EXPECT_EQ(image->height, c.size.height);
    } else {
      EXPECT_GE(image->width, c.size.width);
      EXPECT_GE(image->height, c.size.height);
    }
  }
}

namespace {

// zlib data of raw bytes handed a piece at a time: a thin picture's rows are megabytes raw and
// kilobytes compressed.
class ZlibWriter {
 public:
  // Runs alone for hundreds of megabytes of rows alike: a fraction of the time.
  explicit ZlibWriter(bool runs = false) {
    EXPECT_EQ(
        deflateInit2(&stream_, runs ? 1 : 9, Z_DEFLATED, 15, 8, runs ? Z_RLE : Z_DEFAULT_STRATEGY),
        Z_OK);
  }
  void add(const std::string& raw, std::uint64_t times = 1) {
    if (raw.empty() || times == 0) return;
    // Short rows many times over are handed on a megabyte of them at a time.
    const std::uint64_t perBlock = std::max<std::uint64_t>(1, (1u << 20) / raw.size());
    std::string block;
    for (std::uint64_t i = 0; i < std::min(perBlock, times); ++i) block += raw;
    for (std::uint64_t left = times; left > 0;) {
      const std::uint64_t now = std::min(perBlock, left);
      pending_.append(block, 0, now * raw.size());
      left -= now;
      if (pending_.size() >= (1u << 20)) deflatePending(Z_NO_FLUSH);
    }
  }
  std::string finish() {
    EXPECT_EQ(deflatePending(Z_FINISH), Z_STREAM_END);
    deflateEnd(&stream_);
    return out_;
  }

 private:
  int deflatePending(int flush) {
    stream_.next_in = reinterpret_cast<Bytef*>(pending_.data());
    stream_.avail_in = static_cast<uInt>(pending_.size());
    std::vector<unsigned char> buffer(1 << 16);
    int result = Z_OK;
    do {
      stream_.next_out = buffer.data();
      stream_.avail_out = static_cast<uInt>(buffer.size());
      result = deflate(&stream_, flush);
      out_.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream_.avail_out);
    } while (stream_.avail_out == 0);
    pending_.clear();
    return result;
  }

  z_stream stream_{};
  std::string pending_;
  std::string out_;
};

constexpr std::uint32_t kThinColour = 0x20C040;

// A row of `rowBytes` bytes of pixels of 1 bit, the highest first: the first `first` 0, the
// rest 1.
std::string halfBits(std::uint64_t first, std::uint64_t rowBytes) {
  std::string bits(rowBytes, '\xFF');
  std::fill_n(bits.begin(), first / 8, '\0');
  if (first % 8) bits[first / 8] = static_cast<char>(0xFF >> (first % 8));
  return bits;
}

// A PNG of `width` × `height` of palette entries (1 bit a pixel): kThinColour along the first
// half of its length (its longer side), white along the second, so that a reduction mirrored or
// turned shows; or a 16-bit RGBA one of black. Adam7-interlaced when asked.
std::string thinPng(std::uint32_t width, std::uint32_t height, bool interlaced,
                    bool rgba16 = false) {
  const bool wide = width >= height;
  ZlibWriter data;
  // The rows of a pass (or of the picture), those of each half alike: `rows` rows from `top`,
  // `down` apart, each of `columns` pixels from `start`, `step` apart.
  const auto addRows = [&](std::uint64_t top, std::uint64_t down, std::uint64_t rows,
                           std::uint64_t start, std::uint64_t step, std::uint64_t columns) {
    const auto rowOf = [&](std::uint64_t first) {
      return rgba16 ? std::string(1 + columns * 8, '\0')
                    : std::string(1, '\0') + halfBits(first, (columns + 7) / 8);
    };
    if (wide) {
      const std::uint64_t half = width / 2;
      data.add(rowOf(half > start ? std::min(columns, (half - start + step - 1) / step) : 0), rows);
      return;
    }
    const std::uint64_t half = height / 2;
    const std::uint64_t upper = half > top ? std::min(rows, (half - top + down - 1) / down) : 0;
    data.add(rowOf(columns), upper);
    data.add(rowOf(0), rows - upper);
  };
  if (!interlaced) {
    addRows(0, 1, height, 0, 1, width);
  } else {
    for (int pass = 0; pass < 7; ++pass) {
      const std::uint64_t columns = PNG_PASS_COLS(width, pass), rows = PNG_PASS_ROWS(height, pass);
      if (!columns || !rows) continue;
      addRows(PNG_PASS_START_ROW(pass), std::uint64_t{1} << PNG_PASS_ROW_SHIFT(pass), rows,
              PNG_PASS_START_COL(pass), std::uint64_t{1} << PNG_PASS_COL_SHIFT(pass), columns);
    }
  }
  const std::string header =
      bigEndianBytes(width) + bigEndianBytes(height) +
      (rgba16 ? std::string("\x10\x06\0\0", 4) : std::string("\x01\x03\0\0", 4)) +
      std::string(1, interlaced ? '\x01' : '\0');
  const std::string palette = rgba16 ? "" : pngChunk("PLTE", "\x20\xC0\x40\xFF\xFF\xFF");
  return "\x89PNG\r\n\x1a\n" + pngChunk("IHDR", header) + palette +
         pngChunk("IDAT", data.finish()) + pngChunk("IEND", "");
}

// A plain 1-bit BMP in halves as thinPng's: palette entry 0, kThinColour, along the first half
// of its length, entry 1, white, along the second (its rows stored bottom row first).
std::string thinBmp(std::uint32_t width, std::uint32_t height) {
  const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
  const std::uint32_t pixelsAt = 14 + 40 + 2 * 4;
  std::string bmp = "BM" + littleEndianBytes(0, 4) + littleEndianBytes(0, 4) +
                    littleEndianBytes(pixelsAt, 4) + littleEndianBytes(40, 4) +
                    littleEndianBytes(width, 4) + littleEndianBytes(height, 4) +
                    littleEndianBytes(1, 2) + littleEndianBytes(1, 2) + littleEndianBytes(0, 4) +
                    littleEndianBytes(0, 4) + littleEndianBytes(2835, 4) +
                    littleEndianBytes(2835, 4) + littleEndianBytes(2, 4) + littleEndianBytes(0, 4);
  bmp += littleEndianBytes(kThinColour, 4) + littleEndianBytes(0xFFFFFF, 4);
  const bool wide = width >= height;
  const std::string firstHalf = halfBits(wide ? width / 2 : width, rowBytes);
  const std::string secondHalf = wide ? firstHalf : halfBits(0, rowBytes);
  bmp.reserve(bmp.size() + rowBytes * height);
  for (std::uint32_t stored = 0; stored < height; ++stored) {
    const std::uint32_t y = height - 1 - stored;
    bmp += y < height / 2 ? firstHalf : secondHalf;
  }
  return bmp;
}

// A run-length (RLE8) BMP of `width` × `height` whose rows each end at once.
std::string runLengthBmp(std::uint32_t width, std::uint32_t height) {
  std::string bmp = "BM" + littleEndianBytes(0, 4) + littleEndianBytes(0, 4) +
                    littleEndianBytes(14 + 40 + 4, 4) + littleEndianBytes(40, 4) +
                    littleEndianBytes(width, 4) + littleEndianBytes(height, 4) +
                    littleEndianBytes(1, 2) + littleEndianBytes(8, 2) + littleEndianBytes(1, 4) +
                    std::string(20, '\0') + littleEndianBytes(kThinColour, 4);
  return bmp + std::string("\0\1", 2);
}

}  // namespace

// A picture one or two pixels across as a comment's avatar (60 × 60 pixels): its reduction was
// capped by its short side, so an 8 KB PNG of 33,554,432 × 2 was read at nearly its full
// width (+380 to 513 MB) and ended as a placeholder. Each side is reduced on its own now, the
// rows are unpacked only where the reduction takes them, and what libpng holds is two rows as
// stored: a PNG whose stored rows pass 4 MiB, or whose rows pass 1,048,576, is refused from its
// header. Each of these is read
// at the sides it is drawn at, in its colour, or refused, and none raises the heap by 16 MB.
TEST(PictureDecoderTest, AThinPictureIsReducedAlongItsLengthWithinItsReducedCost) {
  struct Case {
    std::string what;
    std::string bytes;
    bool drawn;                          // false: refused from its header
    std::uint32_t colour = kThinColour;  // 0: not looked at
  };
  std::vector<std::vector<GifPixelType>> column(65535, std::vector<GifPixelType>(1, 1));
  const Case cases[] = {
      {"the finding's PNG", limitSeed("picture-thin-png-33554432x2-read-whole.png"), true, 0},
      {"the finding's BMP", limitSeed("picture-thin-bmp-rle8-2097152x2.bmp"), true, 0},
      {"PNG 33554432 x 2", thinPng(33554432, 2, false), true},
      {"PNG 2 x 1048576", thinPng(2, 1048576, false), true},
      {"PNG 1 x 1048577", thinPng(1, 1048577, false), false},
      {"the finding's PNG of 1 x 67108864",
       limitSeed("picture-tall-png-1x67108864-holds-a-list.png"), false},
      {"PNG 2 x 33554432 (each row a call into libpng)", thinPng(2, 33554432, false), false},
      {"PNG 67108864 x 1 (8 MiB a row)", thinPng(67108864, 1, false), false},
      {"interlaced PNG 33554432 x 2", thinPng(33554432, 2, true), true},
      {"interlaced PNG 2 x 1048576", thinPng(2, 1048576, true), true},
      {"interlaced PNG 2 x 33554432", thinPng(2, 33554432, true), false},
      {"interlaced PNG 67108864 x 1", thinPng(67108864, 1, true), false},
      {"16-bit RGBA PNG 1048576 x 2", thinPng(1048576, 2, false, true), false},
      {"BMP 33554432 x 2", thinBmp(33554432, 2), true},
      {"BMP 67108864 x 1", thinBmp(67108864, 1), true},
      {"BMP 2 x 2097152", thinBmp(2, 2097152), true},
      {"run-length BMP 2 x 33554432", runLengthBmp(2, 33554432), false},
      {"GIF 65535 x 1", gifPicture(65535, 1, 0, 0, {std::vector<GifPixelType>(65535, 1)}), true,
       0x00FF00},
      {"GIF 1 x 65535", gifPicture(1, 65535, 0, 0, column), true, 0x00FF00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto own = PictureDecoder::sizeOfData(c.bytes);
    std::optional<DecodedImage> avatar;
    {
      AllocationWatch watch(16u << 20);
      avatar = PictureDecoder::decodeNear(c.bytes, PictureSize{60, 60});
      if (watch.available()) {
        EXPECT_LT(watch.peakRise(), 16'000'000u);
      }
    }
    ASSERT_EQ(avatar.has_value(), c.drawn);
    if (!avatar) continue;
    ASSERT_TRUE(own);
    const PictureSize sides{std::min(own->width, 60), std::min(own->height, 60)};
    EXPECT_GE(avatar->width, sides.width);
    EXPECT_LT(avatar->width, 2 * sides.width);
    EXPECT_GE(avatar->height, sides.height);
    EXPECT_LT(avatar->height, 2 * sides.height);
    if (c.colour == kThinColour) {
      // In halves along its length, in their order: mirrored or turned, it is not.
      const bool wide = own->width >= own->height;
      const auto along = [&](int quarters) {
        return wide ? avatar->rgbAt(avatar->width * quarters / 4, avatar->height / 2)
                    : avatar->rgbAt(avatar->width / 2, avatar->height * quarters / 4);
      };
      EXPECT_EQ(along(1), kThinColour);
      EXPECT_EQ(along(3), 0xFFFFFFu);
    } else if (c.colour) {
      EXPECT_EQ(avatar->rgbAt(avatar->width / 2, avatar->height / 2), c.colour);
    }
    // Fitted exactly (the short side at least one pixel).
    const auto fitted = PictureDecoder::decodeData(c.bytes, PictureSize{60, 60});
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->width, BoxReduction::fittedSize(*own, {60, 60}).width);
    EXPECT_EQ(fitted->height, BoxReduction::fittedSize(*own, {60, 60}).height);
  }
}

namespace {

// A PNG of `width` × `height` whose every pixel as stored is `pixel` (`depth` bits a sample, of
// `colourType`), Adam7-interlaced when asked; its rows deflated here.
std::string uniformPng(std::uint32_t width, std::uint32_t height, int depth, int colourType,
                       bool interlaced, const std::string& pixel) {
  const int channels = colourType == PNG_COLOR_TYPE_RGB_ALPHA    ? 4
                       : colourType == PNG_COLOR_TYPE_RGB        ? 3
                       : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                 : 1;
  const auto rowOf = [&](std::uint64_t columns) {
    std::string row(1, '\0');
    if (depth >= 8) {
      for (std::uint64_t x = 0; x < columns; ++x) row += pixel;
    } else {
      row.append((columns * depth * channels + 7) / 8, pixel.empty() ? '\0' : pixel[0]);
    }
    return row;
  };
  ZlibWriter data(true);
  for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
    const std::uint64_t columns = interlaced ? PNG_PASS_COLS(width, pass) : width;
    const std::uint64_t rows = interlaced ? PNG_PASS_ROWS(height, pass) : height;
    if (columns && rows) data.add(rowOf(columns), rows);
  }
  const std::string header = bigEndianBytes(width) + bigEndianBytes(height) +
                             static_cast<char>(depth) + static_cast<char>(colourType) +
                             std::string(2, '\0') + static_cast<char>(interlaced ? 1 : 0);
  const std::string palette =
      colourType == PNG_COLOR_TYPE_PALETTE ? pngChunk("PLTE", "\x20\xC0\x40") : "";
  return "\x89PNG\r\n\x1a\n" + pngChunk("IHDR", header) + palette +
         pngChunk("IDAT", data.finish()) + pngChunk("IEND", "");
}

// The bytes of one pixel of 8-bit RGBA.
std::string rgba8(std::uint32_t rgba) {
  return {static_cast<char>(rgba >> 24), static_cast<char>(rgba >> 16),
          static_cast<char>(rgba >> 8), static_cast<char>(rgba)};
}

}  // namespace

// Image views stretch, so a picture is read at sides reduced each on its own. An interlaced one
// was reduced from its first passes' grid by what remained of the factors: where the grid did
// not divide them it came out larger than the plain picture read at that size, and where sums
// for it cost more than the whole picture it was read whole. The 8192² finding within
// 4096 × 8192 took 384 MiB (the plain picture's read, 128 MiB), within a phone's full screen
// (1125 × 2436) 107 MiB; a 16384 × 4096 one within that screen 92 MiB. At every shape it now
// comes out at the plain picture's size and costs the plain picture's read and the rows of a
// reader for each of its other passes.
TEST(PngPictureTest, AnInterlacedPictureReadAtAnyShapeCostsThePlainReadAtThatSize) {
  const auto finding = limitSeed("picture-png-8192x8192-interlaced.png");
  const auto corner = PictureDecoder::decodeNear(finding, PictureSize{8, 8});
  ASSERT_TRUE(corner);
  const std::uint8_t* bgra = corner->pixels.data();
  const std::uint32_t colour = std::uint32_t{bgra[2]} << 24 | std::uint32_t{bgra[1]} << 16 |
                               std::uint32_t{bgra[0]} << 8 | bgra[3];
  const auto square = uniformPng(8192, 8192, 8, PNG_COLOR_TYPE_RGB_ALPHA, false, rgba8(colour));
  const auto wide = uniformPng(16384, 4096, 8, PNG_COLOR_TYPE_RGB_ALPHA, true, rgba8(colour));
  const auto plainWide = uniformPng(16384, 4096, 8, PNG_COLOR_TYPE_RGB_ALPHA, false, rgba8(colour));
  struct Case {
    const char* what;
    const std::string& interlaced;
    const std::string& plain;
    PictureSize within;
  };
  const Case cases[] = {
      {"8192 x 8192 (the finding)", finding, square, {4096, 8192}},
      {"8192 x 8192 (the finding)", finding, square, {1125, 2436}},
      {"16384 x 4096", wide, plainWide, {1125, 2436}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " within " + std::to_string(c.within.width) + "x" +
                 std::to_string(c.within.height));
    std::optional<DecodedImage> plain;
    std::optional<DecodedImage> read;
    std::size_t plainPeak = 0;
    std::size_t peak = 0;
    {
      AllocationWatch watch(0);
      if (!watch.available()) GTEST_SKIP() << "needs AddressSanitizer's allocation hooks";
      plain = PictureDecoder::decodeNear(c.plain, c.within);
      plainPeak = watch.peakRise();
    }
    {
      AllocationWatch watch(0);
      read = PictureDecoder::decodeNear(c.interlaced, c.within);
      peak = watch.peakRise();
    }
    ASSERT_TRUE(plain);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, plain->width);
    EXPECT_EQ(read->height, plain->height);
    EXPECT_TRUE(read->pixels == plain->pixels);
    // And what each of up to six more readers holds (libpng's row and the one before it,
    // zlib's window and state, libpng's reading buffer, as the allocator rounds them up), with
    // the list of the pixels each pass gives.
    const auto rowBytes = 4 * static_cast<std::size_t>(PictureDecoder::sizeOfData(c.plain)->width);
    EXPECT_LE(peak, plainPeak + 6 * (4 * rowBytes + (64u << 10)));
  }
}

// A picture's work is bounded, not only its rows: libpng inflates and unfilters every row of a
// picture read at any size, and a 64 × 1,048,576 16-bit RGBA PNG (512 MiB of rows from a file
// of megabytes) took about a second as an avatar. A picture of more bytes as stored than 8-bit
// RGBA at the pixel limit is refused from its header; every 8-bit picture within that limit,
// the tallest among them, is drawn.
TEST(PngPictureTest, APictureOfMoreWorkThanTheLimitIsRefusedFromItsHeader) {
  struct Case {
    std::string what;
    std::uint32_t width, height;
    int depth, colourType;
    bool interlaced;
    bool drawn;
    bool read = false;  // read as an avatar too (the others: their headers)
  };
  const Case cases[] = {
      {"8-bit RGBA 64 x 1048576, the tallest drawn", 64, 1048576, 8, PNG_COLOR_TYPE_RGB_ALPHA,
       false, true, true},
      {"the same interlaced", 64, 1048576, 8, PNG_COLOR_TYPE_RGB_ALPHA, true, true},
      {"16-bit RGB 42 x 1048576, just under", 42, 1048576, 16, PNG_COLOR_TYPE_RGB, false, true},
      {"16-bit RGB 43 x 1048576, just over", 43, 1048576, 16, PNG_COLOR_TYPE_RGB, false, false},
      {"16-bit RGBA 64 x 1048576", 64, 1048576, 16, PNG_COLOR_TYPE_RGB_ALPHA, false, false},
      {"8-bit RGBA 8192 x 8192", 8192, 8192, 8, PNG_COLOR_TYPE_RGB_ALPHA, true, true},
      {"16-bit RGBA 5815 x 5815, just under", 5815, 5815, 16, PNG_COLOR_TYPE_RGB_ALPHA, false, true,
       true},
      {"16-bit RGBA 5816 x 5816, just over", 5816, 5816, 16, PNG_COLOR_TYPE_RGB_ALPHA, false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int channels = c.colourType == PNG_COLOR_TYPE_RGB_ALPHA    ? 4
                         : c.colourType == PNG_COLOR_TYPE_RGB        ? 3
                         : c.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                     : 1;
    // Every sample at the half of its range: grey, half opaque where there is alpha.
    const std::string pixel(static_cast<std::size_t>(channels * c.depth / 8), '\x80');
    const auto png = uniformPng(c.width, c.height, c.depth, c.colourType, c.interlaced, pixel);
    EXPECT_EQ(PictureDecoder::sizeOfData(png).has_value(), c.drawn);
    EXPECT_EQ(Image::fromData(png) != nullptr, c.drawn);
    if (c.drawn && !c.read) continue;
    std::optional<DecodedImage> avatar;
    {
      AllocationWatch watch(1u << 20);
      avatar = PictureDecoder::decodeNear(png, PictureSize{60, 60});
      // Refused before anything is allocated for its pixels.
      if (watch.available() && !c.drawn) EXPECT_LT(watch.peakRise(), 1u << 20);
    }
    ASSERT_EQ(avatar.has_value(), c.drawn);
    if (!avatar) continue;
    EXPECT_GE(avatar->height, 60);
    EXPECT_EQ(avatar->rgbAt(avatar->width / 2, avatar->height / 2), 0x808080u);
  }
}

// A progressive JPEG holds all its coefficients while it is read: the 420 KB one of 8192 × 8192
// took +190 MB as an avatar (up to 256 MiB was allowed). The photos people take, up to about
// 24 megapixels, are read; a larger one is refused from its header, before anything is spent.
// The budget is 72 MiB, 3 bytes a pixel with colours at half resolution: 6144 × 4096 is at it,
// one more block of 16 columns is past it.
TEST(JpegPictureTest, AProgressivePhotoIsReadWithinItsBudgetAndALargerOneRefused) {
  struct Case {
    std::string what;
    std::string bytes;
    bool drawn;
  };
  const Case cases[] = {
      {"a photo of 6144 x 4096, at the budget", greyJpeg(6144, 4096, true), true},
      {"6160 x 4096, past it", progressiveJpegClaiming(6160, 4096, false), false},
      {"the finding's 8192 x 8192", limitSeed("picture-jpeg-progressive-8192x8192-190MB.jpg"),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PictureDecoder::sizeOfData(c.bytes).has_value(), c.drawn);
    std::optional<DecodedImage> avatar;
    {
      AllocationWatch watch(8u << 20);
      avatar = PictureDecoder::decodeNear(c.bytes, PictureSize{60, 60});
      if (watch.available() && !c.drawn) {
        EXPECT_EQ(watch.countAtLeastThreshold(), 0u);
        EXPECT_LT(watch.peakRise(), 1u << 20);
      }
      if (watch.available() && c.drawn) {
        EXPECT_LT(watch.peakRise(), (72u << 20) + (16u << 20));
      }
    }
    ASSERT_EQ(avatar.has_value(), c.drawn);
    if (!avatar) continue;
    EXPECT_GE(avatar->width, 60);
    EXPECT_LT(avatar->width, 120);
    EXPECT_EQ(avatar->rgbAt(avatar->width / 2, avatar->height / 2), 0x606060u);
  }
}

// Adds `count` scans of the AC coefficients of `component`, a coefficient at a time, each in 11
// steps of precision.
void addAcScans(std::vector<jpeg_scan_info>& scans, int component, int count) {
  for (int k = 1, made = 0; k <= 63 && made < count; ++k) {
    for (int low = 10; low >= 0 && made < count; --low, ++made) {
      scans.push_back({1, {component}, k, k, low == 10 ? 0 : low + 1, low});
    }
  }
}

// A progressive picture's scans each go over the blocks of the colours they carry: 256 scans over
// a grey picture of 38 megapixels (95 KB) held a reader about 2 s, and the picture fuzz target
// 18 s. A picture's scans may go over its blocks 16 times in all (libjpeg's own progression goes
// over them 5 or 6 times); a scan of colours kept at half resolution weighs the blocks it carries.
TEST(JpegPictureTest, AProgressivePictureWhoseScansGoOverItsBlocksTooOftenIsRefused) {
  struct Case {
    const char* what;
    bool colour;
    std::vector<int> acScans;  // for each component
    bool drawn;
  };
  // 64 blocks of grey, 16 of each colour.
  const Case cases[] = {
      {"grey, libjpeg's own progression", false, {}, true},
      {"grey, 16 times over its blocks", false, {15}, true},
      {"grey, 17 times", false, {16}, false},
      // 96 + 10 x 64 + 2 x 20 x 16: 14.3 times over 96 blocks.
      {"colour, 51 scans, most of them of the colours", true, {10, 20, 20}, true},
      // 96 + 20 x 64 + 2 x 8 x 16: 17 times.
      {"colour, 17 times over its blocks", true, {20, 8, 8}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::testing::MediaFixtures::JpegWriting how;
    how.space = c.colour ? JCS_RGB : JCS_GRAYSCALE;
    how.components = c.colour ? 3 : 1;
    how.progressive = true;
    if (!c.acScans.empty()) {
      how.scans.push_back({how.components, {0, 1, 2}, 0, 0, 0, 0});
      for (std::size_t component = 0; component < c.acScans.size(); ++component) {
        addAcScans(how.scans, static_cast<int>(component), c.acScans[component]);
      }
    }
    const auto bytes = platform::testing::MediaFixtures::jpeg(
        64, 64, how,
        [&how](int, JSAMPLE* row) { std::fill(row, row + 64 * how.components, JSAMPLE{0x60}); });
    EXPECT_TRUE(PictureDecoder::sizeOfData(bytes));
    const auto picture = PictureDecoder::decodeData(bytes);
    ASSERT_EQ(picture.has_value(), c.drawn);
    if (picture) EXPECT_EQ(picture->rgbAt(32, 32), 0x606060u);
  }
}

// A picture its reader refuses for what its header claims has no size either, whatever its
// format: the image loader then keeps the view's placeholder for it (a refused PNG showed the
// default avatar, a refused JPEG or run-length BMP a grey box).
TEST(PictureDecoderTest, APictureRefusedForItsHeaderHasNoSizeWhateverItsFormat) {
  const std::pair<const char*, std::string> refused[] = {
      {"PNG of 1 x 67108864", limitSeed("picture-tall-png-1x67108864-holds-a-list.png")},
      {"PNG of 67108864 x 1", thinPng(67108864, 1, false)},
      {"progressive JPEG past its budget", progressiveJpegClaiming(6000, 6000, false)},
      {"progressive CMYK JPEG past its budget", progressiveJpegClaiming(6000, 6000, true)},
      {"run-length BMP of 8192 x 8192", limitSeed("picture-bmp-rle8-8192x8192.bmp")},
      {"GIF claiming a screen its bytes cannot fill", limitSeed("picture-gif-huge-screen.gif")},
  };
  for (const auto& [what, bytes] : refused) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(PictureDecoder::sizeOfData(bytes));
    EXPECT_FALSE(Image::fromData(bytes));
    EXPECT_FALSE(PictureDecoder::decodeNear(bytes, PictureSize{60, 60}));
  }
}

// The fitted read scaled the unreduced picture, which libswscale refuses at 4,194,304 pixels
// wide: a 1 KB BMP the near read drew was refused fitted (a picked photo of that shape was
// refused as an avatar). The fitted read reduces first now, as the near read does, and both
// agree at every size the picture fuzz target asks for.
TEST(PictureDecoderTest, TheFittedAndTheNearReadsAgreeOnAThinPicture) {
  const std::pair<const char*, std::string> pictures[] = {
      {"run-length BMP 4194304 x 1", runLengthBmp(4194304, 1)},
      {"BMP 2 x 2097152", thinBmp(2, 2097152)},
  };
  for (const auto& [what, bytes] : pictures) {
    const auto own = PictureDecoder::sizeOfData(bytes);
    ASSERT_TRUE(own) << what;
    for (const PictureSize within :
         {PictureSize{own->width / 3 + 1, own->height / 5 + 1}, PictureSize{own->width / 9 + 1, 1},
          PictureSize{1, own->height}, PictureSize{60, 60}}) {
      SCOPED_TRACE(std::string(what) + " within " + std::to_string(within.width) + "x" +
                   std::to_string(within.height));
      const auto fitted = BoxReduction::fittedSize(*own, within);
      const auto near = PictureDecoder::decodeNear(bytes, within);
      const auto exact = PictureDecoder::decodeData(bytes, within);
      ASSERT_TRUE(near);
      ASSERT_TRUE(exact);
      EXPECT_GE(near->width, fitted.width);
      EXPECT_GE(near->height, fitted.height);
      EXPECT_EQ(exact->width, fitted.width);
      EXPECT_EQ(exact->height, fitted.height);
    }
  }
}
