// Pictures from outside (shared pictures, photos for a record, the image loader's network and
// disk-cache images): the decoders made for untrusted pictures, the header reader the image
// loader uses, and the pixel reader built on the decoders, which must agree; and the pictures
// read smaller for drawing.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "FuzzHome.h"
#include "foundation/YQPixelImage.h"
#include "platform/media/BoxReduction.h"
#include "platform/media/PictureDecoder.h"
#include "platform/ui/Image.h"

namespace {
// Pictures are decoded whole up to 2 Mi pixels, and read smaller where what they are read at
// is no more: a larger picture (a 1,080-byte BMP of 8192 × 8192) is sound but takes seconds to
// decode whole in this build, past the run's time limit on a loaded machine, while a thin one
// (a 1 KB BMP of 2,097,152 × 2) read at an avatar's size costs what that size costs. The tests
// decode the large ones whole.
constexpr std::int64_t kMaxDecodedPixels = std::int64_t{1} << 21;

std::int64_t pixelsOf(platform::PictureSize size) {
  return static_cast<std::int64_t>(size.width) * size.height;
}

// A read at a smaller size goes through every row of the picture (PNG and GIF rows come one
// after another) and the columns the reduction takes of each, up to kMostSamples for each
// column it makes. Every size read twice, a picture of a million rows (2 × 1,048,576) or one
// read a million columns wide (2,097,152 × 2 within 699,051 × 1) took 8 to 26 s of this build's
// time on a loaded machine, past the run's limit for one input: the sizes are read, the cheapest
// first (the fewest rows and columns, then the smallest picture made), while the rows and
// columns their reads go through stay within this many.
constexpr std::int64_t kMaxLinesRead = std::int64_t{1} << 22;

std::int64_t linesOf(platform::PictureSize own, platform::PictureSize within) {
  const auto factors =
      platform::BoxReduction::factorsToReach(own, platform::BoxReduction::sidesWithin(own, within));
  const std::int64_t columns = (std::int64_t{own.width} + factors.x - 1) / factors.x;
  return own.height +
         std::min<std::int64_t>(own.width, platform::BoxReduction::kMostSamples * columns);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::home();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto header = platform::PictureDecoder::sizeOfData(bytes);
  const auto image = platform::Image::fromData(bytes, 2);
  if (static_cast<bool>(header) != static_cast<bool>(image)) __builtin_trap();
  const bool decodedWhole = !header || pixelsOf(*header) <= kMaxDecodedPixels;
  const auto decoded = decodedWhole ? platform::PictureDecoder::decodeData(bytes) : std::nullopt;
  decltype(YQPixelImage::fromData(bytes)) pixels;
  if (decodedWhole) pixels = YQPixelImage::fromData(bytes);
  // The header alone may look sound where the pixels are damaged, never the other way round.
  if ((decodedWhole && static_cast<bool>(decoded) != static_cast<bool>(pixels)) ||
      (decoded && !header)) {
    __builtin_trap();
  }
  if (!header || (decodedWhole && !decoded)) return 0;
  if (decoded &&
      (pixels->rgba().size() != static_cast<std::size_t>(decoded->width) * decoded->height * 4 ||
       decoded->pixels.size() != pixels->rgba().size() || header->width != decoded->width ||
       header->height != decoded->height || image->pixelSize().width != decoded->width)) {
    __builtin_trap();
  }
  if (decoded) (void)pixels->hasTransparency();
  // Read at a smaller size: exactly the size that fits the picture's own within it (not the
  // reduced picture's, whose sides were rounded up); read for drawing, never smaller than that
  // and never larger than the picture. Sizes read at more than the whole limit are left out.
  std::array<platform::PictureSize, 4> sizes = {
      platform::PictureSize{header->width / 3 + 1, header->height / 5 + 1},
      platform::PictureSize{header->width / 9 + 1, 1}, platform::PictureSize{1, header->height},
      platform::PictureSize{60, 60}};
  const auto costOf = [&](platform::PictureSize within) {
    return std::pair(linesOf(*header, within),
                     pixelsOf(platform::BoxReduction::sidesWithin(*header, within)));
  };
  std::stable_sort(sizes.begin(), sizes.end(),
                   [&](const auto& a, const auto& b) { return costOf(a) < costOf(b); });
  std::int64_t linesRead = 0;
  for (const platform::PictureSize within : sizes) {
    if (pixelsOf(platform::BoxReduction::sidesWithin(*header, within)) > kMaxDecodedPixels) {
      continue;
    }
    linesRead += 2 * linesOf(*header, within);
    if (linesRead > kMaxLinesRead) break;
    const auto fitted = platform::BoxReduction::fittedSize(*header, within);
    const auto reduced = platform::PictureDecoder::decodeData(bytes, within);
    if (reduced && (reduced->width != fitted.width || reduced->height != fitted.height ||
                    reduced->pixels.size() !=
                        static_cast<std::size_t>(reduced->width) * reduced->height * 4)) {
      __builtin_trap();
    }
    const auto near = platform::PictureDecoder::decodeNear(bytes, within);
    if (static_cast<bool>(near) != static_cast<bool>(reduced)) __builtin_trap();
    if (near && (near->width < fitted.width || near->height < fitted.height ||
                 near->width > header->width || near->height > header->height ||
                 near->pixels.size() != static_cast<std::size_t>(near->width) * near->height * 4)) {
      __builtin_trap();
    }
  }
  return 0;
}
