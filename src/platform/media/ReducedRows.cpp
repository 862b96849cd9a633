#include "platform/media/ReducedRows.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace platform {

ReducedRows::ReducedRows(PictureSize own, int factorX, int factorY) : own_(own) {
  const auto rowBytes = static_cast<std::size_t>(own.width) * 4;
  if (factorX > 1 || factorY > 1) {
    reduction_.emplace(own, factorX, factorY);
    scratch_.assign(rowBytes, 0);
  } else {
    whole_.width = own.width;
    whole_.height = own.height;
    whole_.pixels.assign(rowBytes * own.height, 0);
  }
}

std::uint8_t* ReducedRows::row() {
  if (reduction_) {
    std::fill(scratch_.begin(), scratch_.end(), 0);
    return scratch_.data();
  }
  // Past the last row there is nothing to fill: the scratch row takes it, and finish refuses.
  if (rowsAdded_ >= own_.height) {
    scratch_.assign(static_cast<std::size_t>(own_.width) * 4, 0);
    return scratch_.data();
  }
  return whole_.pixels.data() + static_cast<std::size_t>(rowsAdded_) * whole_.bytesPerRow();
}

void ReducedRows::skip() {
  if (reduction_) reduction_->skipRow();
  ++rowsAdded_;
}

void ReducedRows::add() {
  if (reduction_) reduction_->addRow(scratch_.data());
  ++rowsAdded_;
}

std::optional<DecodedImage> ReducedRows::finish() {
  if (reduction_) {
    auto image = reduction_->finish();
    if (image.width <= 0) return std::nullopt;
    return image;
  }
  if (rowsAdded_ != own_.height) return std::nullopt;
  return std::move(whole_);
}

}  // namespace platform
