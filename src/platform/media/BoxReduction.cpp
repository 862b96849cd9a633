#include "platform/media/BoxReduction.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace platform {

PictureSize BoxReduction::fittedSize(PictureSize own, PictureSize within) {
  if (within.width <= 0 || within.height <= 0 ||
      (own.width <= within.width && own.height <= within.height)) {
    return own;
  }
  const double scale = std::min(static_cast<double>(within.width) / own.width,
                                static_cast<double>(within.height) / own.height);
  return {std::max(1, static_cast<int>(std::lround(own.width * scale))),
          std::max(1, static_cast<int>(std::lround(own.height * scale)))};
}

int BoxReduction::factorFor(PictureSize own, PictureSize within) {
  if (within.width <= 0 || within.height <= 0) return 1;
  return factorToReach(own, fittedSize(own, within));
}

int BoxReduction::factorToReach(PictureSize current, PictureSize needed) {
  // A side of n / f rounded up is at least needed while f <= n / needed.
  const auto side = [](int length, int need) { return need <= 0 ? length : length / need; };
  return std::max(1,
                  std::min(side(current.width, needed.width), side(current.height, needed.height)));
}

BoxReduction::BoxReduction(PictureSize own, int factorX, int factorY)
    : own_(own), factorX_(std::max(1, factorX)), factorY_(std::max(1, factorY)) {
  out_.width = (own.width + factorX_ - 1) / factorX_;
  out_.height = (own.height + factorY_ - 1) / factorY_;
  out_.pixels.reserve(static_cast<std::size_t>(out_.width) * out_.height * 4);
  sums_.assign(static_cast<std::size_t>(out_.width) * 4, 0);
}

void BoxReduction::addRow(const std::uint8_t* bgra) {
  if (++rowsAdded_ > own_.height) return;
  for (int x = 0; x < own_.width; ++x, bgra += 4) {
    std::uint64_t* sum = &sums_[static_cast<std::size_t>(x / factorX_) * 4];
    const std::uint64_t a = bgra[3];
    sum[0] += bgra[0] * a;
    sum[1] += bgra[1] * a;
    sum[2] += bgra[2] * a;
    sum[3] += a;
  }
  if (++rowsInBand_ == factorY_) emitRow();
}

void BoxReduction::emitRow() {
  for (int x = 0; x < out_.width; ++x) {
    std::uint64_t* sum = &sums_[static_cast<std::size_t>(x) * 4];
    const std::uint64_t count =
        static_cast<std::uint64_t>(rowsInBand_) * std::min(factorX_, own_.width - x * factorX_);
    const std::uint64_t alpha = sum[3];
    for (int c = 0; c < 3; ++c) {
      out_.pixels.push_back(alpha ? static_cast<std::uint8_t>((sum[c] + alpha / 2) / alpha) : 0);
    }
    out_.pixels.push_back(static_cast<std::uint8_t>((alpha + count / 2) / count));
  }
  std::fill(sums_.begin(), sums_.end(), 0);
  rowsInBand_ = 0;
}

DecodedImage BoxReduction::finish() {
  // A picture whose rows did not all come (or came too many) is no picture: a short last
  // band would pass for the picture's bottom.
  if (rowsAdded_ != own_.height) return DecodedImage{};
  if (rowsInBand_ > 0) emitRow();
  if (out_.pixels.size() != static_cast<std::size_t>(out_.width) * out_.height * 4) {
    return DecodedImage{};
  }
  return std::move(out_);
}

DecodedImage BoxReduction::reduce(const DecodedImage& image, int factorX, int factorY) {
  BoxReduction reduction({image.width, image.height}, factorX, factorY);
  for (int y = 0; y < image.height; ++y) {
    reduction.addRow(image.pixels.data() + static_cast<std::size_t>(y) * image.bytesPerRow());
  }
  return reduction.finish();
}

}  // namespace platform
