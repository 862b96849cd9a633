#include "platform/media/PngPicture.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Log.h"
#include "platform/media/BoxReduction.h"
#include "platform/media/CameraScene.h"
#include "platform/media/GuardBytes.h"
#include "platform/media/PictureInput.h"

namespace platform {

namespace {

// What libpng reads a picture from: the bytes it has not read yet, and where the rows end.
struct PngInput {
  PictureInput picture;
  // The rows the header declares (none until it is read), and whether they come in passes.
  png_uint_32 rows = 0;
  bool interlaced = false;
  // libpng asked for bytes after the last row, and was refused them.
  bool cutAfterRows = false;

  // Whether libpng has made the last row (of the last pass) of the picture.
  bool rowsEnded(png_structp png) const {
    if (rows == 0) return false;
    return interlaced ? png_get_current_pass_number(png) >= 7
                      : png_get_current_row_number(png) >= rows;
  }
};

void readPngBytes(png_structp png, png_bytep into, png_size_t length) {
  auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
  // After the last row libpng inflates the rest of the stream to its end, whatever its length
  // (a 2 MB picture of 1 × 1 whose stream inflates to 2 GiB of zeros held a reader 11 s): the
  // picture is its rows, and the read ends where they do, with no more than libpng holds of the
  // stream inflated past them (a buffer of 8 KiB, 8 MiB at zlib's most).
  if (input->rowsEnded(png)) {
    input->cutAfterRows = true;
    png_error(png, "the rows have ended");
  }
  auto& bytes = input->picture;
  if (length > bytes.bytes.size() - bytes.at) png_error(png, "the picture ends early");
  std::memcpy(into, bytes.bytes.data() + bytes.at, length);
  bytes.at += length;
}

void failPng(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignorePngWarning(png_structp, png_const_charp) {}

// One read: libpng's structures, freed with it.
class PngRead {
 public:
  explicit PngRead(std::string_view bytes) : input_{{bytes}} {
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
  // From the header on, the bytes after the last row are not read.
  void endAtTheRows() {
    input_.rows = png_get_image_height(png_, info_);
    input_.interlaced = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
  }
  // The read was ended at its last row (made whole) where libpng went on past it.
  bool cutAfterRows() const { return input_.cutAfterRows; }

 private:
  PngInput input_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// libpng holds a row as stored and the one before it while it reads: a picture whose rows are
// wider than this as stored (a 16-bit RGBA row of millions of pixels) is refused from its
// header. A 1-bit row of 33,554,432 pixels is 4 MiB.
constexpr std::size_t kMaxStoredRowBytes = std::size_t{4} << 20;

// libpng reads a picture a row at a time, however short its rows: a strip of one pixel across
// and 67 million rows down (130 KB) is 67 million calls, seconds of work for one avatar. A
// picture of more rows than this is refused from its header.
constexpr std::uint32_t kMaxRows = std::uint32_t{1} << 20;

// libpng inflates and unfilters every row of a picture, however small it is read: a 64 ×
// 1,048,576 16-bit RGBA picture is 512 MiB of rows from a 26 MB file, about a second for one
// avatar. A picture of more bytes as stored than one of four bytes a pixel at the pixel limit
// (8-bit RGBA of 8192 × 8192), with their filter bytes, is refused from its header; one of four
// bytes a pixel or fewer (8-bit colour, 16-bit grey) within the pixel limit never is.
constexpr std::int64_t kMaxStoredBytes =
    4 * CameraScene::kMaxPixels + 2 * static_cast<std::int64_t>(kMaxRows);

// The bytes libpng inflates and unfilters to read a picture: each row as stored and its filter
// byte, for an interlaced picture each pass's.
std::int64_t storedBytesOf(png_structp png, png_infop info) {
  const std::uint64_t width = png_get_image_width(png, info);
  const std::uint64_t height = png_get_image_height(png, info);
  const std::uint64_t pixelBits =
      static_cast<std::uint64_t>(png_get_channels(png, info)) * png_get_bit_depth(png, info);
  const auto rowOf = [&](std::uint64_t columns) { return 1 + (columns * pixelBits + 7) / 8; };
  if (png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
    return static_cast<std::int64_t>(height * rowOf(width));
  }
  std::uint64_t bytes = 0;
  for (int pass = 0; pass < 7; ++pass) {
    const std::uint64_t columns = PNG_PASS_COLS(width, pass);
    if (columns > 0) bytes += PNG_PASS_ROWS(height, pass) * rowOf(columns);
  }
  return static_cast<std::int64_t>(bytes);
}

bool withinPngLimit(png_structp png, png_infop info) {
  const auto width = png_get_image_width(png, info);
  const auto height = png_get_image_height(png, info);
  if (width == 0 || height == 0 ||
      static_cast<std::int64_t>(width) * height > CameraScene::kMaxPixels) {
    return false;
  }
  if (height > kMaxRows) {
    Log::warning("a PNG of " + std::to_string(width) + "x" + std::to_string(height) +
                 " is refused: it has more than " + std::to_string(kMaxRows) + " rows");
    return false;
  }
  if (png_get_rowbytes(png, info) > kMaxStoredRowBytes) {
    Log::warning("a PNG of " + std::to_string(width) + "x" + std::to_string(height) +
                 " is refused: its rows are " + std::to_string(png_get_rowbytes(png, info)) +
                 " bytes as stored, more than " + std::to_string(kMaxStoredRowBytes) +
                 " bytes a row");
    return false;
  }
  if (const auto stored = storedBytesOf(png, info); stored > kMaxStoredBytes) {
    Log::warning("a PNG of " + std::to_string(width) + "x" + std::to_string(height) +
                 " is refused: reading it inflates " + std::to_string(stored >> 20) +
                 " MiB, more than the " + std::to_string(kMaxStoredBytes >> 20) +
                 " MiB a picture may take");
    return false;
  }
  return true;
}

// Reads the header into `size`; false on damage (libpng's errors end here).
bool readPngHeader(PngRead& read, PictureSize* size) {
  if (setjmp(png_jmpbuf(read.png()))) return false;
  png_read_info(read.png(), read.info());
  if (!withinPngLimit(read.png(), read.info())) return false;
  read.endAtTheRows();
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
  // Ended after the last row, the picture is whole.
  if (setjmp(png_jmpbuf(read.png()))) return read.cutAfterRows();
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

// A picture's pixels as stored (any depth, grey, palette or colour, with or without
// transparency), unpacked as BGRA, as libpng's expansions to 8-bit BGRA would make them, at the
// columns a reduction asks for: a picture read smaller is never expanded a whole row at a time.
// The common 8-bit kinds are unpacked in loops of their own.
class StoredPixels {
 public:
  StoredPixels(png_structp png, png_infop info)
      : colourType_(png_get_color_type(png, info)), depth_(png_get_bit_depth(png, info)) {
    channels_ = png_get_channels(png, info);
    palette_.fill(0xFF000000u);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) & PNG_INFO_PLTE) {
      for (int i = 0; i < std::min(count, 256); ++i) {
        palette_[i] = 0xFF000000u | std::uint32_t{colours[i].red} << 16 |
                      std::uint32_t{colours[i].green} << 8 | colours[i].blue;
      }
    }
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p key = nullptr;
    if (png_get_tRNS(png, info, &alphas, &alphaCount, &key) & PNG_INFO_tRNS) {
      if (colourType_ == PNG_COLOR_TYPE_PALETTE && alphas) {
        for (int i = 0; i < std::min(alphaCount, 256); ++i) {
          palette_[i] = (palette_[i] & 0xFFFFFFu) | std::uint32_t{alphas[i]} << 24;
        }
      } else if (key) {
        hasKey_ = true;
        const unsigned mask = depth_ == 16 ? 0xFFFF : (1u << depth_) - 1;
        key_ = {key->red & mask, key->green & mask, key->blue & mask, key->gray & mask};
      }
    }
    if (depth_ == 8 && !hasKey_) {
      kind_ = colourType_ == PNG_COLOR_TYPE_RGB_ALPHA ? Kind::Rgba8
              : colourType_ == PNG_COLOR_TYPE_RGB     ? Kind::Rgb8
              : colourType_ == PNG_COLOR_TYPE_PALETTE ? Kind::Palette8
                                                      : Kind::Other;
    }
  }

  // The pixel `x` of a stored row (no filter byte) as BGRA.
  void bgraAt(const png_byte* row, std::size_t x, std::uint8_t* out) const {
    switch (kind_) {
      case Kind::Rgba8: {
        const png_byte* p = row + x * 4;
        out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = p[3];
        return;
      }
      case Kind::Rgb8: {
        const png_byte* p = row + x * 3;
        out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = 0xFF;
        return;
      }
      case Kind::Palette8:
        paletteColour(row[x], out);
        return;
      case Kind::Other:
        anyAt(row, x, out);
        return;
    }
  }

  // The pixels of `columns` of a stored row, BGRA each, one after another into `out`.
  void columnsAt(const png_byte* row, const std::vector<int>& columns, std::uint8_t* out) const {
    const auto each = [&](auto&& unpack) {
      for (std::size_t i = 0; i < columns.size(); ++i) {
        unpack(static_cast<std::size_t>(columns[i]), out + i * 4);
      }
    };
    switch (kind_) {
      case Kind::Rgba8:
        return each([row](std::size_t x, std::uint8_t* o) {
          const png_byte* p = row + x * 4;
          o[0] = p[2], o[1] = p[1], o[2] = p[0], o[3] = p[3];
        });
      case Kind::Rgb8:
        return each([row](std::size_t x, std::uint8_t* o) {
          const png_byte* p = row + x * 3;
          o[0] = p[2], o[1] = p[1], o[2] = p[0], o[3] = 0xFF;
        });
      case Kind::Palette8:
        return each([&](std::size_t x, std::uint8_t* o) { paletteColour(row[x], o); });
      case Kind::Other:
        return each([&](std::size_t x, std::uint8_t* o) { anyAt(row, x, o); });
    }
  }

 private:
  enum class Kind { Rgba8, Rgb8, Palette8, Other };

  void paletteColour(unsigned index, std::uint8_t* out) const {
    const std::uint32_t bgra = palette_[index & 0xFF];
    out[0] = static_cast<std::uint8_t>(bgra);
    out[1] = static_cast<std::uint8_t>(bgra >> 8);
    out[2] = static_cast<std::uint8_t>(bgra >> 16);
    out[3] = static_cast<std::uint8_t>(bgra >> 24);
  }

  // Any depth and kind, a sample at a time.
  void anyAt(const png_byte* row, std::size_t x, std::uint8_t* out) const {
    unsigned samples[4] = {};
    for (int k = 0; k < channels_; ++k) samples[k] = sample(row, x * channels_ + k);
    const auto eight = [&](unsigned value) {
      if (depth_ == 16) return static_cast<std::uint8_t>(value >> 8);
      return static_cast<std::uint8_t>(value * 255 / ((1u << depth_) - 1));
    };
    switch (colourType_) {
      case PNG_COLOR_TYPE_PALETTE:
        paletteColour(samples[0], out);
        return;
      case PNG_COLOR_TYPE_GRAY:
        out[0] = out[1] = out[2] = eight(samples[0]);
        out[3] = hasKey_ && samples[0] == key_[3] ? 0 : 0xFF;
        return;
      case PNG_COLOR_TYPE_GRAY_ALPHA:
        out[0] = out[1] = out[2] = eight(samples[0]);
        out[3] = eight(samples[1]);
        return;
      default:  // RGB, RGBA
        out[0] = eight(samples[2]);
        out[1] = eight(samples[1]);
        out[2] = eight(samples[0]);
        out[3] =
            channels_ == 4 ? eight(samples[3])
            : hasKey_ && samples[0] == key_[0] && samples[1] == key_[1] && samples[2] == key_[2]
                ? 0
                : 0xFF;
        return;
    }
  }

  // The `index`th sample of a row, at its own depth.
  unsigned sample(const png_byte* row, std::size_t index) const {
    if (depth_ == 16) return unsigned{row[index * 2]} << 8 | row[index * 2 + 1];
    if (depth_ == 8) return row[index];
    const std::size_t bit = index * depth_;
    return (row[bit / 8] >> (8 - depth_ - bit % 8)) & ((1u << depth_) - 1);
  }

  int colourType_;
  int depth_;
  int channels_ = 1;
  Kind kind_ = Kind::Other;
  std::array<std::uint32_t, 256> palette_{};  // BGRA as a number: alpha in the top byte
  bool hasKey_ = false;
  std::array<unsigned, 4> key_{};  // the transparent red, green, blue and grey
};

// The passes of Adam7 (libpng's 0 to 6) and the grid of every gx-th column and gy-th row that
// the passes up to each one make together.
constexpr int kGridAcross[7] = {8, 4, 4, 2, 2, 1, 1};
constexpr int kGridDown[7] = {8, 8, 4, 4, 2, 2, 1};

// The fewest passes of an interlaced picture whose grid is no finer than `factors`: the last
// of them.
int lastPassWithin(BoxReduction::Factors factors) {
  int last = 0;
  while (kGridAcross[last] > factors.x || kGridDown[last] > factors.y) ++last;
  return last;
}

// Starts reading the rows of `read` (its header read); false on damage.
bool startRows(PngRead& read) {
  if (setjmp(png_jmpbuf(read.png()))) return false;
  png_start_read_image(read.png());
  return true;
}

// The next row, as stored, of the picture or of the pass `read` is in; false on damage. The
// last row ends the read, whatever the stream holds after it.
bool readPngRow(PngRead& read, std::vector<png_byte>* row) {
  if (setjmp(png_jmpbuf(read.png()))) return read.cutAfterRows();
  png_read_row(read.png(), row->data(), nullptr);
  return true;
}

// Reads a picture's rows as stored (libpng's sequential reader, no expansion), top to bottom,
// into `reduction`, each unpacked at the columns it takes; false on damage.
bool readStoredRows(PngRead& read, const PictureSize& size, const StoredPixels& pixels,
                    BoxReduction* reduction, std::vector<png_byte>* row,
                    std::vector<std::uint8_t>* columns) {
  if (!startRows(read)) return false;
  for (int y = 0; y < size.height; ++y) {
    if (!readPngRow(read, row)) return false;
    if (!reduction->takesNextRow()) {
      reduction->skipRow();
      continue;
    }
    pixels.columnsAt(row->data(), reduction->columns(), columns->data());
    reduction->addColumns(columns->data());
  }
  return true;
}

// The pixels of a pass that a reduction takes: their places in the pass's rows, and the
// reduction's columns they are.
struct PassColumns {
  std::vector<int> pixels;
  std::vector<std::size_t> columns;
};

// For each pass up to `lastPass`, the pixels of its rows at the columns `reduction` takes (all
// on the grid of those passes).
std::array<PassColumns, 7> passColumnsOf(const BoxReduction& reduction, int lastPass) {
  std::array<PassColumns, 7> taken;
  const auto& columns = reduction.columns();
  for (int pass = 0; pass <= lastPass; ++pass) {
    const png_uint_32 start = PNG_PASS_START_COL(pass);
    const int shift = PNG_PASS_COL_SHIFT(pass);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const auto x = static_cast<png_uint_32>(columns[i]);
      if (x < start || ((x - start) & ((1u << shift) - 1)) != 0) continue;
      taken[pass].pixels.push_back(static_cast<int>((x - start) >> shift));
      taken[pass].columns.push_back(i);
    }
  }
  return taken;
}

bool passHasPixels(const PictureSize& size, int pass) {
  return PNG_PASS_COLS(static_cast<png_uint_32>(size.width), pass) != 0 &&
         PNG_PASS_ROWS(static_cast<png_uint_32>(size.height), pass) != 0;
}

// The passes up to `lastPass` that hold pixels (libpng skips the others), in their order.
std::vector<int> passesUpTo(const PictureSize& size, int lastPass) {
  std::vector<int> passes;
  for (int pass = 0; pass <= lastPass; ++pass) {
    if (passHasPixels(size, pass)) passes.push_back(pass);
  }
  return passes;
}

// Reads an interlaced picture's `passes` as stored into `reduction`, in the order they come
// (a reduction that keeps sums for the whole of what it makes); the passes after them are not
// read. False on damage.
bool readStoredPasses(PngRead& read, const PictureSize& size, const StoredPixels& pixels,
                      const std::vector<int>& passes, const std::array<PassColumns, 7>& taken,
                      BoxReduction* reduction, std::vector<png_byte>* row,
                      std::vector<std::uint8_t>* bgra) {
  if (!startRows(read)) return false;
  for (const int pass : passes) {
    for (png_uint_32 passRow = 0;
         passRow < PNG_PASS_ROWS(static_cast<png_uint_32>(size.height), pass); ++passRow) {
      if (!readPngRow(read, row)) return false;
      const auto y = static_cast<int>(PNG_ROW_FROM_PASS_ROW(passRow, pass));
      if (!reduction->takesRow(y)) continue;
      pixels.columnsAt(row->data(), taken[pass].pixels, bgra->data());
      reduction->addPixelsAt(y, taken[pass].columns, bgra->data());
    }
  }
  return true;
}

// Starts `read` (its header read) and reads past the passes before `pass`; false on damage.
bool startAtPass(PngRead& read, const PictureSize& size, int pass, std::vector<png_byte>* row) {
  if (!startRows(read)) return false;
  for (int earlier = 0; earlier < pass; ++earlier) {
    if (!passHasPixels(size, earlier)) continue;
    for (png_uint_32 passRow = 0;
         passRow < PNG_PASS_ROWS(static_cast<png_uint_32>(size.height), earlier); ++passRow) {
      if (!readPngRow(read, row)) return false;
    }
  }
  return true;
}

// Whether the picture's row `y` lies in `pass`.
bool passHasRow(int pass, png_uint_32 y) {
  const png_uint_32 start = PNG_PASS_START_ROW(pass);
  return y >= start && ((y - start) & ((1u << PNG_PASS_ROW_SHIFT(pass)) - 1)) == 0;
}

// Reads an interlaced picture's `passes` side by side into `reduction`, rows top to bottom:
// each pass by a reader of its own that first reads past the passes before it, and each row the
// reduction takes made of the rows of the passes it lies in as they come (each of its columns
// lies in one of them). Only rows are held, never sums for the whole of what is made; reading
// past the earlier passes costs about one more read of them. False on damage.
bool readPassesSideBySide(std::string_view bytes, const PictureSize& size,
                          const StoredPixels& pixels, const std::vector<int>& passes,
                          const std::array<PassColumns, 7>& taken, BoxReduction* reduction,
                          std::vector<png_byte>* row, std::vector<std::uint8_t>* bgra,
                          std::vector<std::uint8_t>* columns) {
  std::vector<std::unique_ptr<PngRead>> readers;
  for (const int pass : passes) {
    readers.push_back(std::make_unique<PngRead>(bytes));
    PictureSize same;
    if (!readers.back()->ready() || !readPngHeader(*readers.back(), &same) ||
        !startAtPass(*readers.back(), size, pass, row)) {
      return false;
    }
  }
  for (int y = 0; y < size.height; ++y) {
    const bool wanted = reduction->takesNextRow();
    for (std::size_t i = 0; i < passes.size(); ++i) {
      const int pass = passes[i];
      if (!passHasRow(pass, static_cast<png_uint_32>(y))) continue;
      if (!readPngRow(*readers[i], row)) return false;
      if (!wanted) continue;
      const auto& inPass = taken[pass];
      pixels.columnsAt(row->data(), inPass.pixels, bgra->data());
      for (std::size_t k = 0; k < inPass.columns.size(); ++k) {
        std::memcpy(columns->data() + inPass.columns[k] * 4, bgra->data() + k * 4, 4);
      }
    }
    if (wanted) {
      reduction->addColumns(columns->data());
    } else {
      reduction->skipRow();
    }
  }
  return true;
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
  const auto needed = BoxReduction::sidesWithin(size, within);
  const auto factors = BoxReduction::factorsToReach(size, needed);
  if (factors.x == 1 && factors.y == 1) return decode(bytes);
  const bool interlaced = png_get_interlace_type(read.png(), read.info()) != PNG_INTERLACE_NONE;
  const auto rowBytes = png_get_rowbytes(read.png(), read.info());
  std::optional<BoxReduction> reduction;
  int lastPass = 0;
  std::vector<int> passes;
  bool sideBySide = false;
  if (!interlaced) {
    reduction.emplace(size, factors.x, factors.y);
  } else {
    // An interlaced picture comes in passes over the whole: the first passes alone are the
    // picture on a coarser grid, no coarser than the factors, read without the rest and
    // reduced by the same factors as the plain picture from the grid's pixels.
    lastPass = lastPassWithin(factors);
    passes = passesUpTo(size, lastPass);
    const BoxReduction::Factors grid{kGridAcross[lastPass], kGridDown[lastPass]};
    // Read in the order they come, the passes need sums for the whole of what is made (16
    // bytes a pixel of it; none where each block holds one pixel of the grid); read side by
    // side, a row of sums and a reader for each pass (libpng's two rows as stored, zlib's
    // window and state). The cheaper is taken.
    const std::int64_t outWidth = (std::int64_t{size.width} + factors.x - 1) / factors.x;
    const std::int64_t outHeight = (std::int64_t{size.height} + factors.y - 1) / factors.y;
    const bool inPlace = grid.x == factors.x && grid.y == factors.y;
    const std::int64_t sumsInOrder = inPlace ? 0 : 16 * outWidth * outHeight;
    const std::int64_t rowsSideBySide =
        static_cast<std::int64_t>(passes.size()) *
            (2 * static_cast<std::int64_t>(rowBytes) + (std::int64_t{48} << 10)) +
        16 * outWidth;
    sideBySide = sumsInOrder > rowsSideBySide;
    reduction.emplace(size, factors.x, factors.y,
                      sideBySide ? BoxReduction::Order::TopDown : BoxReduction::Order::Any, grid);
  }
  const StoredPixels pixels(read.png(), read.info());
  std::vector<png_byte> row;
  GuardBytes::allocate(row, rowBytes);
  std::vector<std::uint8_t> columns(reduction->columns().size() * 4);
  bool decoded = false;
  if (!interlaced) {
    decoded = readStoredRows(read, size, pixels, &*reduction, &row, &columns);
  } else {
    const auto taken = passColumnsOf(*reduction, lastPass);
    std::vector<std::uint8_t> bgra(columns.size());
    decoded = sideBySide
                  ? readPassesSideBySide(bytes, size, pixels, passes, taken, &*reduction, &row,
                                         &bgra, &columns)
                  : readStoredPasses(read, size, pixels, passes, taken, &*reduction, &row, &bgra);
  }
  if (!GuardBytes::remove(row, rowBytes)) {
    Log::error("libpng wrote past a row of the picture");
    return std::nullopt;
  }
  if (!decoded) return std::nullopt;
  auto image = reduction->finish();
  if (image.width <= 0) return std::nullopt;
  return image;
}

}  // namespace platform
