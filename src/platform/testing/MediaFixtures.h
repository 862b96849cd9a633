#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// After <cstdio>: libjpeg's header needs FILE.
#include <jpeglib.h>
#include <png.h>

namespace platform::testing {

// Real media files made at test time: a sine tone (and a moving picture) of a given length,
// encoded with LAME and FFmpeg's encoders, so tests read lengths the files really have.
class MediaFixtures {
 public:
  // 16-bit PCM WAV.
  static void writeWav(const std::filesystem::path& path, double seconds, int sampleRate = 16000,
                       int channels = 1, double frequency = 440, double amplitude = 0.5);
  // MP3 (LAME, 128 kbit/s, mono 44.1 kHz) with its "Info" tag, so its length reads exactly.
  static void writeMp3(const std::filesystem::path& path, double seconds);
  // AAC in an M4A container.
  static void writeM4a(const std::filesystem::path& path, double seconds);
  // H.264 (or MPEG-4 part 2 where no H.264 encoder is built) with AAC sound in MP4. With
  // `fastStart` the index comes first, so a stream can be read before its end arrives.
  static void writeMp4(const std::filesystem::path& path, double seconds, int width = 160,
                       int height = 120, bool fastStart = false);
  // A PNG picture of 8-bit RGB pixels, rows without padding.
  static void writePng(const std::filesystem::path& path, int width, int height,
                       const std::vector<std::uint8_t>& rgb);
  // A picture (PNG, or JPEG for a ".jpg" path) of `width` × `height` on white with a code drawn
  // by zxing-cpp's writer in the box (left, top, side, height) of the picture: `format` is
  // "QR", "EAN-13", "EAN-8", "Code 39", "Code 93" or "Code 128". No format: a picture with
  // grey stripes and no code.
  struct CodeBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
  };
  static void writeCodePicture(const std::filesystem::path& path, int width, int height,
                               const std::string& format, const std::string& text, CodeBox box);
  // How a JPEG is written: `components` bytes a pixel in `space`, at `quality` (libjpeg's
  // default when 0), progressive or baseline; progressive with a script of `scans` of its own
  // when there are any.
  struct JpegWriting {
    J_COLOR_SPACE space = JCS_RGB;
    int components = 3;
    int quality = 0;
    bool progressive = false;
    std::vector<jpeg_scan_info> scans;
  };
  // The bytes of a JPEG of `width` × `height` as libjpeg writes it (an RGB one as YCbCr with
  // colours at half resolution, as cameras write them), each row as `fill` sets it.
  static std::string jpeg(int width, int height, const JpegWriting& how,
                          const std::function<void(int y, JSAMPLE* row)>& fill);
  // How a PNG is written: its colour type and bits a sample, Adam7-interlaced or not, at zlib's
  // `compressionLevel` (its default when -1).
  struct PngWriting {
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int depth = 8;
    bool interlaced = false;
    int compressionLevel = -1;
  };
  // The bytes of a PNG of `width` × `height` as libpng writes it (of any height: no limit of
  // its reader's is asked of the writer), each row as `fill` sets it.
  static std::string png(int width, int height, const PngWriting& how,
                         const std::function<void(int y, std::uint8_t* row)>& fill);
  // The bytes of a progressive JPEG of `width` × `height` of a soft gradient: reading it holds
  // all its coefficients, 3 bytes a pixel.
  static std::string progressiveJpeg(int width, int height);
  // The bytes of a PNG of `width` × `height` of one 8-bit grey `shade`, Adam7-interlaced or not,
  // whose one zlib stream goes on past its rows with `zerosAfter` bytes of zeros before it ends
  // (checksum and all), in IDAT chunks of `chunkBytes` at most: a picture whose stream inflates
  // to far more than its header declares (a megabyte of it to a gigabyte).
  static std::string pngInflatingPastItsRows(int width, int height, bool interlaced,
                                             std::uint8_t shade, std::uint64_t zerosAfter,
                                             std::size_t chunkBytes = 8192);
  // The bytes of a file.
  static std::string read(const std::filesystem::path& path);
};

}  // namespace platform::testing
