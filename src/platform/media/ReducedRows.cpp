/*
 * Takes a picture's rows from the top and puts them either straight into the final image or
 * through one reused scratch row into a box reduction. For each row the reader puts pixels and
 * calls add, or calls skip; both count the row and drop its pointer, so the next put fetches a new
 * place to write.
 */
#include "platform/media/ReducedRows.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>

namespace platform {

ReducedRows::ReducedRows(PictureSize own, int factorX, int factorY) : own_(own) {
  if (factorX > 1 || factorY > 1) {
    reduction_.emplace(own, factorX, factorY);
    scratch_.assign(reduction_->columns().size() * 4, 0);
    scratchClear_ = true;
  } else {
    all_.resize(static_cast<std::size_t>(own.width));
    std::iota(all_.begin(), all_.end(), 0);
    whole_.width = own.width;
    whole_.height = own.height;
    whole_.pixels.assign(static_cast<std::size_t>(own.width) * 4 * own.height, 0);
  }
}

std::uint8_t* ReducedRows::rowPixels() {
  // Past the last row of a whole picture there is nothing to fill: the scratch row takes it,
  // and finish refuses.
  if (!reduction_ && rowsAdded_ < own_.height) {
    return whole_.pixels.data() + static_cast<std::size_t>(rowsAdded_) * whole_.bytesPerRow();
  }
  if (scratch_.size() != columns().size() * 4) scratch_.assign(columns().size() * 4, 0);
  // After add has used the scratch row it is cleared here; otherwise a column not put would keep
  // the previous row's pixel.
  if (!scratchClear_) std::fill(scratch_.begin(), scratch_.end(), 0);
  scratchClear_ = true;
  return scratch_.data();
}

void ReducedRows::skip() {
  row_ = nullptr;
  if (reduction_) reduction_->skipRow();
  ++rowsAdded_;
}

void ReducedRows::add() {
  if (reduction_) {
    reduction_->addColumns(row_ ? row_ : rowPixels());
    scratchClear_ = false;
  }
  row_ = nullptr;
  ++rowsAdded_;
}

std::optional<DecodedImage> ReducedRows::finish() {
  if (reduction_) {
    auto image = reduction_->finish();
    if (image.width <= 0) return std::nullopt;
    return image;
  }
  // Too many rows are refused as well as too few. The pixels are then moved out, so finish can
  // give the picture only once.
  if (rowsAdded_ != own_.height) return std::nullopt;
  return std::move(whole_);
}

}  // namespace platform
