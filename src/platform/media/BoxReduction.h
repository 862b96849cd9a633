#pragma once

#include <cstdint>
#include <vector>

#include "platform/media/DecodedImage.h"

namespace platform {

// A picture made smaller by whole factors as its rows arrive: each pixel of the result is the
// mean of a block of factorX × factorY pixels (fewer at the right and bottom edges), weighted by
// alpha so that transparent pixels lend no colour. A block more than kMostSamples pixels across
// (or down) is averaged over that many of its columns (rows) spread evenly: an 8192-pixel picture
// drawn as a 60-pixel avatar costs what reading its rows costs, not a sum over every pixel. A
// reader that hands rows one at a time never holds the picture at its own size; the result is never
// smaller than the size the factor was chosen for, and what remains is scaled by whoever draws it.
class BoxReduction {
 public:
  static constexpr int kMostSamples = 8;

  // The size a picture of `own` size is drawn at to lie within `within`: proportions kept,
  // never larger than it is, each side at least 1 (its own size when `within` is empty).
  static PictureSize fittedSize(PictureSize own, PictureSize within);
  // The largest whole factor that keeps a picture of `own` size at least as large as the size
  // that fits it within `within` (proportions kept); 1 when it already fits.
  static int factorFor(PictureSize own, PictureSize within);
  // The largest whole factor that keeps each side of a picture of `current` size (sides
  // rounded up) no smaller than `needed`'s: `needed` comes from the picture's own shape, so a
  // picture a reader already made smaller, its sides rounded up, is not reduced past it.
  static int factorToReach(PictureSize current, PictureSize needed);
  // A picture of `own` size as BGRA rows (straight alpha) reduced by factorX across and
  // factorY down (each at least 1).
  BoxReduction(PictureSize own, int factorX, int factorY);

  // The next row: own.width BGRA pixels.
  void addRow(const std::uint8_t* bgra);
  // Whether the next row's pixels are averaged; one that is not may be passed over unmade.
  bool takesNextRow() const;
  // Counts the next row without its pixels.
  void skipRow();
  // The reduced picture, once every row was added; an empty picture when rows are missing
  // (the last band's among them) or more came than the picture has.
  DecodedImage finish();
  // The whole picture in one buffer, reduced.
  static DecodedImage reduce(const DecodedImage& image, int factorX, int factorY);

 private:
  void emitRow();
  // Whether the pixel `offset` of a block `length` pixels long is one of those averaged.
  static bool sampled(int offset, int length);

  PictureSize own_;
  int factorX_;
  int factorY_;
  int rowsInBand_ = 0;
  int sampledRowsInBand_ = 0;
  std::int64_t rowsAdded_ = 0;
  std::vector<int> sampledColumns_;      // the columns averaged, left to right
  std::vector<int> samplesOfOutColumn_;  // how many of them each column of the result has
  std::vector<std::uint64_t> sums_;      // per pixel of the result: B·A, G·A, R·A, A
  DecodedImage out_;
};

}  // namespace platform
