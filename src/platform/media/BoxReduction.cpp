#include "platform/media/BoxReduction.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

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
  samplesOfOutColumn_.assign(static_cast<std::size_t>(out_.width), 0);
  for (int x = 0; x < own.width; ++x) {
    const int column = x / factorX_;
    if (!sampled(x - column * factorX_, std::min(factorX_, own.width - column * factorX_))) {
      continue;
    }
    sampledColumns_.push_back(x);
    ++samplesOfOutColumn_[static_cast<std::size_t>(column)];
  }
}

bool BoxReduction::sampled(int offset, int length) {
  if (length <= kMostSamples) return true;
  // The middles of kMostSamples equal parts of the block.
  for (int i = 0; i < kMostSamples; ++i) {
    if (offset ==
        static_cast<int>((2 * static_cast<std::int64_t>(i) + 1) * length / (2 * kMostSamples))) {
      return true;
    }
  }
  return false;
}

bool BoxReduction::takesNextRow() const {
  if (rowsAdded_ >= own_.height) return false;
  const std::int64_t bandStart = rowsAdded_ - rowsInBand_;
  return sampled(rowsInBand_,
                 static_cast<int>(std::min<std::int64_t>(factorY_, own_.height - bandStart)));
}

void BoxReduction::addRow(const std::uint8_t* bgra) {
  if (!takesNextRow()) {
    skipRow();
    return;
  }
  ++sampledRowsInBand_;
  for (const int x : sampledColumns_) {
    const std::uint8_t* pixel = bgra + static_cast<std::size_t>(x) * 4;
    std::uint64_t* sum = &sums_[static_cast<std::size_t>(x / factorX_) * 4];
    const std::uint64_t a = pixel[3];
    sum[0] += pixel[0] * a;
    sum[1] += pixel[1] * a;
    sum[2] += pixel[2] * a;
    sum[3] += a;
  }
  skipRow();
}

void BoxReduction::skipRow() {
  if (++rowsAdded_ > own_.height) return;
  if (++rowsInBand_ == factorY_) emitRow();
}

void BoxReduction::emitRow() {
  for (int x = 0; x < out_.width; ++x) {
    std::uint64_t* sum = &sums_[static_cast<std::size_t>(x) * 4];
    const std::uint64_t count = static_cast<std::uint64_t>(sampledRowsInBand_) *
                                samplesOfOutColumn_[static_cast<std::size_t>(x)];
    const std::uint64_t alpha = sum[3];
    for (int c = 0; c < 3; ++c) {
      out_.pixels.push_back(alpha ? static_cast<std::uint8_t>((sum[c] + alpha / 2) / alpha) : 0);
    }
    out_.pixels.push_back(count ? static_cast<std::uint8_t>((alpha + count / 2) / count) : 0);
  }
  std::fill(sums_.begin(), sums_.end(), 0);
  rowsInBand_ = 0;
  sampledRowsInBand_ = 0;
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
