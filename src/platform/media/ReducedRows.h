#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/media/BoxReduction.h"
#include "platform/media/DecodedImage.h"

namespace platform {

// Where a reader puts a picture's rows, top row first: straight into the picture when it is
// read at its own size, else into its reduction, so that a picture read smaller is never held
// whole. The reader makes only the pixels of the columns() asked for, one at a time: no row of a
// picture read smaller is held at its own width.
class ReducedRows {
 public:
  // A picture of `own` size reduced by `factorX` across and `factorY` down (1 and 1: as it is).
  ReducedRows(PictureSize own, int factorX, int factorY);

  // The columns whose pixels the next row needs, left to right (every column when the picture
  // is read at its own size).
  const std::vector<int>& columns() const { return reduction_ ? reduction_->columns() : all_; }
  // Whether the next row's pixels are used; one that is not is passed on with skip(), unmade.
  bool wanted() const { return !reduction_ || reduction_->takesNextRow(); }
  // The pixel of columns()[i] in the next row: BGRA, straight alpha. One not put stays
  // transparent black.
  void put(std::size_t i, const std::uint8_t* bgra) {
    if (!row_) row_ = rowPixels();
    std::uint8_t* into = row_ + i * 4;
    into[0] = bgra[0], into[1] = bgra[1], into[2] = bgra[2], into[3] = bgra[3];
  }
  // Hands the next row on.
  void add();
  void skip();
  // The picture once every row was added; nothing when rows are missing.
  std::optional<DecodedImage> finish();

 private:
  std::uint8_t* rowPixels();

  PictureSize own_;
  int rowsAdded_ = 0;
  std::optional<BoxReduction> reduction_;
  std::vector<int> all_;               // every column, for a picture read at its own size
  std::vector<std::uint8_t> scratch_;  // the pixels of the columns on their way
  bool scratchClear_ = false;
  std::uint8_t* row_ = nullptr;  // where the next row's pixels go, once the first is put
  DecodedImage whole_;           // the picture at its own size (no reduction)
};

}  // namespace platform
