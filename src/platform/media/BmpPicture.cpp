#include "platform/media/BmpPicture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <vector>

#include "platform/base/Numbers.h"
#include "platform/media/BoxReduction.h"
#include "platform/media/CameraScene.h"
#include "platform/media/ReducedRows.h"

namespace platform {

namespace {

constexpr std::size_t kInfoAt = 14;
enum Compression : std::uint32_t { kPlain = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

std::uint32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t count) {
  return Numbers::littleEndian(reinterpret_cast<const unsigned char*>(bytes.data()) + at, count);
}

// One channel of a pixel of 16 or 32 bits, told by its mask, as 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint64_t largest = 0;

  static Channel of(std::uint32_t mask) {
    Channel channel{mask, mask ? std::countr_zero(mask) : 0, 0};
    channel.largest = mask >> channel.shift;
    return channel;
  }
  std::uint8_t from(std::uint32_t pixel, std::uint8_t absent) const {
    if (!mask) return absent;
    const std::uint64_t value = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>((value * 255 + largest / 2) / largest);
  }
};

// What the headers say, checked against the file: every row the picture needs lies in it.
struct BmpLayout {
  PictureSize size;
  bool topRowFirst = false;
  int bitsPerPixel = 0;
  std::uint32_t compression = kPlain;
  std::size_t pixelsAt = 0;
  std::int64_t rowBytes = 0;
  std::vector<std::uint32_t> palette;  // BGRA
  std::array<Channel, 4> channels;     // blue, green, red, alpha
};

// The sides from the headers, as before any other check: the file header (14 bytes), then the
// information header, whose own length tells its kind. A negative height is a picture stored
// top row first.
std::optional<BmpLayout> readSides(std::string_view bytes) {
  if (bytes.size() < kInfoAt + 4) return std::nullopt;
  BmpLayout layout;
  std::int64_t width = 0;
  std::int64_t height = 0;
  switch (littleEndian(bytes, kInfoAt, 4)) {
    case 12:  // OS/2 1.x: 16-bit sides
      if (bytes.size() < kInfoAt + 8) return std::nullopt;
      width = littleEndian(bytes, kInfoAt + 4, 2);
      height = littleEndian(bytes, kInfoAt + 6, 2);
      break;
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:  // Windows 3.x to 5, OS/2 2.x: 32-bit signed sides
      if (bytes.size() < kInfoAt + 12) return std::nullopt;
      width = static_cast<std::int32_t>(littleEndian(bytes, kInfoAt + 4, 4));
      height = static_cast<std::int32_t>(littleEndian(bytes, kInfoAt + 8, 4));
      if (height < 0) {
        height = -height;
        layout.topRowFirst = true;
      }
      break;
    default:
      return std::nullopt;
  }
  if (width <= 0 || height <= 0 || width * height > CameraScene::kMaxPixels) return std::nullopt;
  layout.size = {static_cast<int>(width), static_cast<int>(height)};
  return layout;
}

// Whether the reader refuses a picture for its size and compression alone: a run-length one is
// held a byte a pixel while read, and cannot be read from its top row.
bool refusedForItsSize(std::string_view bytes, const BmpLayout& sides) {
  const std::size_t infoSize = littleEndian(bytes, kInfoAt, 4);
  if (infoSize == 12 || bytes.size() < kInfoAt + 20) return false;
  const auto compression = littleEndian(bytes, kInfoAt + 16, 4);
  const std::int64_t pixels = static_cast<std::int64_t>(sides.size.width) * sides.size.height;
  return (compression == kRle8 || compression == kRle4) &&
         (sides.topRowFirst || pixels > BmpPicture::kMaxRunLengthPixels);
}

// The rest of the headers: depth, compression, colours and where the rows lie.
std::optional<BmpLayout> readLayout(std::string_view bytes) {
  auto layout = readSides(bytes);
  if (!layout) return std::nullopt;
  const std::size_t infoSize = littleEndian(bytes, kInfoAt, 4);
  const bool os2Core = infoSize == 12;
  if (bytes.size() < kInfoAt + infoSize) return std::nullopt;
  layout->bitsPerPixel = static_cast<int>(littleEndian(bytes, kInfoAt + (os2Core ? 10 : 14), 2));
  layout->compression = os2Core ? kPlain : littleEndian(bytes, kInfoAt + 16, 4);
  layout->pixelsAt = littleEndian(bytes, 10, 4);
  const int bits = layout->bitsPerPixel;
  const auto compression = layout->compression;
  // OS/2 2.x numbers its compressions otherwise past RLE4 (3 is Huffman coding): not read.
  const bool supported =
      (compression == kPlain &&
       (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
      (compression == kRle8 && bits == 8) || (compression == kRle4 && bits == 4) ||
      (compression == kBitFields && infoSize != 64 && (bits == 16 || bits == 32));
  if (!supported) return std::nullopt;
  if (refusedForItsSize(bytes, *layout)) return std::nullopt;
  std::size_t tablesAt = kInfoAt + infoSize;
  if (bits <= 8) {
    const std::size_t entryBytes = os2Core ? 3 : 4;
    std::int64_t count = os2Core ? 0 : littleEndian(bytes, kInfoAt + 32, 4);
    if (count <= 0 || count > (1 << bits)) count = 1 << bits;
    // The palette lies between the headers and the rows (or the file's end); one cut short
    // keeps the entries it has.
    const std::size_t tablesEnd =
        layout->pixelsAt > tablesAt ? std::min(layout->pixelsAt, bytes.size()) : bytes.size();
    count = std::min<std::int64_t>(
        count, static_cast<std::int64_t>((std::max(tablesEnd, tablesAt) - tablesAt) / entryBytes));
    for (std::int64_t i = 0; i < count; ++i) {
      const std::size_t at = tablesAt + static_cast<std::size_t>(i) * entryBytes;
      layout->palette.push_back(0xFF000000u | littleEndian(bytes, at, 3));
    }
  } else if (compression == kBitFields) {
    // Masks of red, green, blue (and alpha from version 3 on) follow a 40-byte header, or are
    // part of a longer one.
    if (bytes.size() < kInfoAt + 40 + 12) return std::nullopt;
    const std::uint32_t red = littleEndian(bytes, kInfoAt + 40, 4);
    const std::uint32_t green = littleEndian(bytes, kInfoAt + 44, 4);
    const std::uint32_t blue = littleEndian(bytes, kInfoAt + 48, 4);
    const std::uint32_t alpha = infoSize >= 56 ? littleEndian(bytes, kInfoAt + 52, 4) : 0;
    layout->channels = {Channel::of(blue), Channel::of(green), Channel::of(red),
                        Channel::of(alpha)};
  } else if (bits == 16) {
    layout->channels = {Channel::of(0x001F), Channel::of(0x03E0), Channel::of(0x7C00), Channel{}};
  } else {
    // 24 and 32 bits: blue, green, red (the fourth byte of 32 unused, as Windows reads it).
    layout->channels = {Channel::of(0xFF), Channel::of(0xFF00), Channel::of(0xFF0000), Channel{}};
  }
  layout->rowBytes = (static_cast<std::int64_t>(layout->size.width) * bits + 31) / 32 * 4;
  if (layout->pixelsAt >= bytes.size()) return std::nullopt;
  const bool runLength = compression == kRle8 || compression == kRle4;
  if (!runLength && layout->rowBytes * layout->size.height >
                        static_cast<std::int64_t>(bytes.size() - layout->pixelsAt)) {
    return std::nullopt;
  }
  return layout;
}

std::uint32_t paletteColour(const BmpLayout& layout, unsigned index) {
  // An index past the palette is black, as the palette's missing entries are.
  return index < layout.palette.size() ? layout.palette[index] : 0xFF000000u;
}

void putBgra(std::uint8_t* pixel, std::uint32_t bgra) {
  pixel[0] = static_cast<std::uint8_t>(bgra);
  pixel[1] = static_cast<std::uint8_t>(bgra >> 8);
  pixel[2] = static_cast<std::uint8_t>(bgra >> 16);
  pixel[3] = static_cast<std::uint8_t>(bgra >> 24);
}

// The pixel `x` of a stored row of a plain picture as BGRA.
void convertPixel(const BmpLayout& layout, const unsigned char* stored, int x, std::uint8_t* out) {
  const int bits = layout.bitsPerPixel;
  if (bits <= 8) {
    const int perByte = 8 / bits;
    const unsigned byte = stored[x / perByte];
    const int shift = 8 - bits * (x % perByte + 1);
    putBgra(out, paletteColour(layout, (byte >> shift) & ((1u << bits) - 1)));
    return;
  }
  const std::size_t bytesPerPixel = static_cast<std::size_t>(bits) / 8;
  const std::uint32_t pixel =
      Numbers::littleEndian(stored + static_cast<std::size_t>(x) * bytesPerPixel, bytesPerPixel);
  for (int c = 0; c < 4; ++c) out[c] = layout.channels[c].from(pixel, c == 3 ? 0xFF : 0);
}

// Run-length data decoded into a byte a pixel, bottom row first as stored; skipped pixels keep
// index 0. The data may end anywhere: what it drew stays.
std::vector<std::uint8_t> decodeRuns(std::string_view bytes, const BmpLayout& layout) {
  const int width = layout.size.width;
  const int height = layout.size.height;
  const bool four = layout.compression == kRle4;
  std::vector<std::uint8_t> indexes(static_cast<std::size_t>(width) * height, 0);
  std::int64_t x = 0;
  std::int64_t row = 0;
  auto put = [&](unsigned index) {
    if (x < width && row < height) {
      indexes[static_cast<std::size_t>(row) * width + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(index);
    }
    ++x;
  };
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t at = layout.pixelsAt;
  while (at + 2 <= bytes.size() && row < height) {
    const unsigned count = data[at];
    const unsigned value = data[at + 1];
    at += 2;
    if (count > 0) {
      // A run: the byte repeated (RLE4: its two halves in turn).
      for (unsigned i = 0; i < count && x < width; ++i) {
        put(four ? (i % 2 == 0 ? value >> 4 : value & 0xF) : value);
      }
      continue;
    }
    if (value == 0) {  // end of the row
      x = 0;
      ++row;
    } else if (value == 1) {  // end of the picture
      break;
    } else if (value == 2) {  // move right and up
      if (at + 2 > bytes.size()) break;
      x += data[at];
      row += data[at + 1];
      at += 2;
    } else {  // `value` pixels as they are, padded to an even number of bytes
      const std::size_t length = four ? (value + 1) / 2 : value;
      if (at + length > bytes.size()) break;
      for (unsigned i = 0; i < value && x < width; ++i) {
        put(four ? (i % 2 == 0 ? data[at + i / 2] >> 4 : data[at + i / 2] & 0xF) : data[at + i]);
      }
      at += length + (length % 2);
    }
  }
  return indexes;
}

}  // namespace

std::optional<PictureSize> BmpPicture::size(std::string_view bytes) {
  const auto layout = readSides(bytes);
  // What the reader refuses for the size its header claims has no size either, as with the
  // other formats.
  if (!layout || refusedForItsSize(bytes, *layout)) return std::nullopt;
  return layout->size;
}

std::optional<DecodedImage> BmpPicture::decode(std::string_view bytes) {
  return decode(bytes, PictureSize{});
}

std::optional<DecodedImage> BmpPicture::decode(std::string_view bytes, PictureSize within) {
  const auto layout = readLayout(bytes);
  if (!layout) return std::nullopt;
  const int width = layout->size.width;
  const int height = layout->size.height;
  const auto factors =
      BoxReduction::factorsToReach(layout->size, BoxReduction::sidesWithin(layout->size, within));
  ReducedRows rows(layout->size, factors.x, factors.y);
  const bool runLength = layout->compression == kRle8 || layout->compression == kRle4;
  const auto indexes = runLength ? decodeRuns(bytes, *layout) : std::vector<std::uint8_t>{};
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data()) + layout->pixelsAt;
  std::uint8_t pixel[4];
  // Rows the reduction passes over are not converted, and of the others only the columns it
  // averages.
  for (int y = 0; y < height; ++y) {
    if (!rows.wanted()) {
      rows.skip();
      continue;
    }
    const auto& columns = rows.columns();
    if (runLength) {
      const std::uint8_t* stored =
          indexes.data() + static_cast<std::size_t>(height - 1 - y) * width;
      for (std::size_t i = 0; i < columns.size(); ++i) {
        putBgra(pixel, paletteColour(*layout, stored[columns[i]]));
        rows.put(i, pixel);
      }
    } else {
      const int stored = layout->topRowFirst ? y : height - 1 - y;
      const unsigned char* row = data + static_cast<std::size_t>(stored) * layout->rowBytes;
      for (std::size_t i = 0; i < columns.size(); ++i) {
        convertPixel(*layout, row, columns[i], pixel);
        rows.put(i, pixel);
      }
    }
    rows.add();
  }
  return rows.finish();
}

}  // namespace platform
