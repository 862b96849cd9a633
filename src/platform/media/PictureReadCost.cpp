#include "platform/media/PictureReadCost.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <optional>
#include <string>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <png.h>

#include "platform/media/BoxReduction.h"
#include "platform/media/PictureDecoder.h"

namespace platform {

namespace {

// What every reader spends besides the picture: its library's tables and state, a zlib window.
constexpr std::int64_t kReaderState = std::int64_t{1} << 20;
// A GIF's indexes are held (a byte a pixel) up to this many pixels; a run-length BMP's up to
// half as many.
constexpr std::int64_t kMostGifIndexes = std::int64_t{8} << 20;
constexpr std::int64_t kMostBmpIndexes = std::int64_t{4} << 20;

std::int64_t bigEndianAt(std::string_view bytes, std::size_t at) {
  std::int64_t value = 0;
  for (std::size_t i = at; i < at + 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

// Adam7: the grid of every n-th column and row that the passes up to each one (libpng's 0 to
// 6) make together.
constexpr int kPassGridAcross[7] = {8, 4, 4, 2, 2, 1, 1};
constexpr int kPassGridDown[7] = {8, 8, 4, 4, 2, 2, 1};

// What an interlaced picture's read holds besides its rows, as the PNG reader reads it: read
// whole, nothing (the passes land in the picture); reduced, its first passes alone (those whose
// grid is no finer than the reduction), either in the order they come with sums for the whole
// of what is made (16 bytes a pixel of it; none where each block holds one pixel of the grid)
// or side by side, a reader for each pass (libpng's two rows as stored, zlib's window and state)
// and a row of sums, whichever is cheaper.
std::int64_t interlacedWork(PictureSize own, PictureSize needed, std::int64_t storedRow) {
  const auto factors = BoxReduction::factorsToReach(own, needed);
  if (factors.x == 1 && factors.y == 1) return 0;
  int last = 0;
  while (kPassGridAcross[last] > factors.x || kPassGridDown[last] > factors.y) ++last;
  std::int64_t passes = 0;
  for (int pass = 0; pass <= last; ++pass) {
    const auto width = static_cast<png_uint_32>(own.width);
    const auto height = static_cast<png_uint_32>(own.height);
    if (PNG_PASS_COLS(width, pass) != 0 && PNG_PASS_ROWS(height, pass) != 0) ++passes;
  }
  const std::int64_t outWidth = (std::int64_t{own.width} + factors.x - 1) / factors.x;
  const std::int64_t outHeight = (std::int64_t{own.height} + factors.y - 1) / factors.y;
  const bool inPlace = kPassGridAcross[last] == factors.x && kPassGridDown[last] == factors.y;
  const std::int64_t sumsInOrder = inPlace ? 0 : 16 * outWidth * outHeight;
  const std::int64_t sideBySide =
      passes * (2 * storedRow + (std::int64_t{48} << 10)) + 16 * outWidth;
  return std::min(sumsInOrder, sideBySide);
}

// A PNG's work: libpng's row as stored and the one before it, one of ours, and an interlaced
// picture's own (interlacedWork).
std::int64_t pngWork(std::string_view bytes, PictureSize own, PictureSize needed) {
  // The header (already read by the reader): width, height, depth, colour type, compression,
  // filter and interlace after the signature and the chunk's length and name.
  if (bytes.size() < 29 || bytes.substr(12, 4) != "IHDR") return kReaderState;
  const std::int64_t width = bigEndianAt(bytes, 16);
  const int depth = static_cast<unsigned char>(bytes[24]);
  const int colourType = static_cast<unsigned char>(bytes[25]);
  const bool interlaced = bytes[28] != 0;
  const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
  const std::int64_t storedRow = (width * channels * depth + 7) / 8 + 1;
  std::int64_t work = 3 * storedRow + 8 * std::int64_t{own.height};
  if (interlaced) work += interlacedWork(own, needed, storedRow);
  return work;
}

struct CostJpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf failed;
};

void failCostJpeg(j_common_ptr info) {
  std::longjmp(reinterpret_cast<CostJpegErrors*>(info->err)->failed, 1);
}
void ignoreCostJpegMessage(j_common_ptr) {}

// The coefficients a picture of several scans (progressive) keeps while it is read, from its
// header; nothing for one scan.
std::int64_t jpegCoefficients(std::string_view bytes) {
  jpeg_decompress_struct info{};
  CostJpegErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = failCostJpeg;
  errors.manager.output_message = ignoreCostJpegMessage;
  jpeg_create_decompress(&info);
  std::int64_t coefficients = 0;
  if (setjmp(errors.failed) == 0) {
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK && jpeg_has_multiple_scans(&info)) {
      for (int i = 0; i < info.num_components; ++i) {
        coefficients += static_cast<std::int64_t>(info.comp_info[i].width_in_blocks) *
                        info.comp_info[i].height_in_blocks *
                        static_cast<std::int64_t>(sizeof(JBLOCK));
      }
    }
  }
  jpeg_destroy_decompress(&info);
  return coefficients;
}

// A JPEG's work: the coefficients of a progressive one, and libjpeg's rows of each colour
// (two groups of 16 for its upsampling) with one of ours.
std::int64_t jpegWork(std::string_view bytes, PictureSize own) {
  return jpegCoefficients(bytes) + 4 * 2 * 16 * std::int64_t{own.width} + 4 * own.width;
}

// A side reduced by the whole factor that keeps it no shorter than `needed`: less than twice
// that, never longer than it is.
std::int64_t reducedSide(std::int64_t own, std::int64_t needed) {
  const std::int64_t factor = std::max<std::int64_t>(1, own / std::max<std::int64_t>(1, needed));
  return (own + factor - 1) / factor;
}

// The reduced picture's pixels: a JPEG is first read at an eighth, a quarter or a half of its
// size where both sides stay no shorter than needed (its sides rounded up).
std::int64_t reducedPixelsOf(PictureSize own, PictureSize needed, bool jpeg) {
  std::int64_t width = own.width, height = own.height;
  for (std::int64_t d : {8, 4, 2}) {
    if (!jpeg) break;
    const std::int64_t w = (own.width + d - 1) / d, h = (own.height + d - 1) / d;
    if (w >= needed.width && h >= needed.height) {
      width = w, height = h;
      break;
    }
  }
  return reducedSide(width, needed.width) * reducedSide(height, needed.height);
}

}  // namespace

std::int64_t PictureReadCost::of(const std::string& bytes, PictureSize within) {
  const auto own = PictureDecoder::sizeOfData(bytes);
  if (!own) return kRefused;
  const bool jpeg = bytes.starts_with("\xFF\xD8\xFF");
  const PictureSize needed = BoxReduction::sidesWithin(*own, within);
  const std::int64_t reduced = reducedPixelsOf(*own, needed, jpeg);
  // The reduced picture and its fitted copy, and a row of sums of its reduction.
  std::int64_t cost = kReaderState + 8 * reduced + 16 * std::min<std::int64_t>(own->width, reduced);
  const std::int64_t pixels = std::int64_t{own->width} * own->height;
  if (bytes.starts_with("\x89PNG")) {
    cost += pngWork(bytes, *own, needed);
  } else if (jpeg) {
    cost += jpegWork(bytes, *own);
  } else if (bytes.starts_with("GIF")) {
    cost += std::min(pixels, kMostGifIndexes) + 2 * std::int64_t{own->width};
  } else {
    cost += std::min(pixels, kMostBmpIndexes) + 4 * std::int64_t{own->width};
  }
  return cost;
}

}  // namespace platform
