/*
 * Averages blocks of BGRA pixels into a smaller picture. The constructor fixes which columns are
 * sampled and sizes the sums. From then on addRow and addColumns gather top-down rows into one
 * band of sums, which skipRow turns into a result row when the band is full, while addPixelsAt
 * puts pixels arriving in any order into sums for the whole result or straight into it. finish()
 * writes what is left, after checking that the counts of rows or pixels match.
 */
#include "platform/media/BoxReduction.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace platform {

// The tighter side sets one scale for both: 4000 × 3000 within 100 × 100 gives 0.025, so 100 × 75.
// A very thin picture could round to zero, hence the floor of 1: 1000 × 1 becomes 100 × 1.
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

PictureSize BoxReduction::sidesWithin(PictureSize own, PictureSize within) {
  if (within.width <= 0 || within.height <= 0) return own;
  return {std::min(own.width, within.width), std::min(own.height, within.height)};
}

// Integer division gives the largest factor that still reaches the need: 1000 pixels for 300 give
// 3, and 1000 / 3 rounded up is 334, where a factor of 4 would leave 250.
BoxReduction::Factors BoxReduction::factorsToReach(PictureSize current, PictureSize needed) {
  // A side of n / f rounded up is at least needed while f <= n / needed.
  const auto side = [](int length, int need) { return need <= 0 ? 1 : std::max(1, length / need); };
  return {side(current.width, needed.width), side(current.height, needed.height)};
}

// Rounds `start` up to a multiple of `step`, then counts multiples below `end`: from 5 up to 10 by
// 2 the first is 6 and the count 2 (6 and 8).
BoxReduction::OnStep BoxReduction::onStep(std::int64_t start, std::int64_t end, int step) {
  const std::int64_t first = (start + step - 1) / step * step;
  if (first >= end) return {first, 0};
  return {first, (end - 1 - first) / step + 1};
}

// The steps are clamped against factorX_ and factorY_, so those members must stay declared before
// stepX_ and stepY_, since members are initialised in declaration order.
BoxReduction::BoxReduction(PictureSize own, int factorX, int factorY, Order order, Factors step)
    : own_(own),
      factorX_(std::max(1, factorX)),
      factorY_(std::max(1, factorY)),
      stepX_(std::clamp(step.x, 1, factorX_)),
      stepY_(std::clamp(step.y, 1, factorY_)),
      order_(order) {
  // Rounded up so that a partial last block gets its own pixel: 10 columns by 4 make 3. The sum is
  // taken in 64 bits because side plus factor can exceed an int.
  out_.width = static_cast<int>((static_cast<std::int64_t>(own.width) + factorX_ - 1) / factorX_);
  out_.height = static_cast<int>((static_cast<std::int64_t>(own.height) + factorY_ - 1) / factorY_);
  const auto outBytes = static_cast<std::size_t>(out_.width) * out_.height * 4;
  out_.pixels.assign(outBytes, 0);
  if (!inPlace()) {
    const std::size_t rowsOfSums = order == Order::Any ? static_cast<std::size_t>(out_.height) : 1;
    sums_.assign(static_cast<std::size_t>(out_.width) * 4 * rowsOfSums, 0);
  }
  samplesOfOutColumn_.assign(static_cast<std::size_t>(out_.width), 0);
  for (int column = 0; column < out_.width; ++column) {
    const std::int64_t start = static_cast<std::int64_t>(column) * factorX_;
    const auto [first, count] =
        onStep(start, std::min<std::int64_t>(start + factorX_, own.width), stepX_);
    // Only the last block can hold none: every other is at least a step long.
    if (count == 0) lastColumnCopied_ = true;
    const std::int64_t taken = std::min<std::int64_t>(count, kMostSamples);
    // With 20 pixels in a block, the indexes taken are 1, 3, 6, 8, 11, 13, 16 and 18. The same
    // formula picks rows in nextTakenRowFrom and sampled; the two must agree, or takesRow and
    // takesNextRow would choose different rows.
    for (std::int64_t i = 0; i < taken; ++i) {
      // All of them, or the middles of kMostSamples equal parts.
      const std::int64_t index =
          count <= kMostSamples ? i : (2 * i + 1) * count / (2 * kMostSamples);
      columns_.push_back(static_cast<int>(first + index * stepX_));
    }
    samplesOfOutColumn_[static_cast<std::size_t>(column)] = static_cast<int>(taken);
  }
  outColumns_.reserve(columns_.size());
  for (const int x : columns_) outColumns_.push_back(x / factorX_);
  nextTakenRow_ = nextTakenRowFrom(0);
}

std::int64_t BoxReduction::nextTakenRowFrom(std::int64_t y) const {
  // Works band by band: when no sampled row at or after `y` is left in this band, or the band has
  // none on the step, the search goes on at the next band's start.
  while (y < own_.height) {
    const std::int64_t bandStart = y / factorY_ * factorY_;
    const std::int64_t bandEnd = std::min<std::int64_t>(bandStart + factorY_, own_.height);
    const auto [first, count] = onStep(bandStart, bandEnd, stepY_);
    if (count <= kMostSamples) {
      // Every row of the step is taken: the next of them.
      const std::int64_t index = y <= first ? 0 : (y - first + stepY_ - 1) / stepY_;
      if (index < count) return first + index * stepY_;
    } else {
      for (std::int64_t i = 0; i < kMostSamples; ++i) {
        const std::int64_t row = first + (2 * i + 1) * count / (2 * kMostSamples) * stepY_;
        if (row >= y) return row;
      }
    }
    y = bandEnd;
  }
  return own_.height;
}

bool BoxReduction::sampled(std::int64_t index, std::int64_t count) {
  if (count <= kMostSamples) return true;
  // The middles of kMostSamples equal parts of the block.
  for (std::int64_t i = 0; i < kMostSamples; ++i) {
    if (index == (2 * i + 1) * count / (2 * kMostSamples)) return true;
  }
  return false;
}

bool BoxReduction::takesRow(std::int64_t y) const {
  if (y < 0 || y >= own_.height || y % stepY_ != 0) return false;
  const std::int64_t bandStart = y / factorY_ * factorY_;
  const auto [first, count] =
      onStep(bandStart, std::min<std::int64_t>(bandStart + factorY_, own_.height), stepY_);
  return sampled((y - first) / stepY_, count);
}

int BoxReduction::sampledRowsOf(int outRow) const {
  const std::int64_t start = static_cast<std::int64_t>(outRow) * factorY_;
  const auto count =
      onStep(start, std::min<std::int64_t>(start + factorY_, own_.height), stepY_).count;
  return static_cast<int>(std::min<std::int64_t>(kMostSamples, count));
}

// Needed when the last band misses the step: height 10, factor 3 and step 2 leave a band of row 9
// alone, which is odd. The row above must be complete already, so callers go from top to bottom.
void BoxReduction::copyRowAbove(int outRow) {
  if (outRow <= 0 || outRow >= out_.height) return;
  const std::size_t rowBytes = static_cast<std::size_t>(out_.width) * 4;
  std::copy_n(out_.pixels.begin() + static_cast<std::ptrdiff_t>((outRow - 1) * rowBytes), rowBytes,
              out_.pixels.begin() + static_cast<std::ptrdiff_t>(outRow * rowBytes));
}

void BoxReduction::copyLeftColumn(int outRow) {
  if (!lastColumnCopied_ || out_.width < 2 || outRow < 0 || outRow >= out_.height) return;
  std::uint8_t* last =
      out_.pixels.data() + (static_cast<std::size_t>(outRow) * out_.width + out_.width - 1) * 4;
  std::copy_n(last - 4, 4, last);
}

// Colours are summed multiplied by alpha, and emitRow divides them by the summed alpha.
void BoxReduction::add(Sum* sum, const std::uint8_t* pixel) {
  const Sum a = pixel[3];
  sum[0] += pixel[0] * a;
  sum[1] += pixel[1] * a;
  sum[2] += pixel[2] * a;
  sum[3] += a;
}

void BoxReduction::addColumns(const std::uint8_t* bgraOfColumns) {
  // A row that is not averaged still has to be counted, or the bands after it would shift.
  if (order_ != Order::TopDown || !takesNextRow()) {
    skipRow();
    return;
  }
  ++sampledRowsInBand_;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    add(&sums_[static_cast<std::size_t>(outColumns_[i]) * 4], bgraOfColumns + i * 4);
  }
  // Comes after the sums, because it may close the band, emit it and clear them.
  skipRow();
}

void BoxReduction::addRow(const std::uint8_t* bgra) {
  if (order_ != Order::TopDown || !takesNextRow()) {
    skipRow();
    return;
  }
  ++sampledRowsInBand_;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    add(&sums_[static_cast<std::size_t>(outColumns_[i]) * 4],
        bgra + static_cast<std::size_t>(columns_[i]) * 4);
  }
  skipRow();
}

void BoxReduction::skipRow() {
  // The search runs again only once the awaited row has been passed, not for each row.
  if (++rowsAdded_ > nextTakenRow_) nextTakenRow_ = nextTakenRowFrom(rowsAdded_);
  // Rows past the picture's height are counted but go into no band, so finish() sees the surplus.
  if (rowsAdded_ > own_.height || order_ != Order::TopDown) return;
  if (++rowsInBand_ == factorY_) {
    emitRow(sums_.data(), sampledRowsInBand_);
    std::fill(sums_.begin(), sums_.end(), 0);
    rowsInBand_ = 0;
    sampledRowsInBand_ = 0;
  }
}

void BoxReduction::addPixelsAt(int y, const std::vector<std::size_t>& indexes,
                               const std::uint8_t* bgra) {
  if (order_ != Order::Any || !takesRow(y)) return;
  const std::size_t rowAt = static_cast<std::size_t>(y / factorY_) * out_.width;
  const bool inPlace = this->inPlace();
  for (std::size_t i = 0; i < indexes.size(); ++i, bgra += 4) {
    // `indexes` holds positions in columns_, not x coordinates. A position out of range is passed
    // over, while `bgra` still advances to stay in line.
    if (indexes[i] >= columns_.size()) continue;
    const std::size_t at = rowAt + static_cast<std::size_t>(outColumns_[indexes[i]]);
    ++pixelsAdded_;
    if (!inPlace) {
      add(&sums_[at * 4], bgra);
      continue;
    }
    // The mean of one pixel: itself, with no colour where it is transparent.
    std::uint8_t* into = out_.pixels.data() + at * 4;
    const bool seen = bgra[3] != 0;
    into[0] = seen ? bgra[0] : 0;
    into[1] = seen ? bgra[1] : 0;
    into[2] = seen ? bgra[2] : 0;
    into[3] = bgra[3];
  }
}

void BoxReduction::emitRow(const Sum* sums, int sampledRows) {
  // Rows past the result's last are counted, not written: finish() refuses them.
  if (rowsEmitted_++ >= out_.height) return;
  const int outRow = rowsEmitted_ - 1;
  if (sampledRows == 0) {
    copyRowAbove(outRow);
    return;
  }
  std::uint8_t* into = out_.pixels.data() + static_cast<std::size_t>(outRow) * out_.width * 4;
  for (int x = 0; x < out_.width; ++x, into += 4) {
    const Sum* sum = sums + static_cast<std::size_t>(x) * 4;
    // Alpha is averaged over all samples, colour over the alpha alone: blue 200 opaque beside a
    // fully transparent pixel gives blue 200 and alpha 128. Adding half the divisor rounds to
    // nearest.
    const Sum count =
        static_cast<Sum>(sampledRows) * samplesOfOutColumn_[static_cast<std::size_t>(x)];
    const Sum alpha = sum[3];
    // With no alpha the colours keep the zeros out_ was filled with, which also avoids dividing by
    // zero.
    if (alpha) {
      for (int c = 0; c < 3; ++c) into[c] = static_cast<std::uint8_t>((sum[c] + alpha / 2) / alpha);
    }
    into[3] = count ? static_cast<std::uint8_t>((alpha + count / 2) / count) : 0;
  }
  copyLeftColumn(outRow);
}

DecodedImage BoxReduction::finish() {
  if (order_ == Order::Any) {
    // Every pixel asked for must have come, each once.
    std::int64_t asked = 0;
    // A 16 × 16 picture reduced by 16 with step 1 samples 8 rows and 8 columns, so 64 pixels are
    // expected.
    for (int y = 0; y < out_.height; ++y) asked += sampledRowsOf(y);
    if (pixelsAdded_ != asked * static_cast<std::int64_t>(columns_.size())) return DecodedImage{};
    if (inPlace()) {
      for (int y = 0; y < out_.height; ++y) {
        if (sampledRowsOf(y) == 0) {
          copyRowAbove(y);
        } else {
          copyLeftColumn(y);
        }
      }
      return std::move(out_);
    }
    for (int y = 0; y < out_.height; ++y) {
      emitRow(sums_.data() + static_cast<std::size_t>(y) * out_.width * 4, sampledRowsOf(y));
    }
    return std::move(out_);
  }
  // A picture whose rows did not all come (or came too many) is no picture: a short last
  // band would pass for the picture's bottom.
  if (rowsAdded_ != own_.height) return DecodedImage{};
  // The last band is partial when the height is no multiple of factorY_: 10 rows by 4 leave 2,
  // which skipRow never emits.
  if (rowsInBand_ > 0) emitRow(sums_.data(), sampledRowsInBand_);
  if (rowsEmitted_ != out_.height) {
    return DecodedImage{};
  }
  return std::move(out_);
}

DecodedImage BoxReduction::reduce(const DecodedImage& image, int factorX, int factorY,
                                  Factors step) {
  BoxReduction reduction({image.width, image.height}, factorX, factorY, Order::TopDown, step);
  // Every row is handed over, sampled or not, since finish() accepts only the full count; addRow
  // ignores the pixels of the others.
  for (int y = 0; y < image.height; ++y) {
    reduction.addRow(image.pixels.data() + static_cast<std::size_t>(y) * image.bytesPerRow());
  }
  return reduction.finish();
}

}  // namespace platform
