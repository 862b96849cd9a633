#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/media/BoxReduction.h"
#include "platform/media/DecodedImage.h"

namespace platform {

// Where a reader puts a picture's rows, top row first: straight into the picture when it is
// read at its own size, else into its reduction, so that a picture read smaller is never held
// whole.
class ReducedRows {
 public:
  // A picture of `own` size reduced by `factorX` across and `factorY` down (1 and 1: as it is).
  ReducedRows(PictureSize own, int factorX, int factorY);

  // The next row to fill: own.width BGRA pixels (straight alpha), all zero; add() hands it on.
  std::uint8_t* row();
  void add();
  // Whether the next row's pixels are used; one that is not is passed on with skip(), unmade.
  bool wanted() const { return !reduction_ || reduction_->takesNextRow(); }
  void skip();
  // The picture once every row was added; nothing when rows are missing.
  std::optional<DecodedImage> finish();

 private:
  PictureSize own_;
  int rowsAdded_ = 0;
  std::optional<BoxReduction> reduction_;
  std::vector<std::uint8_t> scratch_;  // the row on its way to the reduction
  DecodedImage whole_;                 // the picture at its own size (no reduction)
};

}  // namespace platform
