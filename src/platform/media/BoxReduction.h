#pragma once

#include <cstdint>
#include <vector>

#include "platform/media/DecodedImage.h"

namespace platform {

// A picture made smaller by whole factors, across and down each on its own, as its pixels
// arrive: each pixel of the result is the mean of a block of factorX × factorY pixels (fewer at
// the right and bottom edges), weighted by alpha so that transparent pixels lend no colour. A
// block more than kMostSamples pixels across (or down) is averaged over that many of its
// columns (rows) spread evenly: an 8192-pixel picture drawn as a 60-pixel avatar costs what
// reading its rows costs, not a sum over every pixel. A reader hands only the pixels of the
// columns() it is asked for, row by row, so that a picture read smaller is never held at its
// own size, nor a row of it at its own width; the result is never smaller than the size the
// factors were chosen for, and what remains is scaled by whoever draws it. A reader that has
// only every step-th column and row (an interlaced picture's first passes) makes the same
// picture from those alone: each block is the mean of the pixels of the step in it.
class BoxReduction {
 public:
  static constexpr int kMostSamples = 8;

  // How the rows arrive: top to bottom (sums of one row of the result are kept), or in any
  // order, as the passes of an interlaced picture bring them (sums of the whole result kept,
  // 16 bytes a pixel of it; none when each block holds one pixel of the step, written in
  // place).
  enum class Order { TopDown, Any };

  struct Factors {
    int x = 1;
    int y = 1;
  };

  // The size a picture of `own` size is drawn at to lie within `within`: proportions kept,
  // never larger than it is, each side at least 1 (its own size when `within` is empty).
  static PictureSize fittedSize(PictureSize own, PictureSize within);
  // The sides a picture of `own` size is read at, no less, to be drawn within `within`: each
  // side on its own, `within`'s where that is smaller (its own size when `within` is empty).
  static PictureSize sidesWithin(PictureSize own, PictureSize within);
  // The largest whole factors that keep each side of a picture of `current` size (sides
  // rounded up) no smaller than `needed`'s side, each side on its own: a picture far wider
  // than high is reduced along its width to the needed width and down to no fewer rows than
  // needed (at least 1). 1 where a side is no larger than needed, or `needed`'s side is empty.
  static Factors factorsToReach(PictureSize current, PictureSize needed);
  // A picture of `own` size as BGRA pixels (straight alpha) reduced by factorX across and
  // factorY down (each at least 1), from the pixels of every step.x-th column and step.y-th row
  // from the first (each at least 1, at most its factor, so that every block but the last of a
  // side holds one; a last that holds none is a copy of its neighbour).
  BoxReduction(PictureSize own, int factorX, int factorY, Order order, Factors step);
  BoxReduction(PictureSize own, int factorX, int factorY, Order order = Order::TopDown)
      : BoxReduction(own, factorX, factorY, order, Factors{1, 1}) {}

  // The columns whose pixels are averaged, left to right: no more than kMostSamples for each
  // column of the result. The pixels of the others need not be made.
  const std::vector<int>& columns() const { return columns_; }
  // Whether the pixels of row `y` are averaged; one that is not need not be made.
  bool takesRow(std::int64_t y) const;

  // Top to bottom: whether the next row's pixels are averaged.
  bool takesNextRow() const { return rowsAdded_ < own_.height && rowsAdded_ == nextTakenRow_; }
  // The next row's pixels of columns(), BGRA each, in their order.
  void addColumns(const std::uint8_t* bgraOfColumns);
  // The next row whole: own.width BGRA pixels.
  void addRow(const std::uint8_t* bgra);
  // Counts the next row without its pixels.
  void skipRow();

  // In any order: the pixels of columns()[indexes[i]] in row `y` (a row takesRow), BGRA each,
  // in the order of `indexes`.
  void addPixelsAt(int y, const std::vector<std::size_t>& indexes, const std::uint8_t* bgra);

  // The reduced picture, once every row was added (every pixel asked for, in any order); an
  // empty picture when some are missing (the last band's among them) or more came than the
  // picture has.
  DecodedImage finish();
  // The whole picture in one buffer, reduced (from its pixels of `step` alone).
  static DecodedImage reduce(const DecodedImage& image, int factorX, int factorY, Factors step);
  static DecodedImage reduce(const DecodedImage& image, int factorX, int factorY) {
    return reduce(image, factorX, factorY, Factors{1, 1});
  }

 private:
  // A sum of at most kMostSamples² products of two bytes: 32 bits hold it.
  using Sum = std::uint32_t;
  static_assert(std::uint64_t{kMostSamples} * kMostSamples * 255 * 255 <= UINT32_MAX);

  // In any order with one pixel of the step a block: the pixel straight into the result.
  bool inPlace() const { return order_ == Order::Any && stepX_ == factorX_ && stepY_ == factorY_; }
  void add(Sum* sum, const std::uint8_t* pixel);
  void emitRow(const Sum* sums, int sampledRows);
  // The rows or columns from `start` up to `end` that are on a step of `step` from 0: the
  // first of them and how many.
  struct OnStep {
    std::int64_t first = 0;
    std::int64_t count = 0;
  };
  static OnStep onStep(std::int64_t start, std::int64_t end, int step);
  // Whether the `index`th of `count` pixels of the step in a block is one of those averaged.
  static bool sampled(std::int64_t index, std::int64_t count);
  int sampledRowsOf(int outRow) const;
  // The first row from `y` on that takesRow (the picture's height when none is): a reader's
  // rows are asked about one after another, millions of them in a tall picture.
  std::int64_t nextTakenRowFrom(std::int64_t y) const;
  // A row (column) of the result whose block holds no pixel of the step: its neighbour's.
  void copyRowAbove(int outRow);
  void copyLeftColumn(int outRow);

  PictureSize own_;
  int factorX_;
  int factorY_;
  int stepX_;
  int stepY_;
  Order order_;
  int rowsInBand_ = 0;
  int sampledRowsInBand_ = 0;
  std::int64_t rowsAdded_ = 0;
  std::int64_t nextTakenRow_ = 0;
  int rowsEmitted_ = 0;
  std::int64_t pixelsAdded_ = 0;         // in any order: how many of those asked for came
  std::vector<int> columns_;             // the columns averaged, left to right
  std::vector<int> outColumns_;          // the column of the result each of them is in
  std::vector<int> samplesOfOutColumn_;  // how many of them each column of the result has
  bool lastColumnCopied_ = false;        // the last column's block holds no pixel of the step
  std::vector<Sum> sums_;                // per pixel of the result: B·A, G·A, R·A, A
  DecodedImage out_;
};

}  // namespace platform
