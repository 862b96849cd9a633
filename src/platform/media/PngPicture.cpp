#include "platform/media/PngPicture.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/base/Log.h"
#include "platform/media/BoxReduction.h"
#include "platform/media/CameraScene.h"
#include "platform/media/GuardBytes.h"
#include "platform/media/PictureInput.h"

namespace platform {

namespace {

void readPngBytes(png_structp png, png_bytep into, png_size_t length) {
  auto* input = static_cast<PictureInput*>(png_get_io_ptr(png));
  if (length > input->bytes.size() - input->at) png_error(png, "the picture ends early");
  std::memcpy(into, input->bytes.data() + input->at, length);
  input->at += length;
}

void failPng(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignorePngWarning(png_structp, png_const_charp) {}

// One read: libpng's structures, freed with it.
class PngRead {
 public:
  explicit PngRead(std::string_view bytes) : input_{bytes} {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failPng, ignorePngWarning);
    if (png_) info_ = png_create_info_struct(png_);
    if (!info_) return;
    png_set_read_fn(png_, &input_, readPngBytes);
    // A side may be long as long as the whole stays within the limit (checked after the
    // header); a chunk libpng keeps may not take more than a few megabytes.
    png_set_user_limits(png_, static_cast<png_uint_32>(CameraScene::kMaxPixels),
                        static_cast<png_uint_32>(CameraScene::kMaxPixels));
    png_set_chunk_malloc_max(png_, 8 << 20);
    // Only the chunks the pixels need are read (IHDR, PLTE, tRNS, IDAT); texts, profiles and
    // the rest are skipped unread. libpng reports a chunk past the cap above as a benign
    // error and then allocates and clears whatever length it claims (gigabytes for 42 bytes).
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  }
  ~PngRead() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
  PngRead(const PngRead&) = delete;
  PngRead& operator=(const PngRead&) = delete;

  bool ready() const { return info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  PictureInput input_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

bool withinPngLimit(png_structp png, png_infop info) {
  const auto width = png_get_image_width(png, info);
  const auto height = png_get_image_height(png, info);
  return width > 0 && height > 0 &&
         static_cast<std::int64_t>(width) * height <= CameraScene::kMaxPixels;
}

// Reads the header into `size`; false on damage (libpng's errors end here).
bool readPngHeader(PngRead& read, PictureSize* size) {
  if (setjmp(png_jmpbuf(read.png()))) return false;
  png_read_info(read.png(), read.info());
  if (!withinPngLimit(read.png(), read.info())) return false;
  size->width = static_cast<int>(png_get_image_width(read.png(), read.info()));
  size->height = static_cast<int>(png_get_image_height(read.png(), read.info()));
  return true;
}

// Asks libpng for BGRA rows of 8 bits a channel, whatever the picture's own format.
void setBgraOutput(png_structp png) {
  png_set_expand(png);  // palette and low-bit grey to 8 bits, transparency to alpha
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
}

// Reads the pixels, the header already read, into `pixels` as BGRA rows.
bool readPngPixels(PngRead& read, const PictureSize& size, std::vector<std::uint8_t>* pixels,
                   std::vector<png_bytep>* rows) {
  if (setjmp(png_jmpbuf(read.png()))) return false;
  png_structp png = read.png();
  setBgraOutput(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, read.info());
  const auto rowBytes = static_cast<std::size_t>(size.width) * 4;
  if (png_get_rowbytes(png, read.info()) != rowBytes) return false;
  for (int y = 0; y < size.height; ++y) (*rows)[y] = pixels->data() + y * rowBytes;
  png_read_image(png, rows->data());
  return true;
}

// Reads a picture that is not interlaced a row at a time into `reduction`.
bool readPngRows(PngRead& read, const PictureSize& size, BoxReduction* reduction,
                 std::vector<std::uint8_t>* row) {
  if (setjmp(png_jmpbuf(read.png()))) return false;
  png_structp png = read.png();
  setBgraOutput(png);
  png_read_update_info(png, read.info());
  if (png_get_rowbytes(png, read.info()) != static_cast<std::size_t>(size.width) * 4) return false;
  for (int y = 0; y < size.height; ++y) {
    png_read_row(png, row->data(), nullptr);
    reduction->addRow(row->data());
  }
  return true;
}

// The passes of Adam7 whose pixels all lie on a grid of every `step`th pixel across and down,
// and how many come first: 1 for 8, 3 for 4, 5 for 2.
int passesOnGrid(int step) { return step >= 8 ? 1 : step >= 4 ? 3 : step >= 2 ? 5 : 7; }

// Reads the first passes of an interlaced picture, those that lie on a grid of every `step`th
// pixel (8, 4 or 2; a factor between is read on the next finer grid), into a picture of the
// grid's size: its pixel (x, y) is the picture's (x · step, y · step). The passes after them
// are not read.
std::optional<DecodedImage> readPngGrid(PngRead& read, const PictureSize& size, int step,
                                        std::vector<std::uint8_t>* row) {
  step = step >= 8 ? 8 : step >= 4 ? 4 : 2;
  DecodedImage grid;
  grid.width = (size.width + step - 1) / step;
  grid.height = (size.height + step - 1) / step;
  grid.pixels.assign(static_cast<std::size_t>(grid.width) * grid.height * 4, 0);
  if (setjmp(png_jmpbuf(read.png()))) return std::nullopt;
  png_structp png = read.png();
  setBgraOutput(png);
  png_read_update_info(png, read.info());
  if (png_get_rowbytes(png, read.info()) != static_cast<std::size_t>(size.width) * 4) {
    return std::nullopt;
  }
  const auto width = static_cast<png_uint_32>(size.width);
  const auto height = static_cast<png_uint_32>(size.height);
  for (int pass = 0; pass < passesOnGrid(step); ++pass) {
    // libpng skips a pass that has no pixels, as this does.
    const png_uint_32 columns = PNG_PASS_COLS(width, pass);
    const png_uint_32 rows = PNG_PASS_ROWS(height, pass);
    if (columns == 0 || rows == 0) continue;
    for (png_uint_32 passRow = 0; passRow < rows; ++passRow) {
      png_read_row(png, row->data(), nullptr);
      const png_uint_32 y = PNG_ROW_FROM_PASS_ROW(passRow, pass);
      auto* into = grid.pixels.data() + static_cast<std::size_t>(y / step) * grid.width * 4;
      for (png_uint_32 column = 0; column < columns; ++column) {
        const png_uint_32 x = PNG_COL_FROM_PASS_COL(column, pass);
        std::memcpy(into + static_cast<std::size_t>(x / step) * 4,
                    row->data() + static_cast<std::size_t>(column) * 4, 4);
      }
    }
  }
  return grid;
}

}  // namespace

std::optional<PictureSize> PngPicture::size(std::string_view bytes) {
  PngRead read(bytes);
  PictureSize size;
  if (!read.ready() || !readPngHeader(read, &size)) return std::nullopt;
  return size;
}

std::optional<DecodedImage> PngPicture::decode(std::string_view bytes) {
  PngRead read(bytes);
  PictureSize size;
  if (!read.ready() || !readPngHeader(read, &size)) return std::nullopt;
  DecodedImage image;
  image.width = size.width;
  image.height = size.height;
  const auto bytesOfPixels = static_cast<std::size_t>(size.width) * size.height * 4;
  GuardBytes::allocate(image.pixels, bytesOfPixels);
  std::vector<png_bytep> rows(size.height);
  const bool decoded = readPngPixels(read, size, &image.pixels, &rows);
  if (!GuardBytes::remove(image.pixels, bytesOfPixels)) {
    Log::error("libpng wrote past the picture's pixels");
    return std::nullopt;
  }
  if (!decoded) return std::nullopt;
  return image;
}

std::optional<DecodedImage> PngPicture::decode(std::string_view bytes, PictureSize within) {
  PngRead read(bytes);
  PictureSize size;
  if (!read.ready() || !readPngHeader(read, &size)) return std::nullopt;
  const auto needed = BoxReduction::fittedSize(size, within);
  const int factor = BoxReduction::factorToReach(size, needed);
  if (factor == 1) return decode(bytes);
  const auto rowBytes = static_cast<std::size_t>(size.width) * 4;
  std::vector<std::uint8_t> row;
  GuardBytes::allocate(row, rowBytes);
  std::optional<DecodedImage> image;
  if (png_get_interlace_type(read.png(), read.info()) == PNG_INTERLACE_NONE) {
    BoxReduction reduction(size, factor, factor);
    if (readPngRows(read, size, &reduction, &row)) image = reduction.finish();
  } else {
    // An interlaced picture comes in passes over the whole: the first passes alone are the
    // picture on a coarser grid, no finer than the reduction needs, read without the rest.
    image = readPngGrid(read, size, std::min(factor, 8), &row);
    if (image) {
      const int rest = BoxReduction::factorToReach({image->width, image->height}, needed);
      if (rest > 1) image = BoxReduction::reduce(*image, rest, rest);
    }
  }
  if (!GuardBytes::remove(row, rowBytes)) {
    Log::error("libpng wrote past a row of the picture");
    return std::nullopt;
  }
  if (!image || image->width <= 0) return std::nullopt;
  return image;
}

}  // namespace platform
